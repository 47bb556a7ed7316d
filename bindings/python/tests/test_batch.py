"""validate_accounts: the answers of validate_account row by row, from any
sequence of str, with the interpreter let go while the engine runs."""

import sys
import threading

import pytest

from rows import account_rows, columns

ROWS = account_rows()


def one_by_one(session, rows, **options):
    return [session.validate_account(sc, acc, roll, iban, **options) for sc, acc, roll, iban in rows]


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


@pytest.mark.parametrize(
    "make",
    [tuple, list, iter, lambda c: (x for x in c)],
    ids=["tuple", "list", "iterator", "generator"],
)
def test_sequence_kinds(session, make):
    sort_codes, accounts, _, _ = columns(ROWS)
    expected = session.validate_accounts(sort_codes, accounts)
    assert session.validate_accounts(make(sort_codes), make(accounts)) == expected


def test_numpy_and_pandas_columns(session):
    np = pytest.importorskip("numpy")
    sort_codes, accounts, _, _ = columns(ROWS)
    expected = session.validate_accounts(sort_codes, accounts)
    assert session.validate_accounts(np.array(sort_codes, dtype=object), np.array(accounts, dtype=object)) == expected
    assert session.validate_accounts(np.array(sort_codes), np.array(accounts)) == expected  # numpy.str_ items
    try:
        import pandas as pd
    except ImportError:
        return
    frame = pd.DataFrame({"sc": sort_codes, "acc": accounts})
    assert session.validate_accounts(frame["sc"], frame["acc"]) == expected


def test_empty(session):
    assert session.validate_accounts([], []) == []


def test_the_interpreter_is_let_go_while_the_engine_runs(session):
    # With thread switches by time turned off, the main thread can run while
    # the worker is inside validate_accounts only if the call lets go of the
    # interpreter.
    sort_codes, accounts, _, _ = columns(ROWS * 2000)
    started, inside = threading.Event(), []
    done = False

    def work():
        nonlocal done
        started.set()
        session.validate_accounts(sort_codes, accounts)
        done = True

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(target=work)
        worker.start()
        started.wait()
        inside.append(not done)
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert inside == [True] and done
