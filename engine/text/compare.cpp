// Loose comparisons of names: ignoring punctuation and spaces, and allowing
// one slip of the pen.
#include <cstring>

#include "helpers.h"
#include "primitives.h"

namespace qev {

namespace {

void copyCut(char *dest, const char *src) {
  const size_t n = src ? strnlen(src, kTextBuffer - 1) : 0;
  if (n) std::memcpy(dest, src, n);
  dest[n] = '\0';
}

}  // namespace

int compareCharacters(const char *a, const char *b) {
  char x[kTextBuffer], y[kTextBuffer];
  copyCut(x, a);
  copyCut(y, b);
  removeSpaces(removePunctuation(x));
  removeSpaces(removePunctuation(y));
  return std::strcmp(x, y);
}

int compareApprox(const char *a, const char *b) {
  char x[kTextBuffer], y[kTextBuffer];
  copyCut(x, a);
  copyCut(y, b);
  // Punctuation counts as a space, so positions do not move.
  removePunctuation(x);
  removePunctuation(y);
  if (std::strcmp(x, y) == 0) return 0;
  const size_t lx = std::strlen(x), ly = std::strlen(y);
  if ((lx > ly ? lx - ly : ly - lx) > 1) return -1;

  size_t i = 0;
  while (x[i] == y[i]) ++i;  // they differ, so this stops inside both buffers
  // Each test reads past position i only in a text that goes on there.
  const bool extraInA = x[i] && std::strcmp(x + i + 1, y + i) == 0;
  const bool extraInB = y[i] && std::strcmp(y + i + 1, x + i) == 0;
  const bool changed = x[i] && y[i] && std::strcmp(x + i + 1, y + i + 1) == 0;
  const bool swapped = x[i] && y[i] && x[i] == y[i + 1] && x[i + 1] == y[i] && std::strcmp(x + i + 2, y + i + 2) == 0;
  return extraInA || extraInB || changed || swapped ? 0 : -1;
}

}  // namespace qev
