"""qevbank: the UK bank-branch directory and account, IBAN and card checks.

Open a session on a data set folder (the two files "bacs.qev" and
"bacsi.qev"; the package carries a small sample set in SAMPLE_DATA) and ask
it; a session is a context manager::

    import qevbank

    with qevbank.open(qevbank.SAMPLE_DATA) as s:
        r = s.validate_account("08-99-99", "66374958")
        print(r.valid, r.account_iban)               # True GB63 VXDB 0899 9966 3749 58
        for b in s.search("LS1 8XB", limit=10):
            print(b.sort_code, b.branch_name, s.branch(b.record_key).bacs.status)

Answers are named tuples with the fields of the library's vocabulary
(docs/results.md), the same in every binding: result (a Result), result_name,
valid (results 0 and 1), checked (0), message, reason (why it failed:
"account_no_check", "missing", ...), and the normalised inputs.  They pickle
and copy, so multiprocessing workers return them.  A session is used by one
thread at a time (calls from several threads on one session take turns);
open one per thread to run in parallel.  Every text is taken without the
white space around it.  Wrong argument types raise TypeError, numbers out
of range OverflowError or ValueError, texts longer than the engine takes
and calls on a closed session ValueError, and a call the engine refuses as
a whole (no data set, the lookup "*") qevbank.Error with its result code.
"""

import os
from typing import Union

from ._errors import Error
from ._native import LIBRARY_VERSION, Session, _open, apply_update, card_text, result_text, set_update_public_key
from ._records import (
    FIELDS,
    REASONS,
    Field,
    AccountResult,
    BacsFields,
    Branch,
    BranchSummary,
    CardResult,
    CardType,
    CcccFields,
    ChapsEuroFields,
    ChapsFields,
    FpsFields,
    Reason,
    Result,
    result_message,
    result_name,
)

__version__ = "0.1.0"

SAMPLE_DATA: str = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample")
"""The folder of the sample data set that ships with the package."""

__all__ = [
    "AccountResult",
    "BacsFields",
    "Branch",
    "BranchSummary",
    "CardResult",
    "CardType",
    "CcccFields",
    "ChapsEuroFields",
    "ChapsFields",
    "Error",
    "FIELDS",
    "Field",
    "FpsFields",
    "LIBRARY_VERSION",
    "REASONS",
    "Reason",
    "Result",
    "SAMPLE_DATA",
    "Session",
    "apply_update",
    "set_update_public_key",
    "card_text",
    "open",
    "result_message",
    "result_name",
    "result_text",
]


def open(data_dir: Union[str, "os.PathLike[str]"]) -> Session:  # noqa: A001 - qevbank.open reads well
    """Opens a session on the data set in the folder data_dir.

    Sessions on one folder share one snapshot of it, so opening another is
    cheap.  Raises qevbank.Error (result -4) when no data set can be opened
    there.
    """
    path = os.fspath(data_dir)
    if not isinstance(path, str):
        raise TypeError(f"data_dir must be str or os.PathLike[str], not {type(data_dir).__name__}")
    return _open(path)
