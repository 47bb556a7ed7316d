// Decimal text of a number without the formatted-print machinery: the same
// text as printf's "%0*ld" (a sign counts towards the width), for hot paths.
#ifndef QEV_TEXT_DECIMAL_H
#define QEV_TEXT_DECIMAL_H

#include <cstddef>

namespace qev {

// Room a decimal text of a long needs, with its sign, padding and NUL.
constexpr size_t kDecimalText = 24;

// Writes `value` into `out` (kDecimalText bytes), with zeros after the sign up
// to `width` characters in all; returns the length.
inline size_t formatDecimal(long value, int width, char *out) {
  char digits[kDecimalText];
  size_t n = 0;
  unsigned long u = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  size_t o = 0;
  if (value < 0) out[o++] = '-';
  if (width > static_cast<int>(kDecimalText) - 2) width = static_cast<int>(kDecimalText) - 2;
  for (long pad = width - static_cast<long>(o) - static_cast<long>(n); pad > 0; --pad) out[o++] = '0';
  while (n) out[o++] = digits[--n];
  out[o] = '\0';
  return o;
}

}  // namespace qev

#endif
