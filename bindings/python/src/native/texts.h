// Texts and numbers between Python and the engine: str arguments as their
// UTF-8 bytes without the white space around them, checked against the
// engine's limits; integers checked against their range; engine bytes back
// as str.
#ifndef QEVBANK_PY_TEXTS_H
#define QEVBANK_PY_TEXTS_H

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qevpy {

namespace py = pybind11;

// The UTF-8 bytes of `value`, which must be a str (TypeError otherwise),
// without the spaces, tabs, carriage returns and newlines around it, of at
// most `max` bytes then and without a NUL (ValueError otherwise); `name`
// names the argument in the message.  None gives "" when `optional` is set.
// The view lives as long as `value`.
std::string_view argumentText(py::handle value, const char *name, size_t max, bool optional = false);

// The same for an item of a column: the message names name[index].  None
// and a float NaN (a missing cell of a DataFrame) read as "": the engine
// then answers for an absent input, with the reason "missing".
std::string_view itemText(py::handle value, const char *name, size_t index, size_t max);

// An int argument in [min, max]: TypeError for anything but an int (a bool
// included), OverflowError past what a C long holds, ValueError outside the
// range.
long intArgument(py::handle value, const char *name, long min, long max);

// Copies `text` into `buffer` (at least text.size() + 1 bytes) and ends it.
void putText(char *buffer, std::string_view text);

// The first `width` bytes of an engine field, up to a NUL, without the
// spaces around them.
std::string_view fieldView(const char *field, size_t width);

// A NUL-terminated engine text, trimmed of spaces.
std::string trimmed(const char *text);

// Engine bytes as a str: UTF-8, with U+FFFD for bytes that are not.
py::str decoded(std::string_view bytes);

}  // namespace qevpy

#endif
