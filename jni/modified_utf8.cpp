// Bytes made safe for the Java runtime's modified UTF-8.
#include "modified_utf8.h"

#include <cstring>

namespace qevjni {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed sequence at `in` (1 to 4), or 0 when the bytes
// there do not start one.
size_t sequenceLength(const unsigned char *in, size_t left) {
  const unsigned char b = in[0];
  if (b < 0x80) return 1;
  if (b == 0xC0 && left >= 2 && in[1] == 0x80) return 2;  // Java's own encoding of U+0000
  if (b >= 0xC2 && b <= 0xDF) return left >= 2 && isContinuation(in[1]) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (left < 3 || !isContinuation(in[1]) || !isContinuation(in[2])) return 0;
    if (b == 0xE0 && in[1] < 0xA0) return 0;  // overlong
    return 3;  // surrogates (0xED 0xA0..) are how modified UTF-8 writes pairs
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (left < 4 || !isContinuation(in[1]) || !isContinuation(in[2]) || !isContinuation(in[3])) return 0;
    if (b == 0xF0 && in[1] < 0x90) return 0;  // overlong
    if (b == 0xF4 && in[1] > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

size_t putThreeByte(unsigned cp, char *out) {
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace

size_t toModifiedUtf8(const unsigned char *in, size_t n, char *out) {
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    const size_t len = sequenceLength(in + i, n - i);
    if (len == 0) {
      o += putThreeByte(0xFFFD, out + o);
      ++i;
    } else if (len == 4) {
      const unsigned cp = ((in[i] & 0x07u) << 18) | ((in[i + 1] & 0x3Fu) << 12) | ((in[i + 2] & 0x3Fu) << 6) |
                          (in[i + 3] & 0x3Fu);
      const unsigned v = cp - 0x10000;
      o += putThreeByte(0xD800 | (v >> 10), out + o);
      o += putThreeByte(0xDC00 | (v & 0x3FF), out + o);
      i += 4;
    } else {
      std::memcpy(out + o, in + i, len);
      o += len;
      i += len;
    }
  }
  out[o] = '\0';
  return o;
}

}  // namespace qevjni
