// A plain pattern (digits and minus signs, no wildcards) compared with the
// decimal text of stored numbers, on the numbers themselves: the text is
// never written.  Each test gives exactly what a prefix comparison of the
// pattern with the text (formatDecimal, putDecimal) gives.
#ifndef QEV_SEARCH_NUMBER_TEXT_H
#define QEV_SEARCH_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>

namespace qev {

// A plain pattern prepared for numbers.  `possible` is false when it holds
// a character that no decimal text holds, or more characters than any can.
struct NumberPattern {
  const char *text = "";
  size_t len = 0;
  bool possible = false;
  // The sort-code range: with a pattern of 1 to 6 digits, the numbers from 0
  // to 999,999 whose six-digit text begins with it are [lo, hi).
  bool sixDigitRange = false;
  long lo = 0, hi = 0;
};
void compileNumberPattern(const char *text, size_t len, NumberPattern *p);

// Whether the text of `value` zero-padded to `width` characters, a minus
// sign counting towards the width (formatDecimal), begins with the pattern.
bool decimalBeginsWith(const NumberPattern &p, long value, int width);

// The sort-code test: the six-digit text of a stored sort code.
inline bool sortCodeBeginsWith(const NumberPattern &p, long value) {
  if (p.sixDigitRange && value >= 0 && value < 1000000) return value >= p.lo && value < p.hi;
  return decimalBeginsWith(p, value, 6);
}

// Whether the telephone text of a record begins with the pattern: "0", the
// dialling code and the number when the dialling code is above 0,
// otherwise the negated dialling code and the number, each as "%ld" writes
// it.
bool phoneBeginsWith(const NumberPattern &p, long stdCode, long phone);

// Whether the texts of `a` and `b` without padding agree in their first six
// characters (the first-only rule's comparison of two sort codes).
bool sameFirstSixCharacters(long a, long b);

// Whether `text` (its first `n` characters, at most 7) is exactly the
// unpadded text of a number, and which: the first-only memory read back.
bool decimalTextValue(const char *text, size_t n, long *value);

}  // namespace qev

#endif
