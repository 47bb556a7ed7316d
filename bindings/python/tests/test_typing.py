"""The package's types as a type checker sees them: right calls pass mypy
--strict, wrong ones are caught."""

import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("mypy")

RIGHT = """
    from typing import Any, Dict, List, Optional
    import qevbank

    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        r: qevbank.AccountResult = s.validate_account("089999", "66374958", None, iban=None, region="uk")
        ok: bool = r.valid and r.checked
        why: Optional[str] = r.reason
        code: qevbank.Result = r.result
        found: List[qevbank.BranchSummary] = s.search("Leeds", limit=3, first_only=True)
        branch: Optional[qevbank.Branch] = s.branch(found[0].record_key) or s.branch("089999")
        status: str = branch.bacs.status if branch else ""
        euro: str = branch.chaps_euro.routing_bic_bank if branch else ""
        many: List[qevbank.AccountResult] = s.validate_accounts(["089999"], ("66374958",), [None])
        cols: Dict[str, List[Any]] = s.validate_accounts(["089999"], ["66374958"], as_columns=True)
        card: Optional[int] = s.validate_card("4111111111111111", "12/30").card_type
        name: str = s.validate_card("4111111111111111").card_name
        targets: List[str] = s.redirects("040071")
        iban: qevbank.AccountResult = s.validate_iban("DE89")
    assert int(qevbank.Result.ERR_SORT_CODE) == -13 and qevbank.result_name(-13) == "ERR_SORT_CODE"
    try:
        qevbank.open("/nowhere")
    except qevbank.Error as e:
        result: int = e.result
"""

WRONG = """
    import qevbank

    s = qevbank.open(qevbank.SAMPLE_DATA)
    s.validate_account(89999, "66374958")
    x: int = s.validate_iban("DE89").account_iban
    s.search("Leeds", region="france")
    s.branch(2.5)
    s.validate_account("089999", "1").sort_code
"""


def mypy(tmp_path, source, *options):
    path = tmp_path / "use.py"
    path.write_text(textwrap.dedent(source))
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", "--cache-dir", str(tmp_path / "cache"), *options,
         str(path)],
        capture_output=True, text=True, cwd=tmp_path)


def test_right_calls_pass_strict(tmp_path):
    run = mypy(tmp_path, RIGHT, "--strict")
    assert run.returncode == 0, run.stdout + run.stderr


def test_wrong_calls_are_caught(tmp_path):
    run = mypy(tmp_path, WRONG)
    assert run.returncode == 1
    lines = {int(line.split(":")[1]) for line in run.stdout.splitlines() if ": error:" in line}
    assert lines == {5, 6, 7, 8, 9}, run.stdout
