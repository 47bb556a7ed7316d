// Texts across the JavaScript boundary: arguments read into the fixed
// buffers the engine works on, and engine bytes handed back as strings.
#ifndef QEV_NODE_TEXTS_H
#define QEV_NODE_TEXTS_H

#include <napi.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qevnode {

// Room a buffer needs to read a text of at most `max` bytes: the read is
// cut a few bytes past the limit, at a character boundary, so a cut text
// always shows up as longer than `max`.
constexpr size_t textRoom(size_t max) { return max + 8; }

// Reads the string `value` as UTF-8 into `buf` (textRoom(max) bytes),
// terminated, without the spaces, tabs, carriage returns and newlines
// around it (every text the engine sees is taken so; `trimmed` false keeps
// them, for a folder name).  Throws a TypeError naming `what` when the value
// is not a string, holds a NUL character, or is then longer than `max`
// bytes.  Returns its length; *untrimmed (when not null) gets the length of
// the whole string.
size_t readText(napi_env env, napi_value value, const char *what, char *buf, size_t max, bool trimmed = true,
                size_t *untrimmed = nullptr);

// As readText, but undefined (an option left out) reads as "".
size_t readOptionalText(napi_env env, napi_value value, const char *what, char *buf, size_t max);

// The bytes as a JavaScript string: well-formed UTF-8 passes as it is, every
// other byte becomes U+FFFD.
napi_value makeText(napi_env env, const char *bytes, size_t n);

// Appends the bytes to `out` as makeText makes them valid; returns the
// length of what was appended in UTF-16 code units (JavaScript's).
size_t appendValidUtf8(std::string *out, const char *bytes, size_t n);

bool isAscii(const char *bytes, size_t n);

// A fixed-width engine field (up to `width` bytes or its first NUL) without
// its leading and trailing spaces.
std::string_view trimmedField(const char *field, size_t width);

// trimmedField as a string.
napi_value fieldText(napi_env env, const char *field, size_t width);

// Throws the pending JavaScript exception (or a generic error) when a
// Node-API call failed; EnvironmentStopping (guard.h) when it failed because
// the environment is stopping.
void check(napi_env env, napi_status status);

}  // namespace qevnode

#endif
