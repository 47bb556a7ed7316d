"""A mixed table of accounts for the batch and thread tests: the published
cases, malformed forms, roll numbers and IBANs."""

from conftest import published_cases


def account_rows():
    rows = [(c["sortcode"], c["account"], None, None) for c in published_cases()]
    rows += [
        ("08-99-99", "66374958", None, None),
        ("0899", "66374958", None, None),
        ("089999", "6637495x", None, None),
        ("123456", "12345678", None, None),
        ("070133", "21034567", "123456789X", None),
        ("070133", "21034567", None, None),
        ("070133", "21034567", "1234", None),
        ("089999", "66374958", None, "GB63 VXDB 0899 9966 3749 58"),
        ("089999", "66374958", None, "GB75 WXSB 1079 9988 8374 91"),
        ("", "", None, "DE89 3704 0044 0532 0130 00"),
        ("", "", None, "DE89 3704 0044 0532 0130 01"),
        ("089999", "66374958", "ABC", None),
        ("08999é", "66374958", None, None),
        ("089999\r\n", " 66374958\t", None, None),
        ("", "", None, "DE89 3704 0044 0532 0130 00\n"),
    ]
    return rows


def columns(rows):
    return tuple(list(c) for c in zip(*rows))
