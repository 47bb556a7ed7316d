"""The answer classes and enumerations of qevbank, made from the library's
descriptor and vocabulary (qevbank_fields.h, qevbank_vocabulary.h) when the
package is imported: named tuples, so an answer pickles, copies, compares
and unpacks as a tuple does, and its fields have the canonical names every
binding uses (docs/results.md).  _records.pyi, written by the build from the
same tables, declares them for type checkers.
"""

import collections
import enum

from . import _native

_DESCRIPTION = _native.describe()

# The class of each group of fields of a branch, by group name.
_GROUP_CLASSES = {
    "bacs": "BacsFields",
    "chaps": "ChapsFields",
    "chaps_euro": "ChapsEuroFields",
    "cccc": "CcccFields",
    "fps": "FpsFields",
}


def _fields_of(group):
    return [name for (g, name, _column, _record, _member, _width, _kind) in _DESCRIPTION["fields"] if g == group]


def _answer_fields(answer):
    return [name for (a, name) in _DESCRIPTION["answers"] if a == answer]


def _record(name, fields, doc):
    cls = collections.namedtuple(name, fields, module="qevbank")
    cls.__doc__ = doc
    return cls


BranchSummary = _record(
    "BranchSummary", ["record_key"] + _fields_of("branch"),
    "A branch a search finds: its record key and the fields of its branch record.")
BacsFields = _record("BacsFields", _fields_of("bacs"), "The branch in BACS.")
ChapsFields = _record("ChapsFields", _fields_of("chaps"), "The branch in CHAPS sterling.")
ChapsEuroFields = _record("ChapsEuroFields", _fields_of("chaps_euro"), "The branch in CHAPS euro.")
CcccFields = _record("CcccFields", _fields_of("cccc"), "The branch in the Cheque and Credit Clearing.")
FpsFields = _record("FpsFields", _fields_of("fps"),
                    "The branch in Faster Payments (empty fields in a data set without them).")
Branch = _record(
    "Branch", ["record_key"] + _fields_of("branch") + list(_GROUP_CLASSES),
    "Every presented field of a branch: the branch record's, and its schemes' in bacs, chaps, "
    "chaps_euro, cccc and fps.")
AccountResult = _record(
    "AccountResult", _answer_fields("account"),
    "An account or IBAN validated: the fields of docs/results.md (valid for results 0 and 1; reason "
    "names what failed).")
CardResult = _record("CardResult", _answer_fields("card"), "A payment card validated.")


def _unique(pairs):
    seen = {}
    for name, value in pairs:
        seen.setdefault(name, value)
    return list(seen.items())


Result = enum.IntEnum(
    "Result", _unique((name, code) for (code, name, _message, _calls, _success) in _DESCRIPTION["results"]),
    module="qevbank")
Result.__doc__ = ("The engine's result codes by name, as the C header names them without 'QEV_' "
                  "(1 is CANNOT_TEST; UPDATE_INSTALLED is the same code).")
CardType = enum.IntEnum(
    "CardType", [(name, code) for (code, name, _text) in _DESCRIPTION["card_types"]], module="qevbank")
CardType.__doc__ = "The card types by name."

Reason = collections.namedtuple("Reason", ["name", "input", "message"], module="qevbank")
Reason.__doc__ = "A reason a validation can give: its name, the input it is about, a sentence for a form."
REASONS = tuple(Reason(name, input_, message)
                for (_id, name, input_, message) in _DESCRIPTION["reasons"] if name)

# The calls a code comes from, and the vocabulary's name and message of a
# code as each gives it.
_CALLS = {"account": 1, "card": 2, "search": 4, "update": 8}
_UNEXPECTED = ("UNEXPECTED", "Unexpected Error")


def _info(code, call):
    if not isinstance(code, int) or isinstance(code, bool):
        raise TypeError(f"code must be int, not {type(code).__name__}")
    try:
        bit = _CALLS[call]
    except (KeyError, TypeError):
        raise ValueError("call must be 'account', 'card', 'search' or 'update'") from None
    if bit == 2 and code > 0:
        code = 0
    for (c, name, message, calls, _success) in _DESCRIPTION["results"]:
        if c == code and calls & bit:
            return name, message
    return _UNEXPECTED


def result_name(code, call="account"):
    """The name of a result code as the call gives it: 'account' (the default), 'card', 'search' or 'update'."""
    return _info(code, call)[0]


def result_message(code, call="account"):
    """The message of a result code as the call gives it ('Valid' for 0)."""
    return _info(code, call)[1]


Field = collections.namedtuple("Field", ["group", "name", "column", "record", "member", "width", "kind"],
                               module="qevbank")
Field.__doc__ = ("A presented field of a branch, from the library's descriptor: its group ('branch', 'bacs', "
                 "'chaps', 'chaps_euro', 'cccc', 'fps'), its name in the group, its column name, the C record "
                 "and member it is presented from, its width and its kind.")
FIELDS = tuple(Field(*f) for f in _DESCRIPTION["fields"])

_native.set_types({
    "AccountResult": AccountResult,
    "CardResult": CardResult,
    "BranchSummary": BranchSummary,
    "Branch": Branch,
    "Result": Result,
    "groups": {group: globals()[cls] for group, cls in _GROUP_CLASSES.items()},
})
