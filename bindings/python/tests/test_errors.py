"""Wrong calls: wrong types raise TypeError, texts longer than the engine
takes and closed sessions ValueError, refusals qevbank.Error; nothing
crashes the interpreter, whatever the text."""

import random

import pytest

import qevbank

# (call, argument that takes a text, the most bytes it takes)
TEXT_LIMITS = [
    (lambda s, t: s.validate_account(t, "66374958"), 255),
    (lambda s, t: s.validate_account("089999", t), 255),
    (lambda s, t: s.validate_account("070133", "21034567", t), 20),
    (lambda s, t: s.validate_account("089999", "66374958", iban=t), 255),
    (lambda s, t: s.validate_iban(t), 255),
    (lambda s, t: s.validate_card(t), 30),
    (lambda s, t: s.validate_card("4111111111111111", t[:5] if len(t) <= 5 else t), 5),
    (lambda s, t: s.search(t), 60),
    (lambda s, t: s.search(sort_code=t), 8),
    (lambda s, t: s.search(bank_bic=t), 8),
    (lambda s, t: s.search(branch_bic=t), 3),
    (lambda s, t: s.search(postcode=t), 8),
    (lambda s, t: s.search(branch_name=t), 60),
    (lambda s, t: s.search(bank_name=t), 60),
    (lambda s, t: s.search(town=t), 30),
    (lambda s, t: s.search(phone=t), 20),
    (lambda s, t: s.search(text=t), 256),
    (lambda s, t: s.redirects(t), 8),
    (lambda s, t: s.validate_accounts([t], ["66374958"]), 255),
    (lambda s, t: s.validate_accounts(["070133"], ["21034567"], [t]), 20),
]


