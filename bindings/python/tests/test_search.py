"""Searches of every kind on the sample, checked against the sample's
source table, and the fields of every branch and every redirect."""

import pytest

import qevbank
from conftest import SAMPLE_SOURCE, read_table


def starts(column, text):
    return lambda r: r[column].upper().startswith(text.upper())


def equals(column, text):
    return lambda r: r[column] == text


KINDS = [
    # (what, lookup text or None, fields, which rows it finds)
    ("sort code", "040043", {}, equals("SortCode", "040043")),
    ("sort code in pairs", "04-00-43", {}, equals("SortCode", "040043")),
    ("sort code with spaces", "04 00 43", {}, equals("SortCode", "040043")),
    ("postcode", "DG2 1HP", {}, equals("Postcode", "DG2 1HP")),
    ("postcode unspaced", "dg21hp", {}, equals("Postcode", "DG2 1HP")),
    ("replaced postcode", "DG2 1HQ", {}, equals("Postcode", "DG2 1HP")),
    ("bank name", "Meridian Sample", {}, starts("OwnerBankShortName", "Meridian Sample")),
    ("town", "Dumfries", {}, starts("Town", "Dumfries")),
    ("Irish town", "Dublin", {}, starts("Town", "Dublin")),
    ("dialling code", "01387", {}, equals("STDCode", "01387")),
    ("branch name", "Dumfries Queen Street", {}, equals("BranchName", "Dumfries Queen Street")),
    ("BIC", "MXSBGB20", {}, equals("BankBIC", "MXSBGB20")),
    ("wildcard", "Dumf*", {}, starts("Town", "Dumf")),
    ("sort code directive", "S=040043", {}, equals("SortCode", "040043")),
    ("postcode directive", "P=DG2 1HP", {}, equals("Postcode", "DG2 1HP")),
    ("town directive", "T=Leeds", {}, starts("Town", "Leeds")),
    ("bank directive", "B=Meridian Sample", {}, starts("OwnerBankFullName", "Meridian Sample")),
    ("BIC directive", "C=MXSBGB20", {}, equals("BankBIC", "MXSBGB20")),
    ("town and bank", "Leeds,B=Northern Example",
     {}, lambda r: starts("Town", "Leeds")(r) and starts("OwnerBankFullName", "Northern Example")(r)),
    ("field sort code", None, {"sort_code": "040043"}, equals("SortCode", "040043")),
    ("field bank BIC", None, {"bank_bic": "MXSBGB20"}, equals("BankBIC", "MXSBGB20")),
    ("field BIC", None, {"bank_bic": "MXSBGB20", "branch_bic": "DUM"},
     lambda r: r["BankBIC"] == "MXSBGB20" and r["BranchBIC"] == "DUM"),
    ("field postcode", None, {"postcode": "DG2 1HP"}, equals("Postcode", "DG2 1HP")),
    ("field bank name", None, {"bank_name": "Meridian Sample"}, starts("OwnerBankFullName", "Meridian Sample")),
    ("field branch name", None, {"branch_name": "Dumfries*"}, starts("BranchName", "Dumfries")),
    ("field town", None, {"town": "Leeds"}, starts("Town", "Leeds")),
    ("field phone", None, {"phone": "01387"}, equals("STDCode", "01387")),
    ("field free text", None, {"text": "Unit 4"}, starts("Property", "Unit 4")),
    ("every branch", None, {"town": "*"}, lambda r: True),
    ("no request", None, {}, lambda r: True),
    ("blank lookup", "  ", {}, lambda r: True),
    ("blank lookup and a field", " ", {"town": "Leeds"}, starts("Town", "Leeds")),
    ("Irish only", None, {"town": "D*", "region": "irish"}, lambda r: starts("Town", "D")(r) and r["BACSStatus"] == "I"),
    ("UK only", None, {"town": "D*", "region": "uk"}, lambda r: starts("Town", "D")(r) and r["BACSStatus"] != "I"),
]


