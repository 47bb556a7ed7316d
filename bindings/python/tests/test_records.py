"""Answers are named tuples of the vocabulary's fields: they compare,
unpack, pickle and copy (multiprocessing workers return them), and the
stubs shipped with the package describe the module as it is."""

import ast
import copy
import multiprocessing
import pathlib
import pickle

import pytest

import qevbank
from qevbank import _native

ANSWER_FIELDS = {
    "account": ("result", "result_name", "valid", "checked", "message", "reason", "reason_input", "reason_message",
                "normalised_sort_code", "normalised_account_no", "account_iban", "country_name", "account_type",
                "roll_number_status", "branch_region"),
    "card": ("result", "result_name", "valid", "message", "reason", "reason_input", "reason_message", "card_type",
             "card_type_name", "card_name"),
}


def test_answers_have_the_vocabulary_fields(session):
    assert qevbank.AccountResult._fields == ANSWER_FIELDS["account"]
    assert qevbank.CardResult._fields == ANSWER_FIELDS["card"]
    described = tuple(name for answer, name in _native.describe()["answers"] if answer == "account")
    assert described == ANSWER_FIELDS["account"]
    r = session.validate_account("089999", "66374958")
    assert r == qevbank.AccountResult(qevbank.Result.OK, "OK", True, True, "Valid", None, None, "", "089999",
                                      "66374958", "GB63 VXDB 0899 9966 3749 58", "United Kingdom", 0, "none", "uk")
    assert repr(r).startswith("AccountResult(result=<Result.OK: 0>, result_name='OK', valid=True")


def answers(session):
    return [
        session.validate_account("089999", "66374958"),
        session.validate_account("089999", "66374959"),
        session.validate_iban("DE89 3704 0044 0532 0130 00"),
        session.validate_card("4111111111111111"),
        session.search("LS1 8XB")[0],
        session.branch("086060"),
        session.validate_accounts(["089999"], ["1"])[0],
    ]


def test_pickle_and_copy(session):
    for a in answers(session):
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            back = pickle.loads(pickle.dumps(a, protocol))
            assert back == a and type(back) is type(a)
        assert copy.copy(a) == a and copy.deepcopy(a) == a
    b = session.branch(2)
    assert pickle.loads(pickle.dumps(b)).chaps_euro == b.chaps_euro


def validate_in_worker(pair):
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        return s.validate_account(*pair), s.branch(pair[0])


def test_multiprocessing_workers_return_answers(session):
    pairs = [("089999", "66374958"), ("089999", "66374959"), ("107999", "88837491")]
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        got = pool.map(validate_in_worker, pairs)
    assert got == [(session.validate_account(*p), session.branch(p[0])) for p in pairs]


def test_equality_unpacking_and_match(session):
    a = session.validate_account("089999", "66374958")
    b = session.validate_accounts(["089999"], ["66374958"])[0]
    c = session.validate_account("089999", "66374959")
    assert a == b and hash(a) == hash(b) and a != c and len({a, b, c}) == 2
    result, name, valid, *rest = a
    assert (result, name, valid) == (0, "OK", True)
    assert a._asdict()["account_iban"] == "GB63 VXDB 0899 9966 3749 58"
    match c:
        case qevbank.AccountResult(result=qevbank.Result.ERR_ACCOUNT, reason=reason):
            assert reason == "account_no_check"
        case _:
            pytest.fail("no match")
    branch = session.branch(2)
    assert branch == session.branch(2) and branch != session.branch(3)
    assert branch._asdict()["bacs"] == branch.bacs


def test_answers_are_read_only(session):
    r = session.validate_account("089999", "66374958")
    with pytest.raises(AttributeError):
        r.valid = False  # type: ignore[misc]


def test_names_of_results_and_reasons():
    assert qevbank.Result.ERR_SORT_CODE == -13 and qevbank.Result(-2) is qevbank.Result.ERR_NO_MATCH
    assert qevbank.Result.UPDATE_INSTALLED is qevbank.Result.CANNOT_TEST  # one code, two meanings
    assert qevbank.result_name(1) == "CANNOT_TEST" and qevbank.result_name(1, "update") == "UPDATE_INSTALLED"
    assert qevbank.result_name(2, "card") == "OK" and qevbank.result_message(0) == "Valid"
    assert qevbank.result_name(-18) == "UNEXPECTED"
    with pytest.raises(ValueError):
        qevbank.result_name(0, "nothing")
    with pytest.raises(TypeError):
        qevbank.result_name("0")
    assert qevbank.CardType.VISA == 2
    names = {r.name for r in qevbank.REASONS}
    assert {"missing", "sort_code_malformed", "account_no_length", "iban_check_digits", "card_expired"} <= names


def stub_names(path):
    tree = ast.parse(path.read_text())
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets)
    return names, tree


def test_the_stubs_describe_the_module():
    folder = pathlib.Path(_native.__file__).parent
    native, _ = stub_names(folder / "_native.pyi")
    assert {n for n in dir(_native) if not n.startswith("__")} == (native - {"Region", "Texts"}) | {"Error"}
    records, tree = stub_names(folder / "_records.pyi")
    from qevbank import _records
    for name in records - {"ReasonName", "Call"}:
        assert hasattr(_records, name), name
    # Every record's fields as the stub declares them.
    for node in tree.body:
        if isinstance(node, ast.ClassDef) and "NamedTuple" in ast.unparse(node.bases[0]):
            fields = tuple(n.target.id for n in node.body if isinstance(n, ast.AnnAssign))
            assert getattr(_records, node.name)._fields == fields, node.name
    session_stub = next(n for n in ast.parse((folder / "_native.pyi").read_text()).body
                        if isinstance(n, ast.ClassDef) and n.name == "Session")
    members = {m.name for m in session_stub.body if isinstance(m, ast.FunctionDef)}
    assert members == {m for m in dir(qevbank.Session) if not m.startswith("_")} | {"__enter__", "__exit__"}


def test_sample_data_and_versions():
    folder = pathlib.Path(qevbank.SAMPLE_DATA)
    assert (folder / "bacs.qev").is_file() and (folder / "bacsi.qev").is_file()
    assert qevbank.LIBRARY_VERSION == qevbank.__version__
    assert qevbank.result_text(-14) == "Invalid Account Number" and qevbank.result_text(0) == ""
    assert qevbank.card_text(2) == "Visa" and qevbank.card_text(4) == "Unrecognised Card"
