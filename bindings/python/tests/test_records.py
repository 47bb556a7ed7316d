"""The result classes behave as frozen dataclasses, and the stubs shipped
with the package describe the module as it is."""

import ast
import pathlib

import pytest

import qevbank
from qevbank import _native

RECORDS = [qevbank.AccountResult, qevbank.IbanResult, qevbank.CardResult, qevbank.BranchSummary, qevbank.Branch,
           qevbank.BankFields, qevbank.BacsFields, qevbank.ChapsFields, qevbank.ChapsEuroFields, qevbank.CcccFields,
           qevbank.FpsFields]


def test_repr_names_every_field(session):
    r = session.validate_account("089999", "66374958")
    assert repr(r) == (
        "AccountResult(valid=True, result=0, message='', sort_code='089999', account_no='66374958', "
        "iban='GB63 VXDB 0899 9966 3749 58', country='United Kingdom', need_roll_number=0, account_type=0)")
    b = session.branch(session.search("040043")[0].record_key)
    assert repr(b).startswith("Branch(record_key=") and "bacs=BacsFields(status=" in repr(b)


def test_equality_hash_dict_and_match(session):
    a = session.validate_account("089999", "66374958")
    b = session.validate_accounts(["089999"], ["66374958"])[0]
    c = session.validate_account("089999", "66374959")
    assert a == b and hash(a) == hash(b) and a != c and len({a, b, c}) == 2
    assert a != object() and (a == 1) is False
    assert a._asdict() == {f: getattr(a, f) for f in a._fields}
    match a:
        case qevbank.AccountResult(True, 0, _, sort_code):
            assert sort_code == "089999"
        case _:
            pytest.fail("no match")
    branch = session.branch(2)
    assert branch == session.branch(2) and branch != session.branch(3)
    assert branch._asdict()["bacs"] == branch.bacs._asdict()


def test_results_are_read_only(session):
    r = session.validate_account("089999", "66374958")
    with pytest.raises(AttributeError):
        r.valid = False
    with pytest.raises(TypeError):
        qevbank.AccountResult()


def stub_classes():
    tree = ast.parse((pathlib.Path(_native.__file__).parent / "_native.pyi").read_text())
    classes = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            members = [n.name for n in node.body if isinstance(n, ast.FunctionDef)]
            properties = [n.name for n in node.body if isinstance(n, ast.FunctionDef)
                          and any(isinstance(d, ast.Name) and d.id == "property" for d in n.decorator_list)]
            classes[node.name] = (members, properties)
    functions = {n.name for n in tree.body if isinstance(n, ast.FunctionDef)}
    return classes, functions


def test_the_stubs_describe_the_module():
    classes, functions = stub_classes()
    runtime = {name for name in dir(_native) if not name.startswith("__")}
    assert set(classes) | functions | {"Error", "LIBRARY_VERSION"} == runtime
    for record in RECORDS:
        members, properties = classes[record.__name__]
        assert properties == list(record._fields), record.__name__
        for member in members:
            assert hasattr(record, member), f"{record.__name__}.{member}"
    members, _ = classes["Session"]
    public = {m for m in dir(qevbank.Session) if not m.startswith("_")} | {"__enter__", "__exit__"}
    assert set(members) == public


def test_the_package_is_typed():
    folder = pathlib.Path(qevbank.__file__).parent
    assert (folder / "py.typed").is_file() and (folder / "_native.pyi").is_file()


def test_sample_data_and_versions():
    folder = pathlib.Path(qevbank.SAMPLE_DATA)
    assert (folder / "bacs.qev").is_file() and (folder / "bacsi.qev").is_file()
    assert qevbank.LIBRARY_VERSION == qevbank.__version__
    assert qevbank.result_text(-14) == "Invalid Account Number" and qevbank.result_text(0) == ""
    assert qevbank.card_text(2) == "Visa" and qevbank.card_text(4) == "Unrecognised Card"