@pytest.mark.parametrize("what, lookup, fields, finds", KINDS, ids=[k[0] for k in KINDS])
def test_search_kind(session, branches, what, lookup, fields, finds):
    found = session.search(lookup, **fields)
    expected = sorted(key for key, row in branches.items() if finds(row))
    assert expected, what
    assert sorted((b.sort_code, b.sub_branch_suffix) for b in found) == expected
    for b in found:
        row = branches[(b.sort_code, b.sub_branch_suffix)]
        assert (b.postcode, b.owner_bank_full_name) == (row["Postcode"], row["OwnerBankFullName"])
        assert b.town.upper() == row["Town"].upper()  # the engine presents names in its own capitals
        assert b.branch_name.upper() == row["BranchName"].upper()
        assert b.country_indicator == ("I" if row["BACSStatus"] == "I" else "U")
        assert session.branch(b.record_key).sort_code == b.sort_code


def test_limit_and_first_only(session):
    every = session.search("Meridian Sample")
    assert session.search("Meridian Sample", limit=3) == every[:3]
    assert session.search("Meridian Sample", limit=0) == []
    first = session.search("Meridian Sample", first_only=True)
    assert [b.sort_code for b in first] == sorted({b.sort_code for b in every})


@pytest.mark.parametrize("lookup", ["zzqqxxnothing", "ZZ9 9ZZ", "123456"])
def test_nothing_found(session, lookup):
    assert session.search(lookup) == []


def test_star_alone_is_refused(session):
    with pytest.raises(qevbank.Error) as e:
        session.search("*")
    assert e.value.result == -10 and e.value.message == qevbank.result_text(-10)


@pytest.mark.parametrize("fields", [{"town": "Leeds"}, {"postcode": "LS1"}])
def test_a_lookup_text_or_fields_not_both(session, fields):
    with pytest.raises(ValueError):
        session.search("Leeds", **fields)
    # An empty text asks nothing.
    assert session.search("Leeds", text="") == session.search("Leeds")


# The source table's columns are the C records' members after their
# scheme's prefix: the descriptor says where each is presented.
PREFIXES = {"BankRec": "", "BACSRec": "BACS", "CHAPSRec": "CHAPS", "CCCCRec": "CCCC", "FPSRec": "FPS"}


def every_branch(session):
    key = 1
    while True:
        b = session.branch(key)
        if b is None:
            return
        yield b
        key += 1


def test_every_field_of_every_branch(session, branches):
    # Every column of the source table, presented where the descriptor says.
    where = {PREFIXES[f.record] + f.member: f for f in qevbank.FIELDS}
    seen = set()
    for b in every_branch(session):
        row = branches.get((b.sort_code, b.sub_branch_suffix))
        if row is None:  # the data set's own records around the branches
            continue
        seen.add((b.sort_code, b.sub_branch_suffix))
        for column, expected in row.items():
            f = where[column]
            value = getattr(b if f.group == "branch" else getattr(b, f.group), f.name)
            assert value.upper() == expected.upper(), f.column
        assert b.country_indicator == ("I" if row["BACSStatus"] == "I" else "U")
    assert seen == set(branches)


def test_a_summary_is_the_record_key_and_the_branch_record(session):
    [summary] = session.search("LS1 8XB")
    assert summary._fields == ("record_key",) + tuple(f.name for f in qevbank.FIELDS if f.group == "branch")
    branch = session.branch(summary.record_key)
    assert tuple(branch)[:len(summary)] == tuple(summary)
    assert branch._fields[len(summary):] == ("bacs", "chaps", "chaps_euro", "cccc", "fps")


def test_branch_by_sort_code_is_its_first_branch(session):
    first = session.search(sort_code="053016")[0]
    assert session.branch("05-30-16") == session.branch(first.record_key)
    assert session.branch(" 053016\r\n") == session.branch(first.record_key)


def test_branch_of_a_key_or_sort_code_that_names_none(session):
    for key in (0, -1, 10**9, "999998", "not a sort code", "08999"):
        assert session.branch(key) is None


def test_every_redirect(session, branches):
    targets = {}
    for row in read_table(SAMPLE_SOURCE / "redirects.csv"):
        targets.setdefault(row["SortCode"], []).append(row["RedirectTo"])
    for sort_code, expected in targets.items():
        assert session.redirects(sort_code) == expected
        assert session.redirects(f"{sort_code[:2]}-{sort_code[2:4]}-{sort_code[4:]}") == expected
    assert session.redirects("404736") == []


def test_redirects_of_a_text_that_is_no_sort_code(session):
    with pytest.raises(qevbank.Error) as e:
        session.redirects("abc")
    assert e.value.result == -2
