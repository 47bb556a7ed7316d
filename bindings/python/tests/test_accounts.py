"""Account validation: the published modulus test cases, roll numbers,
IBANs given with the account, and the normalised texts."""

import pytest
from stdnum import iban as stdiban

import qevbank
from conftest import published_cases

CASES = published_cases()


def test_the_table_holds_every_published_case():
    # A misread file would quietly run no cases.
    assert len(CASES) == 34


@pytest.mark.parametrize("case", CASES, ids=lambda c: c["what it tests"].split(":")[0])
def test_published_case(session, case):
    r = session.validate_account(case["sortcode"], case["account"])
    valid = case["expected"] == "valid"
    assert r.result == (0 if valid else -14), case["what it tests"]
    assert r.valid is valid
    assert r.message == qevbank.result_text(r.result)
    assert r.need_roll_number == 0
    if valid:
        assert (r.sort_code, r.account_no) == (case["sortcode"], case["account"])
        # The account's IBAN, with its check digits right, in groups of four.
        assert stdiban.is_valid(r.iban), r.iban
        assert r.iban == stdiban.format(r.iban)
        assert r.country in ("United Kingdom", "Ireland")
        assert r.iban[:2] == ("GB" if r.country == "United Kingdom" else "IE")
    else:
        assert r.iban == "" and r.country == ""


@pytest.mark.parametrize(
    "sort_code, account, result, sort_out, account_out",
    [
        ("08-99-99", "66374958", 0, "089999", "66374958"),
        ("08 99 99", "66374958", 0, "089999", "66374958"),
        ("089999", "66374959", -14, "089999", "66374959"),
        ("0899", "66374958", -13, "0899", "66374958"),
        ("08999x", "66374958", -13, "08999x", "66374958"),
        ("089999", "", -14, "089999", ""),
        ("", "66374958", -13, "", "66374958"),
    ],
)
def test_forms_and_what_is_written_back(session, sort_code, account, result, sort_out, account_out):
    r = session.validate_account(sort_code, account)
    assert (r.result, r.sort_code, r.account_no) == (result, sort_out, account_out)


@pytest.mark.parametrize(
    "roll, check, result, need",
    [
        ("123456789X", True, 0, 2),  # a building society that uses roll numbers
        (None, True, -21, 1),  # required and missing
        ("", True, -21, 1),
        ("1234", True, -21, 2),  # given, of another form
        ("1234", False, 1, -1),  # handling off: given but not used
    ],
)
def test_roll_numbers(session, roll, check, result, need):
    r = session.validate_account("070133", "21034567", roll, check_roll_number=check)
    assert (r.result, r.need_roll_number) == (result, need)


def test_a_roll_number_for_a_bank_is_not_used(session):
    r = session.validate_account("089999", "66374958", "ABC")
    assert (r.result, r.need_roll_number) == (0, -1)


def test_iban_given_with_the_account(session):
    own = session.validate_account("089999", "66374958").iban
    assert session.validate_account("089999", "66374958", iban=own).result == 0
    assert session.validate_account("089999", "66374958", iban=own.replace(" ", "")).iban == own
    other = session.validate_account("107999", "88837491").iban
    assert session.validate_account("089999", "66374958", iban=other).result == -24
    assert session.validate_account("089999", "66374958", iban="GB00 VXDB 0899 9966 3749 58").result == -22


def test_account_filled_from_the_iban(session):
    own = session.validate_account("089999", "66374958").iban
    r = session.validate_account("", "", iban=own)
    assert (r.result, r.sort_code, r.account_no) == (0, "089999", "66374958")


def test_region(session):
    assert session.validate_account("089999", "66374958", region="uk").result == 0
    assert session.validate_account("089999", "66374958", region="irish").result == -2
