"""Updates installed into a folder that sessions are open on."""

import os
import pathlib
import shutil
import subprocess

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
