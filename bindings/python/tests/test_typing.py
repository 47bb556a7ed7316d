"""The package's types as a type checker sees them: right calls pass mypy
--strict, wrong ones are caught."""

import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("mypy")

RIGHT = """
    from typing import List
    import qevbank

    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        r: qevbank.AccountResult = s.validate_account("089999", "66374958", None, iban=None, region="uk")
        ok: bool = r.valid
        found: List[qevbank.BranchSummary] = s.search("Leeds", limit=3, first_only=True)
        branch: qevbank.Branch = s.branch(found[0].record_key)
        status: str = branch.bacs.status
        many: List[qevbank.AccountResult] = s.validate_accounts(["089999"], ("66374958",), [None])
        card: int = s.validate_card("4111111111111111", "12/30").card_type
        targets: List[str] = s.redirects("040071")
    try:
        qevbank.open("/nowhere")
    except qevbank.Error as e:
        code: int = e.result
"""

WRONG = """
    import qevbank

    s = qevbank.open(qevbank.SAMPLE_DATA)
    s.validate_account(89999, "66374958")
    x: int = s.validate_iban("DE89").iban
    s.search("Leeds", region="france")
    s.branch("2")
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
    assert lines == {5, 6, 7, 8}, run.stdout
