"""Updates installed into a folder that sessions are open on."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import qevbank
from conftest import SOURCE_TREE


def qevpack():
    build = pathlib.Path(os.environ.get("QEVBANK_BUILD_DIR") or SOURCE_TREE / "build")
    tool = build / "tools" / "qevpack" / "qevpack"
    if not tool.is_file():
        pytest.skip(f"no qevpack in {build}")
    return tool


@pytest.fixture
def folder(tmp_path):
    data = tmp_path / "data"
    shutil.copytree(qevbank.SAMPLE_DATA, data)
    return data


def test_no_package_and_a_damaged_one(folder):
    with qevbank.open(folder) as s:
        assert qevbank.apply_update(str(folder)) == -1
        (folder / "update.tmp").write_bytes(b"not a package")
        assert qevbank.apply_update(str(folder)) == -3
        assert s.validate_account("089999", "66374958").valid
    with pytest.raises(TypeError):
        qevbank.apply_update(folder)


def test_an_installed_update_reaches_open_sessions(folder, tmp_path):
    new = tmp_path / "new"
    new.mkdir()
    # The new data set: the sample without its search index.
    for name in ("bacs.qev", "bacsi.qev"):
        shutil.copy(folder / name, new / name)
    subprocess.run([qevpack(), "--release", "7", "-o", folder / "update.tmp", new / "bacs.qev", new / "bacsi.qev"],
                   check=True, capture_output=True)
    with qevbank.open(folder) as s:
        before = s.search("Leeds")
        assert qevbank.apply_update(str(folder)) == 1
        assert s.search("Leeds") == before
        assert s.validate_account("089999", "66374958").valid


def tool(*parts):
    build = pathlib.Path(os.environ.get("QEVBANK_BUILD_DIR") or SOURCE_TREE / "build")
    path = build.joinpath("tools", *parts)
    if not path.is_file():
        pytest.skip(f"no {path}")
    return path


def renamed_package(tmp_path):
    """The sample with branch 089999 renamed, as a package of its pair."""
    csv = (SOURCE_TREE / "data/sample/branches.csv").read_text()
    lines = [
        ",".join(f[:12] + ["Exeter Quay"] + f[13:]) if (f := line.split(","))[0] == "089999" else line
        for line in csv.split("\n")
    ]
    (tmp_path / "b.csv").write_text("\n".join(lines))
    ref = SOURCE_TREE / "data"
    subprocess.run([tool("qevbuild", "qevbuild"), "compile", "--quiet", "--branches", tmp_path / "b.csv",
                    "--cards", ref / "reference/cards/ranges.csv", "--aliases", ref / "sample/postcode_aliases.csv",
                    "--redirects", ref / "sample/redirects.csv", "--reference", ref / "reference", tmp_path / "b"],
                   check=True, capture_output=True)
    subprocess.run([tool("qevpack", "qevpack"), "--release", "3", "-o", tmp_path / "b.pkg",
                    tmp_path / "b/bacs.qev", tmp_path / "b/bacsi.qev"], check=True, capture_output=True)
    return tmp_path / "b.pkg"


def test_an_install_by_another_process_reaches_sessions_opened_before_and_after(folder, tmp_path):
    package = renamed_package(tmp_path)
    with qevbank.open(folder) as before:
        assert before.branch("089999").branch_name == "Exeter"
        subprocess.run([tool("cli", "qevbank"), "--data", folder, "update", "apply", "--unsigned", package],
                       check=True, capture_output=True)
        with qevbank.open(folder) as after:
            assert before.branch("089999").branch_name == "Exeter Quay"
            assert after.branch("089999").branch_name == "Exeter Quay"


# Keys are the process's and add up: what they change runs in a process of
# its own.
KEYED = r"""
import shutil, sys, qevbank
folder, old, new, pub = sys.argv[1:5]
with qevbank.open(folder) as s:
    try:
        qevbank.apply_update(folder, public_keys=["not a key"])
    except ValueError:
        pass
    else:
        sys.exit("a malformed key was taken")
    try:
        qevbank.apply_update(folder, public_keys="one text")
    except TypeError:
        pass
    else:
        sys.exit("a text was taken for a sequence of keys")
    assert qevbank.apply_update(folder) == 1, "no key yet: an unsigned package installs"
    assert s.branch("089999").branch_name == "Exeter Quay"
    qevbank.set_update_public_key(open(pub).read())
    shutil.copy(new, folder + "/update.tmp")
    assert qevbank.apply_update(folder, public_keys=[open(pub).read()]) == 1, "a signed package"
    shutil.copy(old, folder + "/update.tmp")
    assert qevbank.apply_update(folder) == qevbank.Result.UPDATE_OLDER_RELEASE
    assert qevbank.apply_update(folder, roll_back=True) == 1
    assert s.branch("089999").branch_name == "Exeter"
"""


def test_apply_update_with_keys_and_going_back(folder, tmp_path):
    unsigned = renamed_package(tmp_path)
    pack = tool("qevpack", "qevpack")
    subprocess.run([pack, "keygen", "--secret", tmp_path / "k.secret", "--public", tmp_path / "k.pub"],
                   check=True, capture_output=True)
    signed = {}
    for name, release, source in (("new", "5", tmp_path / "b"), ("old", "1", pathlib.Path(qevbank.SAMPLE_DATA))):
        signed[name] = tmp_path / f"{name}.pkg"
        subprocess.run([pack, "--release", release, "--sign", tmp_path / "k.secret", "-o", signed[name],
                        source / "bacs.qev", source / "bacsi.qev"], check=True, capture_output=True)
    shutil.copy(unsigned, folder / "update.tmp")
    r = subprocess.run([sys.executable, "-c", KEYED, str(folder), signed["old"], signed["new"], tmp_path / "k.pub"],
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
