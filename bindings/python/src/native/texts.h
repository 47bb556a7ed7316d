// Texts between Python and the engine: str arguments as their UTF-8 bytes,
// checked against the engine's limits, and engine bytes back as str.
#ifndef QEVBANK_PY_TEXTS_H
#define QEVBANK_PY_TEXTS_H

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qevpy {

namespace py = pybind11;

// The UTF-8 bytes of `value`, which must be a str (TypeError otherwise) of
// at most `max` bytes without a NUL (ValueError otherwise); `name` names the
// argument in the message.  None gives "" when `optional` is set.  The view
// lives as long as `value`.
std::string_view argumentText(py::handle value, const char *name, size_t max, bool optional = false);

// The same for an item of a sequence argument: the message names name[index].
std::string_view itemText(py::handle value, const char *name, size_t index, size_t max, bool optional);

// `text` without the white space around it (spaces, tabs, line breaks): an
// IBAN as pasted.  A text of white space alone stays as it is, for the
// engine (or the caller's check) to refuse.
std::string_view withoutSurroundingSpace(std::string_view text);

// Copies `text` into `buffer` (at least text.size() + 1 bytes) and ends it.
void putText(char *buffer, std::string_view text);

// The first `width` bytes of a presented field, up to a NUL, without the
// spaces around them.
std::string_view fieldView(const char *field, size_t width);

// A NUL-terminated engine text, trimmed of spaces.
std::string trimmed(const char *text);

// Engine bytes as a str: UTF-8, with U+FFFD for bytes that are not.
py::str decoded(std::string_view bytes);

}  // namespace qevpy

#endif
