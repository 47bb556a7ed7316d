/*
 * Checks Python values on their way into the engine and turns engine bytes back into str. Both
 * text readers share one check, which returns a fault code and the trimmed view; a second step
 * turns a fault into the Python exception. Views handed out point into the str or the engine
 * field, so their source must outlive them. The functions keep no state between calls.
 */
#include "texts.h"

#include <cmath>
#include <cstring>

#include "qevbank_vocabulary.h"

namespace qevpy {

namespace {

// What went wrong with a text, or nothing: the caller names the argument
// only when there is a message to give.
enum class Fault { kNone, kType, kLength, kNul };

// Type, encoding, length and NUL are tested in that order, and the first failure decides. *text is
// set before the length test, so the caller can report the trimmed size.
Fault inspect(py::handle value, size_t max, bool optional, std::string_view *text) {
  *text = {};
  if (optional && value.is_none()) return Fault::kNone;
  if (!PyUnicode_Check(value.ptr())) return Fault::kType;
  Py_ssize_t size = 0;
  const char *bytes = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (!bytes) throw py::error_already_set();  // a lone surrogate: UnicodeEncodeError
  const size_t n = qev_trim_input(&bytes, static_cast<size_t>(size));
  *text = std::string_view(bytes, n);
  if (text->size() > max) return Fault::kLength;
  if (text->find('\0') != std::string_view::npos) return Fault::kNul;
  return Fault::kNone;
}

// Must be called with a real fault: anything but kType and kLength ends in the NUL message.
// `optional` only changes the wording.
[[noreturn]] void raise(Fault fault, py::handle value, const std::string &what, size_t max, size_t size,
                        bool optional) {
  if (fault == Fault::kType)
    throw py::type_error(what + " must be str" + (optional ? " or None" : "") + ", not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  if (fault == Fault::kLength)
    throw py::value_error(what + " is longer than the engine takes (" + std::to_string(size) + " bytes; at most " +
                          std::to_string(max) + ")");
  throw py::value_error(what + " contains a NUL character");
}

bool isMissing(py::handle value) {
  if (value.is_none()) return true;
  return PyFloat_Check(value.ptr()) && std::isnan(PyFloat_AS_DOUBLE(value.ptr()));
}

}  // namespace

std::string_view argumentText(py::handle value, const char *name, size_t max, bool optional) {
  std::string_view text;
  const Fault fault = inspect(value, max, optional, &text);
  if (fault != Fault::kNone) raise(fault, value, name, max, text.size(), optional);
  return text;
}

std::string_view itemText(py::handle value, const char *name, size_t index, size_t max) {
  if (isMissing(value)) return {};
  std::string_view text;
  // None was handled above, so it is not optional here; the message still offers it, since a
  // column may hold it.
  const Fault fault = inspect(value, max, false, &text);
  if (fault != Fault::kNone)
    raise(fault, value, std::string(name) + "[" + std::to_string(index) + "]", max, text.size(), true);
  return text;
}

long intArgument(py::handle value, const char *name, long min, long max) {
  // Python's bool is a subclass of int, so True would pass the first test alone.
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
    throw py::type_error(std::string(name) + " must be int, not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  int overflow = 0;
  const long v = PyLong_AsLongAndOverflow(value.ptr(), &overflow);
  if (overflow) {
    PyErr_SetString(PyExc_OverflowError, (std::string(name) + " is out of range").c_str());
    throw py::error_already_set();
  }
  // -1 is also a valid value; only a pending exception makes it a failure.
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (v < min || v > max)
    throw py::value_error(std::string(name) + " must be from " + std::to_string(min) + " to " + std::to_string(max) +
                          ", not " + std::to_string(v));
  return v;
}

void putText(char *buffer, std::string_view text) {
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
}

std::string_view fieldView(const char *field, size_t width) {
  // Reading stops at `width`, so a full field needs no NUL. With width 6, "  AB  " gives b = 2, e
  // = 4.
  size_t e = strnlen(field, width), b = 0;
  while (b < e && field[b] == ' ') ++b;
  while (e > b && field[e - 1] == ' ') --e;
  return {field + b, e - b};
}

std::string trimmed(const char *text) { return std::string(fieldView(text, std::strlen(text))); }

py::str decoded(std::string_view bytes) {
  PyObject *s = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace");
  if (!s) throw py::error_already_set();
  // The decoder returned a new reference; stealing it avoids a leak.
  return py::reinterpret_steal<py::str>(s);
}

}  // namespace qevpy
