"""The exception of the qevbank package."""

from typing import Optional


class Error(Exception):
    """An engine result code that ends a call.

    ``result`` is the engine's result code (for example -4 when no data set
    can be opened, -2 when there is no branch with a record key, -10 for the
    lookup "*"), ``message`` the engine's message for it and ``detail`` what
    the call was doing.
    """

    result: int
    message: str
    detail: str

    def __init__(self, result: int, message: str, detail: Optional[str] = None) -> None:
        super().__init__(result, message, detail)
        self.result = result
        self.message = message
        self.detail = detail or ""

    @property
    def result_name(self) -> str:
        """The code's name (ERR_OPENING_FILES for -4, ERR_LOOKUP_STAR for -10, ...)."""
        from ._records import result_name

        return result_name(self.result, "search")

    def __str__(self) -> str:
        text = f"{self.message} ({self.result})"
        return f"{text}: {self.detail}" if self.detail else text
