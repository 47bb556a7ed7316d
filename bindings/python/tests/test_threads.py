"""Threads: four threads, each with a session of its own, give the answers
of one thread; threads sharing one session take turns."""

import threading

import qevbank
from rows import account_rows, columns

ROWS = account_rows()
LOOKUPS = ["Leeds", "Meridian Sample", "DG2 1HQ", "040043", "Dublin", "01387", "MXSBGB20"]


def workload(session):
    sort_codes, accounts, rolls, ibans = columns(ROWS * 200)
    return (
        session.validate_accounts(sort_codes, accounts, rolls, ibans),
        [session.validate_account(sc, acc, roll, iban) for sc, acc, roll, iban in ROWS],
        [session.search(lookup) for lookup in LOOKUPS],
        [session.branch(key) for key in range(1, 60)],
        [session.redirects(sc) for sc in ("040071", "040076", "053081")],
        [session.validate_iban(i) for i in ("DE89370400440532013000", "GB82WEST12345698765432")],
        [session.validate_card("4111111111111111", e) for e in ("01/01", "13/99")],
    )


def run_threads(count, target):
    results, errors = [None] * count, []

    def run(i):
        try:
            results[i] = target()
        except BaseException as e:  # reported below, in the main thread
            errors.append(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    return results


def test_four_threads_with_a_session_each():
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        expected = workload(s)

    def own_session():
        with qevbank.open(qevbank.SAMPLE_DATA) as s:
            return workload(s)

    for result in run_threads(4, own_session):
        assert result == expected


def test_threads_sharing_a_session_take_turns():
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        expected = workload(s)
        for result in run_threads(4, lambda: workload(s)):
            assert result == expected


def test_closing_while_another_thread_validates():
    s = qevbank.open(qevbank.SAMPLE_DATA)
    sort_codes, accounts, _, _ = columns(ROWS * 2000)
    outcome = []

    def work():
        try:
            outcome.append(len(s.validate_accounts(sort_codes, accounts)))
        except ValueError as e:  # closed before the call began
            outcome.append(str(e))

    t = threading.Thread(target=work)
    t.start()
    s.close()  # waits for the call under way, if any
    t.join()
    assert outcome in ([len(sort_codes)], ["the session is closed"])
    assert s.closed
