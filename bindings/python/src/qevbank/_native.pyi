"""Type stubs of the extension module qevbank._native (re-exported by qevbank).

The answer classes and enumerations are in _records.pyi, written by the
build from the library's descriptor and vocabulary.
"""

from typing import Any, Dict, List, Literal, Optional, Sequence, Union, overload

from ._errors import Error as Error
from ._records import AccountResult, Branch, BranchSummary, CardResult

Region = Optional[Literal["uk", "irish"]]
# A sequence of str but a single text: lists, tuples, pandas Series, numpy
# object arrays.  None and NaN cells are missing inputs.
Texts = Sequence[Optional[Union[str, float]]]

LIBRARY_VERSION: str

class Session:
    """One engine session on a data set: its own search and validations."""

    @property
    def closed(self) -> bool: ...
    @property
    def data_dir(self) -> str: ...
    def close(self) -> None: ...
    def __enter__(self) -> "Session": ...
    def __exit__(self, *args: object) -> None: ...
    def validate_account(
        self,
        sort_code: str,
        account_no: str,
        roll_number: Optional[str] = None,
        iban: Optional[str] = None,
        *,
        region: Region = None,
        check_roll_number: bool = True,
    ) -> AccountResult: ...
    def validate_iban(self, iban: str, *, region: Region = None, check_roll_number: bool = True) -> AccountResult: ...
    def validate_card(self, number: str, expiry: Optional[str] = None, *, number_tests: bool = True) -> CardResult: ...
    def search(
        self,
        lookup: Optional[str] = None,
        *,
        sort_code: Optional[str] = None,
        bank_bic: Optional[str] = None,
        branch_bic: Optional[str] = None,
        postcode: Optional[str] = None,
        branch_name: Optional[str] = None,
        bank_name: Optional[str] = None,
        town: Optional[str] = None,
        phone: Optional[str] = None,
        text: Optional[str] = None,
        limit: Optional[int] = None,
        region: Region = None,
        first_only: bool = False,
    ) -> List[BranchSummary]: ...
    def branch(self, key: Union[int, str]) -> Optional[Branch]: ...
    def redirects(self, sort_code: str) -> List[str]: ...
    @overload
    def validate_accounts(
        self,
        sort_codes: Texts,
        account_nos: Texts,
        roll_numbers: Optional[Texts] = None,
        ibans: Optional[Texts] = None,
        *,
        region: Region = None,
        check_roll_number: bool = True,
        as_columns: Literal[False] = False,
    ) -> List[AccountResult]: ...
    @overload
    def validate_accounts(
        self,
        sort_codes: Texts,
        account_nos: Texts,
        roll_numbers: Optional[Texts] = None,
        ibans: Optional[Texts] = None,
        *,
        region: Region = None,
        check_roll_number: bool = True,
        as_columns: Literal[True],
    ) -> Dict[str, List[Any]]: ...

def _open(data_dir: str) -> Session: ...
def describe() -> Dict[str, Any]: ...
def set_types(types: Dict[str, Any]) -> None: ...
def result_text(code: int) -> str: ...
def card_text(card_type: int) -> str: ...
def set_update_public_key(key: str) -> None: ...
def apply_update(data_dir: str, *, public_keys: Sequence[str] | None = ..., roll_back: bool = ...) -> int: ...
