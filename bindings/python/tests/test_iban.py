"""IBANs: every example of the IBAN registry, each also checked with
python-stdnum, and the same examples with a wrong check digit."""

import pytest
from stdnum import iban as stdiban
from stdnum import numdb
from stdnum.iso7064 import mod_97_10

from conftest import iban_countries

COUNTRIES = iban_countries()


def part(example, offset_and_length, cut):
    """The part of an IBAN the engine hands back: at most `cut` characters."""
    offset, length = (int(n) for n in offset_and_length.split(","))
    return example[offset:offset + min(length, cut)]


def stdnum_knows(example):
    """Whether Debian's python-stdnum has the country (its registry is older)."""
    return bool(numdb.get("iban").info(example)[0][1])


def test_the_table_holds_every_registry_country():
    assert len(COUNTRIES) == 89


@pytest.mark.parametrize("row", COUNTRIES, ids=lambda r: r["country_code"])
def test_registry_example(session, row):
    example = row["example_iban"]
    # The check digits, by stdnum's ISO 7064 arithmetic; the whole IBAN by
    # stdnum where it has the country (without the national checks stdnum
    # adds for some countries, which the registry's examples need not pass).
    assert mod_97_10.is_valid(example[4:] + example[:4])
    if stdnum_knows(example):
        assert stdiban.is_valid(example, check_country=False)
    r = session.validate_iban(example)
    assert r.iban == stdiban.format(example)
    assert r.country == row["country_name"]
    # The sort code and account parts, cut to the 8 and 12 characters the
    # account buffers are filled with.
    assert r.sort_code == part(example, row["sort_or_bank_code_offset_and_length"], 8)
    assert r.account_no == part(example, row["account_offset_and_length"], 12)
    if row["country_code"] in ("GB", "IE"):
        # The IBAN itself passes; its account is then validated on the
        # sample, which has no branch of the registry's example sort code.
        assert r.result == -2
    else:
        assert (r.valid, r.result, r.message) == (True, 0, "")


@pytest.mark.parametrize("row", COUNTRIES, ids=lambda r: r["country_code"])
def test_registry_example_with_a_wrong_check_digit(session, row):
    example = row["example_iban"]
    digit = str((int(example[3]) + 1) % 10)
    wrong = example[:3] + digit + example[4:]
    assert not stdiban.is_valid(wrong)
    assert not mod_97_10.is_valid(wrong[4:] + wrong[:4])
    assert session.validate_iban(wrong).result == -22


@pytest.mark.parametrize(
    "text, result",
    [
        ("DE89 3704 0044 0532 0130 00", 0),
        ("DE89370400440532013000", 0),
        ("DE89 3704 0044 0532 0130 0", -22),  # one character short
        ("DE89370400440532013001", -22),
        ("de89 3704 0044 0532 0130 00", 0),
    ],
)
def test_forms(session, text, result):
    assert session.validate_iban(text).result == result
    assert stdiban.is_valid(text) is (result == 0)


def test_a_country_outside_the_table(session):
    bban = "370400440532013000"
    unknown = "XX" + mod_97_10.calc_check_digits(bban + "XX") + bban
    assert mod_97_10.is_valid(unknown[4:] + unknown[:4])
    assert session.validate_iban(unknown).result == -23


def test_a_uk_iban_of_a_sample_account(session):
    own = session.validate_account("089999", "66374958").iban
    r = session.validate_iban(own)
    assert (r.valid, r.sort_code, r.account_no, r.country) == (True, "089999", "66374958", "United Kingdom")


@pytest.mark.parametrize(
    "alias, real",
    [
        ("DE00370400440532013050", "DE97370400440532013050"),
        ("DE01370400440532013032", "DE98370400440532013032"),
        ("DE99370400440532013014", "DE02370400440532013014"),
    ],
)
def test_check_digits_00_01_and_99_are_refused(session, alias, real):
    # 00, 01 and 99 leave the remainders of 97, 98 and 02: the modulus alone
    # takes them, but no IBAN carries them.
    assert mod_97_10.is_valid(alias[4:] + alias[:4])
    assert session.validate_iban(real).result == 0
    assert session.validate_iban(alias).result == -22
    assert session.validate_iban("GB00HLFX11016111455365").result == -22


@pytest.mark.parametrize(
    "text",
    [
        "  DE89370400440532013000\t",
        "\nDE89 3704 0044 0532 0130 00\r\n",
        "DE 89370400440532013000",  # a space inside the first four: grouping
        "D E89370400440532013000",
    ],
)
def test_white_space_around_an_iban_is_no_part_of_it(session, text):
    r = session.validate_iban(text)
    assert (r.result, r.iban) == (0, "DE89 3704 0044 0532 0130 00")


def test_white_space_around_an_iban_beside_an_account(session):
    pasted = " GB63VXDB08999966374958\n"
    assert session.validate_account("089999", "66374958", iban=pasted).result == 0
    [r] = session.validate_accounts(["089999"], ["66374958"], None, [pasted])
    assert (r.result, r.iban) == (0, "GB63 VXDB 0899 9966 3749 58")
    # White space alone is not taken for no IBAN: the engine refuses it.
    assert session.validate_iban(" \t\n").result == -22
    assert session.validate_account("089999", "66374958", iban="\t ").result == -22
