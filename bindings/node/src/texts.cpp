#include "texts.h"

#include <cstring>
#include <string>

#include "addon_data.h"
#include "guard.h"
#include "qevbank_vocabulary.h"

namespace qevnode {

namespace {

// True for 0x80 to 0xBF, the bytes whose top two bits are 10: 0xA9 masks to 0x80 and passes, 0xC3
// masks to 0xC0 and does not.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `in` (1 to 4), or 0 when the
// bytes there do not start one (overlong forms, surrogates and code points
// past U+10FFFF included).
size_t sequenceLength(const unsigned char *in, size_t left) {
  // Read before `left` is looked at, so the caller must have at least one byte remaining.
  const unsigned char b = in[0];
  if (b < 0x80) return 1;
  // Starts at 0xC2 because 0xC0 and 0xC1 could only encode code points below U+0080, which fit in
  // one byte. `left` is tested before in[1], so a sequence cut off by the end of the input gives 0
  // without a read past it: C3 A9 gives 2, a final C3 alone gives 0.
  if (b >= 0xC2 && b <= 0xDF) return left >= 2 && isContinuation(in[1]) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (left < 3 || !isContinuation(in[1]) || !isContinuation(in[2])) return 0;
    // E0 A0 80 is U+0800, the first code point that needs three bytes; a smaller second byte
    // encodes one that fits in two.
    if (b == 0xE0 && in[1] < 0xA0) return 0;  // overlong
    // ED 9F BF is U+D7FF, the last code point before the surrogates; ED A0 80 would be U+D800.
    if (b == 0xED && in[1] >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (left < 4 || !isContinuation(in[1]) || !isContinuation(in[2]) || !isContinuation(in[3])) return 0;
    // F0 90 80 80 is U+10000, the first code point that needs four bytes.
    if (b == 0xF0 && in[1] < 0x90) return 0;  // overlong
    // F4 8F BF BF is U+10FFFF, so a second byte of 0x90 or more goes past the end of Unicode.
    if (b == 0xF4 && in[1] > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  // What reaches here is a continuation byte with no lead, 0xC0, 0xC1, or 0xF5 and above.
  return 0;
}

}  // namespace

// An empty text counts as ASCII. The cast matters where char is signed: there 0xC3 would be
// negative, compare below 0x80 and pass.
bool isAscii(const char *bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

void check(napi_env env, napi_status status) {
  if (status == napi_ok) return;
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && !pending &&
      (status == napi_pending_exception || status == napi_cannot_run_js))
    throw EnvironmentStopping{};
  throw Napi::Error::New(env);
}

namespace {

// Reads the string into buf, trimmed of the white space around it (a text
// of any length: one longer than the buffer is read whole, then trimmed);
// a TypeError for a text that is then too long or holds a NUL.
size_t readTrimmed(napi_env env, napi_value value, const char *what, char *buf, size_t max, bool trimmed,
                   size_t *untrimmed = nullptr) {
  // One read into the buffer answers most texts; it also tells a value that
  // is no string.
  size_t n = 0;
  const napi_status status = napi_get_value_string_utf8(env, value, buf, textRoom(max), &n);
  if (status == napi_string_expected) throwTypeError(env, std::string(what) + " must be a string");
  check(env, status);
  std::string big;
  const char *text = buf;
  // A cut read stops short of a whole character (at most 4 bytes) before
  // the end of the buffer: a shorter one is the whole string.
  if (n + 4 >= textRoom(max) - 1) {
    size_t whole = 0;
    check(env, napi_get_value_string_utf8(env, value, nullptr, 0, &whole));
    if (whole > n) {
      big.resize(whole + 1);
      check(env, napi_get_value_string_utf8(env, value, &big[0], big.size(), &n));
      text = big.data();
    }
  }
  if (untrimmed) *untrimmed = n;
  if (trimmed) n = qev_trim_input(&text, n);
  if (n > max) throwTypeError(env, std::string(what) + " is longer than " + std::to_string(max) + " bytes");
  if (std::memchr(text, '\0', n)) throwTypeError(env, std::string(what) + " must not contain NUL characters");
  std::memmove(buf, text, n);
  buf[n] = '\0';
  return n;
}

napi_valuetype valueType(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  check(env, napi_typeof(env, value, &type));
  return type;
}

}  // namespace

size_t readText(napi_env env, napi_value value, const char *what, char *buf, size_t max, bool trimmed,
                size_t *untrimmed) {
  return readTrimmed(env, value, what, buf, max, trimmed, untrimmed);
}

size_t readOptionalText(napi_env env, napi_value value, const char *what, char *buf, size_t max) {
  if (valueType(env, value) == napi_undefined) {
    buf[0] = '\0';
    return 0;
  }
  return readTrimmed(env, value, what, buf, max, true);
}

// Adds to what `out` already holds, and the count returned covers this call's part only. Each
// round consumes at least one byte, so the loop ends on any input.
size_t appendValidUtf8(std::string *out, const char *bytes, size_t n) {
  const auto *in = reinterpret_cast<const unsigned char *>(bytes);
  size_t units = 0;
  for (size_t i = 0; i < n;) {
    const size_t len = sequenceLength(in + i, n - i);
    // Only the offending byte is skipped, so the bytes after a bad lead are judged again on their
    // own: E2 82 41 becomes two U+FFFD and an A, three units, rather than losing the A.
    if (len == 0) {
      out->append("\xEF\xBF\xBD");
      ++units;
      ++i;
    } else {
      out->append(bytes + i, len);
      units += len == 4 ? 2 : 1;  // a code point past U+FFFF is a surrogate pair
      i += len;
    }
  }
  return units;
}

napi_value makeText(napi_env env, const char *bytes, size_t n) {
  napi_value out = nullptr;
  // ASCII bytes mean the same in Latin-1, so they need neither checking nor a temporary copy.
  if (isAscii(bytes, n)) {
    check(env, napi_create_string_latin1(env, bytes, n, &out));
    return out;
  }
  std::string text;
  // The worst case is every byte malformed, each replaced by the three bytes of U+FFFD: 4 bad
  // bytes make 12. The appends therefore stay within this reservation.
  text.reserve(n * 3);
  appendValidUtf8(&text, bytes, n);
  check(env, napi_create_string_utf8(env, text.data(), text.size(), &out));
  return out;
}

std::string_view trimmedField(const char *field, size_t width) {
  // strnlen stops at `width`, so a field filled to its last byte without a NUL is not read past
  // its end.
  size_t n = strnlen(field, width), b = 0;
  while (b < n && field[b] == ' ') ++b;
  while (n > b && field[n - 1] == ' ') --n;
  // The view points into `field` and is valid only while that memory is unchanged. It has no
  // terminator of its own, so its size must be used. Two spaces, AB and one space in a field of 8
  // give n = 5, then b = 2 and n = 4, a view of two bytes; an all-space field gives an empty one.
  return std::string_view(field + b, n - b);
}

// A blank field becomes an empty string, not null. The pointer and size go on together because
// trimmed spaces may still follow the text in the field.
napi_value fieldText(napi_env env, const char *field, size_t width) {
  const std::string_view t = trimmedField(field, width);
  return makeText(env, t.data(), t.size());
}

}  // namespace qevnode
