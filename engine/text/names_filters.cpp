// Field filters of the matcher: digits only, no spaces, letters only,
// letters and digits.
#include <cstring>

#include "chars.h"
#include "names.h"
#include "primitives.h"

namespace qev {

namespace {

// Trims (and upper-cases) `src` in place, then copies the characters that
// `keep` accepts to `dest` in order.  Writing never overtakes reading, so
// `dest` may be `src`.
template <typename Keep>
void filter(char *src, char *dest, size_t destSize, bool upper, Keep keep) {
  if (src) {
    trim(src);
    if (upper) toUpper(src);
  }
  if (!dest || destSize == 0) return;
  size_t out = 0;
  if (src)
    for (const char *p = src; *p && out < destSize - 1; ++p)
      if (keep(*p)) dest[out++] = *p;
  dest[out] = '\0';
}

}  // namespace

void onlyDigit(char *src, char *dest, size_t destSize) {
  filter(src, dest, destSize, true, [](char c) { return isDigit(c); });
}

void noSpace(char *src, char *dest, size_t destSize) {
  filter(src, dest, destSize, false, [](char c) { return c != ' '; });
}

void onlyTextNoDigit(char *src, char *dest, size_t destSize) {
  filter(src, dest, destSize, true, [](char c) { return isUpperLetter(c) || c == ' '; });
  if (dest && destSize) trim(dest);
}

void onlyAlphaNumeric(char *src, char *dest, size_t destSize) {
  filter(src, dest, destSize, true, [](char c) { return isUpperLetter(c) || isDigit(c) || c == ' '; });
  if (dest && destSize) trim(dest);
}

}  // namespace qev
