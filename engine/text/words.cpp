// Splitting a text into its last word, a trailing number, or comma-separated
// fields.  Each works on a copy cut at 255 characters, so an output may be
// the input buffer itself.
#include <cstring>

#include "chars.h"
#include "helpers.h"
#include "primitives.h"

namespace qev {

namespace {

void copyCut(char *dest, const char *src) {
  const size_t n = strnlen(src, kTextBuffer - 1);
  std::memmove(dest, src, n);
  dest[n] = '\0';
}

}  // namespace

char *getLastWord(char *last, char *rest, const char *str) {
  if (!last || !rest || !str) return last;
  char work[kTextBuffer];
  copyCut(work, str);
  char *space = std::strrchr(work, ' ');
  if (!space) {
    std::strcpy(last, work);
    rest[0] = '\0';
    return last;
  }
  *space = '\0';
  std::strcpy(last, space + 1);
  std::strcpy(rest, rtrim(work));
  return last;
}

char *getTrailingNumber(char *num, char *rest, const char *str) {
  if (!num || !rest || !str) return num;
  char work[kTextBuffer];
  copyCut(work, str);
  std::strcpy(rest, work);
  num[0] = '\0';
  const size_t len = std::strlen(work);
  if (len == 0 || isLetter(work[len - 1])) return num;
  size_t split = len;
  while (split > 0 && !isLetter(work[split - 1])) --split;
  const char *number = work + split;
  while (*number == ' ') ++number;
  std::strcpy(num, number);
  rest[split] = '\0';
  return num;
}

char *splitFields(char *first, char *rest, const char *str) {
  if (!first || !rest || !str) return first;
  char work[kTextBuffer];
  copyCut(work, str);
  char *comma = std::strchr(work, ',');
  const char *after = "";
  if (comma) {
    *comma = '\0';
    after = comma + 1;
    while (*after == ' ') ++after;
  }
  std::strcpy(first, work);
  std::strcpy(rest, after);
  return first;
}

}  // namespace qev
