"""Fixtures shared by the tests: a session on the package's sample data set
and the source tables that data set was compiled from."""

import csv
import datetime
import pathlib

import pytest

import qevbank

SOURCE_TREE = pathlib.Path(__file__).resolve().parents[3]
REFERENCE = SOURCE_TREE / "data" / "reference"
SAMPLE_SOURCE = SOURCE_TREE / "data" / "sample"


@pytest.fixture(scope="module")
def session():
    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        yield s


def read_table(path, delimiter=","):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter=delimiter))


@pytest.fixture(scope="session")
def branches():
    """The sample's branch rows, keyed by (sort code, sub-branch suffix)."""
    return {(r["SortCode"], r["SubBranchSuffix"]): r for r in read_table(SAMPLE_SOURCE / "branches.csv")}


def published_cases():
    return read_table(REFERENCE / "modulus" / "published_cases.tsv", "\t")


def iban_countries():
    return read_table(REFERENCE / "iban" / "countries.tsv", "\t")


def future_expiry():
    """An MM/YY expiry date next year, so that the tests do not age."""
    return f"06/{(datetime.date.today().year + 1) % 100:02d}"