@pytest.mark.parametrize("call, limit", TEXT_LIMITS)
def test_texts_up_to_the_limit_pass_and_longer_ones_raise(session, call, limit):
    try:
        call(session, "1" * limit)
    except qevbank.Error:
        pass  # a refusal of the text's content, not of its length
    with pytest.raises(ValueError, match="longer than"):
        call(session, "1" * (limit + 1))
    # A limit counts bytes: two-byte characters fill it twice as fast.
    if limit >= 2:
        with pytest.raises(ValueError, match="longer than"):
            call(session, "é" * (limit // 2 + 1))


@pytest.mark.parametrize("call, limit", TEXT_LIMITS)
def test_wrong_types_and_nul(session, call, limit):
    for wrong in (1, 1.5, b"089999", ["089999"], object()):
        with pytest.raises(TypeError):
            call(session, wrong)
    with pytest.raises(ValueError, match="NUL"):
        call(session, "0\x00")
    with pytest.raises(UnicodeEncodeError):  # a lone surrogate has no UTF-8 form
        call(session, "\udc80")


@pytest.mark.parametrize(
    "call",
    [
        lambda s: s.branch(1.0),
        lambda s: s.branch(None),
        lambda s: s.branch(True),
        lambda s: s.search("Leeds", limit="3"),
        lambda s: s.search("Leeds", limit=True),
        lambda s: s.search("Leeds", first_only=1),
        lambda s: s.search("Leeds", region=1),
        lambda s: s.validate_account("089999", "66374958", check_roll_number="no"),
        lambda s: s.validate_card("4111111111111111", number_tests=None),
        lambda s: s.validate_accounts("089999", "66374958"),
        lambda s: s.validate_accounts(None, ["66374958"]),
        lambda s: s.validate_accounts(5, [1]),
        lambda s: s.validate_accounts(["089999"], [66374958]),
        lambda s: s.validate_accounts(["089999"], ["66374958"], [1]),
        lambda s: s.search("Leeds", colour="red"),
    ],
)
def test_wrong_types_elsewhere(session, call):
    with pytest.raises(TypeError):
        call(session)


@pytest.mark.parametrize(
    "call",
    [
        lambda s: s.search("Leeds", limit=-1),
        lambda s: s.search("Leeds", region="france"),
        lambda s: s.validate_account("089999", "66374958", region="UK "),
        lambda s: s.validate_accounts(["089999"], ["66374958", "66374958"]),
        lambda s: s.validate_accounts(["089999"], ["66374958"], [None, None]),
    ],
)
def test_wrong_values(session, call):
    with pytest.raises(ValueError):
        call(session)


@pytest.mark.parametrize(
    "call",
    [
        lambda s: s.search("Leeds", limit=2**70),
        lambda s: s.search("Leeds", limit=-(2**70)),
        lambda s: s.branch(2**70),
        lambda s: s.branch(-(2**64)),
        lambda s: qevbank.result_text(2**80),
        lambda s: qevbank.card_text(2**80),
    ],
)
def test_numbers_out_of_range_overflow(session, call):
    with pytest.raises(OverflowError):
        call(session)


def test_numbers_beyond_their_range_are_value_errors(session):
    with pytest.raises(ValueError, match="limit"):
        session.search("Leeds", limit=2**40)
    with pytest.raises(ValueError, match="record_key"):
        session.branch(2**40)


def test_an_empty_iban_is_answered_missing(session):
    for text in ("", "   ", "\r\n"):
        r = session.validate_iban(text)
        assert (r.result, r.reason, r.reason_input) == (qevbank.Result.ERR_IBAN, "missing", "iban")


def test_item_errors_name_the_row(session):
    with pytest.raises(TypeError, match=r"account_nos\[2\]"):
        session.validate_accounts(["089999"] * 3, ["66374958", "66374958", 3])
    with pytest.raises(ValueError, match=r"sort_codes\[1\]"):
        session.validate_accounts(["089999", "0" * 300], ["66374958"] * 2)


CALLS = [
    lambda s: s.validate_account("089999", "66374958"),
    lambda s: s.validate_iban("DE89370400440532013000"),
    lambda s: s.validate_card("4111111111111111"),
    lambda s: s.search("Leeds"),
    lambda s: s.branch(2),
    lambda s: s.redirects("040071"),
    lambda s: s.validate_accounts(["089999"], ["66374958"]),
]


@pytest.mark.parametrize("call", CALLS)
def test_a_closed_session_raises_value_error(call):
    s = qevbank.open(qevbank.SAMPLE_DATA)
    call(s)
    s.close()
    s.close()  # closing again does nothing
    assert s.closed
    with pytest.raises(ValueError, match="closed"):
        call(s)


def test_a_context_manager_closes_on_the_way_out():
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        assert not s.closed
    assert s.closed
    with pytest.raises(ZeroDivisionError):
        with qevbank.open(qevbank.SAMPLE_DATA) as t:
            1 / 0
    assert t.closed


def test_open_refusals(tmp_path):
    with pytest.raises(qevbank.Error) as e:
        qevbank.open(tmp_path)  # a folder without a data set; os.PathLike is taken
    assert e.value.result == -4 and e.value.message == "Error Opening Files"
    assert str(tmp_path) in str(e.value)
    with pytest.raises(TypeError):
        qevbank.open(3)
    with pytest.raises(TypeError):
        qevbank.open(b"/tmp")
    with pytest.raises(ValueError):
        qevbank.open("/" + "d" * 300)
    with pytest.raises(TypeError):
        qevbank.Session()


def test_random_texts_never_crash(session):
    # Every call with texts of random bytes and lengths around the limits
    # answers or raises one of the documented exceptions.
    rng = random.Random(19)
    alphabet = "0123456789 -/*?#^=,ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyzé€\t"
    calls = [c for c, _ in TEXT_LIMITS]
    for _ in range(3000):
        text = "".join(rng.choice(alphabet) for _ in range(rng.choice([0, 1, 2, 5, 8, 9, 20, 31, 61, 257])))
        try:
            rng.choice(calls)(session, text)
        except (ValueError, qevbank.Error):
            pass
