// Eight characters at once: read into one 64-bit word (the first character
// its lowest byte, on any host), tested for being all decimal digits and
// turned into the number they write.
#ifndef QEV_TEXT_DIGIT_WORDS_H
#define QEV_TEXT_DIGIT_WORDS_H

#include <cstdint>

namespace qev {

// The eight characters at p, the first the word's lowest byte.
inline uint64_t wordAt(const char *p) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(p);
  return static_cast<uint64_t>(b[0]) | static_cast<uint64_t>(b[1]) << 8 | static_cast<uint64_t>(b[2]) << 16 |
         static_cast<uint64_t>(b[3]) << 24 | static_cast<uint64_t>(b[4]) << 32 | static_cast<uint64_t>(b[5]) << 40 |
         static_cast<uint64_t>(b[6]) << 48 | static_cast<uint64_t>(b[7]) << 56;
}

// Whether the eight bytes of w are all decimal digits.
inline bool eightDigits(uint64_t w) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
  return (w & kHigh) == kThrees && ((w + 0x0606060606060606ull) & kHigh) == kThrees;
}

// The number the eight digits of w write (its lowest byte the first digit).
inline uint64_t eightDigitsValue(uint64_t w) {
  uint64_t v = w & 0x0F0F0F0F0F0F0F0Full;
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}

}  // namespace qev

#endif
