"""The shared cases (tests/cases), as every binding answers them, and the
published modulus cases and the IBAN registry's examples beside them."""

import csv
import datetime

import pytest

import qevbank
from conftest import SOURCE_TREE, iban_countries, published_cases

CASES = SOURCE_TREE / "tests" / "cases"

stdiban = pytest.importorskip("stdnum.iban")


def table(name):
    with open(CASES / name, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def value(cell):
    """An input cell: its escapes, and the expiry marker."""
    cell = cell.replace("<in a year>", f"12/{(datetime.date.today().year + 1) % 100:02d}")
    out, i = [], 0
    while i < len(cell):
        if cell[i] == "\\" and i + 1 < len(cell):
            out.append({"t": "\t", "r": "\r", "n": "\n"}.get(cell[i + 1], cell[i + 1]))
            i += 2
        else:
            out.append(cell[i])
            i += 1
    return "".join(out)


def expected(cell, column):
    if cell == "<null>":
        return None
    if cell in ("true", "false"):
        return cell == "true"
    if column in ("result", "account_type", "card_type"):
        return int(cell)
    return cell


def check(row, answer):
    for column, cell in row.items():
        if column in answer._fields:
            assert getattr(answer, column) == expected(cell, column), f"{row['why']}: {column}"


def rows_of(name):
    return pytest.mark.parametrize("row", table(name), ids=lambda r: r["why"])


@rows_of("accounts.tsv")
def test_account(session, row):
    answer = session.validate_account(value(row["sort_code"]), value(row["account_no"]), value(row["roll_number"]),
                                      value(row["iban"]))
    check(row, answer)
    assert answer.result is qevbank.Result(answer.result)
    many = session.validate_accounts([value(row["sort_code"])], [value(row["account_no"])],
                                     [value(row["roll_number"])], [value(row["iban"])])
    assert many == [answer]


@rows_of("ibans.tsv")
def test_iban(session, row):
    check(row, session.validate_iban(value(row["iban"])))


@rows_of("cards.tsv")
def test_card(session, row):
    check(row, session.validate_card(value(row["card_number"]), value(row["expiry"]) or None,
                                     number_tests=row["number_tests"] != "no"))


def search_fields(row):
    if not row["fields"]:
        return (value(row["lookup"]),), {}
    return (), {k: value(v) for k, v in (part.split("=", 1) for part in row["fields"].split(";"))}


@rows_of("searches.tsv")
def test_search(session, row):
    args, fields = search_fields(row)
    options = {"limit": int(row["limit"]), **fields}
    if row["flags"] == "16":
        options["first_only"] = True
    if row["error"]:
        with pytest.raises(qevbank.Error) as e:
            session.search(*args, **options)
        assert e.value.result_name == row["error"]
        return
    found = session.search(*args, **options)
    assert len(found) == int(row["count"])
    assert " ".join(b.sort_code for b in found) == row["sort_codes"]


def test_branches(session):
    where = {f.column: f for f in qevbank.FIELDS}
    for row in table("branches.tsv"):
        key = value(row["key"])
        b = session.branch(int(key) if row["by"] == "record_key" else key)
        if row["value"] == "<null>":
            assert b is None, row["why"]
            continue
        if row["column"] == "record_key":
            assert b.record_key == int(row["value"]), row["why"]
            continue
        f = where[row["column"]]
        got = getattr(b if f.group == "branch" else getattr(b, f.group), f.name)
        assert got == row["value"], f"{row['why']}: {row['column']}"


@rows_of("redirects.tsv")
def test_redirects(session, row):
    if row["error"]:
        with pytest.raises(qevbank.Error) as e:
            session.redirects(value(row["sort_code"]))
        assert e.value.result_name == row["error"]
        return
    assert " ".join(session.redirects(value(row["sort_code"]))) == row["targets"]


@pytest.mark.parametrize("case", published_cases(), ids=lambda c: c["what it tests"][:40])
def test_published_modulus_case(session, case):
    r = session.validate_account(case["sortcode"], case["account"])
    if case["expected"] == "valid":
        assert (r.result, r.valid, r.checked, r.reason) == (qevbank.Result.OK, True, True, None)
        # The IBAN built is well formed for an independent checker, and names the account.
        assert stdiban.is_valid(r.account_iban) and r.account_iban == stdiban.format(r.account_iban)
        back = session.validate_iban(r.account_iban)
        assert (back.normalised_sort_code, back.normalised_account_no) == (case["sortcode"], case["account"])
    else:
        assert (r.result, r.valid, r.reason) == (qevbank.Result.ERR_ACCOUNT, False, "account_no_check")


@pytest.mark.parametrize("row", iban_countries(), ids=lambda r: r["country_code"])
def test_registry_example(session, row):
    example = row["example_iban"]
    r = session.validate_iban(example)
    assert r.account_iban == " ".join(example[i:i + 4] for i in range(0, len(example), 4))
    if row["country_code"] in ("GB", "IE"):
        assert r.reason == "sort_code_unknown"  # the registry's sort codes are not the sample's
        return
    assert (r.result, r.country_name) == (0, row["country_name"])
    digits = "03" if example[2:4] == "02" else "02"
    assert session.validate_iban(example[:2] + digits + example[4:]).reason == "iban_check_digits"
