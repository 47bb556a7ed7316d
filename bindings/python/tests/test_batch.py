"""validate_accounts: the answers of validate_account row by row, from any
sequence of str, missing cells answered as missing, columns a DataFrame
takes as they are, and a Ctrl-C acted on in the middle of a long call."""

import math
import os
import signal
import threading
import time

import pytest

import qevbank
from rows import account_rows, columns

ROWS = account_rows()


def one_by_one(session, rows, **options):
    return [session.validate_account(sc or "", acc or "", roll, iban, **options) for sc, acc, roll, iban in rows]


@pytest.mark.parametrize("options", [{}, {"region": "uk"}, {"region": "irish"}, {"check_roll_number": False}])
def test_answers_as_one_by_one(session, options):
    sort_codes, accounts, rolls, ibans = columns(ROWS)
    assert session.validate_accounts(sort_codes, accounts, rolls, ibans, **options) == one_by_one(
        session, ROWS, **options)


def test_without_the_optional_columns(session):
    rows = [(sc, acc, None, None) for sc, acc, _, _ in ROWS]
    sort_codes, accounts, _, _ = columns(rows)
    assert session.validate_accounts(sort_codes, accounts) == one_by_one(session, rows)


def test_more_rows_than_a_chunk(session):
    rows = ROWS * 500  # the rows go to the engine in chunks of a few thousand
    sort_codes, accounts, rolls, ibans = columns(rows)
    got = session.validate_accounts(sort_codes, accounts, rolls, ibans)
    assert got == one_by_one(session, ROWS) * 500


def test_missing_cells_are_answered_with_the_reason_missing(session):
    got = session.validate_accounts([None, "089999", math.nan, "089999"], ["66374958", None, "66374958", math.nan],
                                    [None, None, math.nan, None])
    assert [(r.reason, r.reason_input) for r in got] == [("missing", "sort_code"), ("missing", "account_no"),
                                                          ("missing", "sort_code"), ("missing", "account_no")]
    assert got[0] == session.validate_account("", "66374958")


@pytest.mark.parametrize("make", [tuple, list], ids=["tuple", "list"])
def test_sequence_kinds(session, make):
    sort_codes, accounts, _, _ = columns(ROWS)
    expected = session.validate_accounts(list(sort_codes), list(accounts))
    assert session.validate_accounts(make(sort_codes), make(accounts)) == expected


@pytest.mark.parametrize(
    "make",
    [iter, lambda c: (x for x in c), lambda c: dict.fromkeys(c), set, lambda c: ",".join(c)],
    ids=["iterator", "generator", "dict", "set", "text"],
)
def test_only_sequences_are_columns(session, make):
    with pytest.raises(TypeError, match="sort_codes must be a sequence of str"):
        session.validate_accounts(make(["089999"]), ["66374958"])


def test_numpy_and_pandas_columns(session):
    np = pytest.importorskip("numpy")
    pd = pytest.importorskip("pandas")
    sort_codes, accounts, _, _ = columns(ROWS)
    expected = session.validate_accounts(sort_codes, accounts)
    assert session.validate_accounts(np.array(sort_codes, dtype=object), np.array(accounts, dtype=object)) == expected
    frame = pd.DataFrame({"sc": sort_codes, "acc": accounts})
    assert session.validate_accounts(frame["sc"], frame["acc"]) == expected
    # A DataFrame with gaps: NaN cells are missing inputs.
    gappy = pd.DataFrame({"sc": ["089999", None], "acc": ["66374958", "66374958"]})
    got = session.validate_accounts(gappy["sc"], gappy["acc"])
    assert [r.reason for r in got] == [None, "missing"]


def test_as_columns_gives_what_the_rows_give(session):
    pd = pytest.importorskip("pandas")
    sort_codes, accounts, rolls, ibans = columns(ROWS * 20)
    rows = session.validate_accounts(sort_codes, accounts, rolls, ibans)
    cols = session.validate_accounts(sort_codes, accounts, rolls, ibans, as_columns=True)
    assert list(cols) == list(qevbank.AccountResult._fields)
    assert [qevbank.AccountResult(*values) for values in zip(*cols.values())] == rows
    frame = pd.DataFrame(cols)
    assert len(frame) == len(rows) and frame["valid"].dtype == bool
    assert session.validate_accounts([], [], as_columns=True) == {f: [] for f in qevbank.AccountResult._fields}


def test_ctrl_c_stops_a_long_batch(session):
    # Far more rows than the engine gets through before the signal comes.
    sort_codes = ["089999"] * 5_000_000
    accounts = ["66374958"] * 5_000_000
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    returned = False
    try:
        with pytest.raises(KeyboardInterrupt):
            session.validate_accounts(sort_codes, accounts)
            returned = True
    finally:
        timer.cancel()
    # Raised from inside the call: had the batch run to its end, the signal
    # would have been acted on only after it returned.
    assert not returned
    assert session.validate_account("089999", "66374958").valid  # the session still answers


def test_the_interpreter_is_let_go_while_the_engine_runs(session):
    sort_codes, accounts, _, _ = columns(ROWS * 2000)
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.001)

    t = threading.Thread(target=tick)
    t.start()
    try:
        session.validate_accounts(sort_codes, accounts)
    finally:
        stop.set()
        t.join()
    assert len(ticks) > 1
