"""Card validation on the sample's card ranges."""

import pytest

from conftest import future_expiry

NEXT_YEAR = future_expiry()


@pytest.mark.parametrize(
    "number, expiry, result, name",
    [
        ("4111111111111111", NEXT_YEAR, 2, "Visa"),
        ("4111 1111 1111 1111", NEXT_YEAR, 2, "Visa"),
        ("5555555555554444", NEXT_YEAR, 1, "Mastercard"),
        ("378282246310005", None, 3, "American Express"),
        ("4111111111111112", NEXT_YEAR, -18, ""),  # check digit
        ("9999999999999995", NEXT_YEAR, -20, ""),  # no range holds it
        ("4111111111111111", "13/99", -15, ""),
        ("4111111111111111", "01/01", -16, ""),
    ],
)
def test_cards(session, number, expiry, result, name):
    r = session.validate_card(number, expiry)
    assert (r.result, r.valid, r.card_name) == (result, result > 0, name)
    assert r.card_type == max(result, 0)
    assert (r.message == "") is (result > 0)


def test_number_tests_can_be_switched_off(session):
    assert session.validate_card("4111111111111112", NEXT_YEAR).result == -18
    assert session.validate_card("4111111111111112", NEXT_YEAR, number_tests=False).result == 2
