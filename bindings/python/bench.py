"""Benchmarks of the qevbank package (not run by the tests).

  1. validate_iban against stdnum.iban.is_valid, one call at a time, over
     the IBAN registry's examples (goal: at most 0.2 of stdnum's time);
  2. validate_accounts over 1,000,000 rows, in rows per second, on one
     thread and on four threads with a session each;
  3. a DataFrame of 100,000 answers: the time to validate them, to build
     the DataFrame from the list of answers and from as_columns=True;
  4. Ctrl-C during a 5,000,000-row validate_accounts: how long after the
     signal the call stops (goal: 0.1 s).

Run it with the interpreter the package is installed in, for example
bindings/python/test.sh's: build/python-venv/bin/python bindings/python/bench.py
"""

import argparse
import csv
import pathlib
import threading
import time

from stdnum import iban as stdiban

import qevbank

REFERENCE = pathlib.Path(__file__).resolve().parents[2] / "data" / "reference"


def table(name):
    with open(REFERENCE / name, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def per_call(function, texts, seconds):
    """Seconds per call of function(text), over rounds of every text."""
    calls, start = 0, time.perf_counter()
    while True:
        for text in texts:
            function(text)
        calls += len(texts)
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return elapsed / calls


def iban_ratio(session, seconds):
    examples = [row["example_iban"] for row in table("iban/countries.tsv")]
    ours = per_call(session.validate_iban, examples, seconds)
    theirs = per_call(stdiban.is_valid, examples, seconds)
    print(f"validate_iban        {ours * 1e6:8.2f} us a call")
    print(f"stdnum.iban.is_valid {theirs * 1e6:8.2f} us a call")
    print(f"ratio                {ours / theirs:8.3f}  (goal <= 0.2)")


def account_columns(rows):
    cases = table("modulus/published_cases.tsv")
    # Fresh str objects, as a file read into pandas gives.
    sort_codes = [cases[i % len(cases)]["sortcode"][:3] + cases[i % len(cases)]["sortcode"][3:] for i in range(rows)]
    accounts = [cases[i % len(cases)]["account"][:4] + cases[i % len(cases)]["account"][4:] for i in range(rows)]
    return sort_codes, accounts


def batch_rate(rows, threads):
    sort_codes, accounts = account_columns(rows)
    share = rows // threads
    sessions = [qevbank.open(qevbank.SAMPLE_DATA) for _ in range(threads)]
    results = [None] * threads

    def run(i):
        part = slice(i * share, (i + 1) * share)
        results[i] = sessions[i].validate_accounts(sort_codes[part], accounts[part])

    workers = [threading.Thread(target=run, args=(i,)) for i in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    elapsed = time.perf_counter() - start
    valid = sum(r.valid for part in results for r in part)
    for s in sessions:
        s.close()
    print(f"validate_accounts    {share * threads:,} rows on {threads} thread(s): {elapsed:.2f} s, "
          f"{share * threads / elapsed:,.0f} rows/s ({valid:,} valid)")


def dataframe_times(rows=100_000):
    import pandas as pd

    sort_codes, accounts = account_columns(rows)
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        start = time.perf_counter()
        answers = s.validate_accounts(sort_codes, accounts)
        validated = time.perf_counter() - start
        start = time.perf_counter()
        pd.DataFrame(answers)
        from_rows = time.perf_counter() - start
        start = time.perf_counter()
        pd.DataFrame(s.validate_accounts(sort_codes, accounts, as_columns=True))
        columns = time.perf_counter() - start
    print(f"{rows:,} answers: validate_accounts {validated:.3f} s; DataFrame of the answers {from_rows:.3f} s "
          f"({from_rows / validated:.2f} x); validate_accounts(as_columns=True) and its DataFrame {columns:.3f} s")


def interrupt_delay(rows=5_000_000, after=0.5):
    import os
    import signal

    sort_codes, accounts = ["089999"] * rows, ["66374958"] * rows
    sent = []
    timer = threading.Timer(after, lambda: (sent.append(time.perf_counter()), os.kill(os.getpid(), signal.SIGINT)))
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        timer.start()
        try:
            s.validate_accounts(sort_codes, accounts)
            stopped = None
        except KeyboardInterrupt:
            stopped = time.perf_counter()
    if stopped is None:
        print("Ctrl-C: the batch ended before the signal")
    else:
        print(f"Ctrl-C during {rows:,} rows: stopped {stopped - sent[0]:.4f} s after the signal (goal <= 0.1)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=2.0, help="time for each one-at-a-time measure")
    parser.add_argument("--rows", type=int, default=1_000_000, help="rows of the batch")
    args = parser.parse_args()
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        iban_ratio(s, args.seconds)
    batch_rate(args.rows, 1)
    batch_rate(args.rows, 4)
    dataframe_times()
    interrupt_delay()


if __name__ == "__main__":
    main()
