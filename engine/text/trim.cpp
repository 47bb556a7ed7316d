// Trimming, case and character removal.
#include <cstring>

#include "chars.h"
#include "primitives.h"

namespace qev {

// Edits NUL-terminated text inside the caller's buffer, where the result is never longer than the
// input, and hands a null pointer back untouched. Trimming and word splitting treat only the space
// character as blank.
char *rtrim(char *s) {
  if (!s) return s;
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') --n;
  s[n] = '\0';
  return s;
}

char *ltrim(char *s) {
  if (!s) return s;
  size_t lead = 0;
  while (s[lead] == ' ') ++lead;
  // The regions overlap, hence memmove; the extra 1 carries the terminator along.
  if (lead) std::memmove(s, s + lead, std::strlen(s + lead) + 1);
  return s;
}

char *trim(char *s) { return rtrim(ltrim(s)); }

char *toUpper(char *s) {
  if (!s) return s;
  for (char *p = s; *p; ++p) *p = toUpperChar(*p);
  return s;
}

char *removeSpaces(char *s) {
  if (!s) return s;
  char *o = s;
  for (const char *p = s; *p; ++p)
    if (*p != ' ') *o++ = *p;
  *o = '\0';
  return s;
}

// Length is kept and words stay apart: "A-B" becomes "A B".
char *removePunctuation(char *r) {
  if (!r) return r;
  for (char *p = r; *p; ++p)
    if (!isLetterOrDigit(*p)) *p = ' ';
  return r;
}

// A leading space yields an empty first word: " A B" gives "" and "A B", so trim beforehand.
char *getFirstWord(char *first, char *rest, char *str) {
  if (!first || !rest || !str) return first;
  const char *space = std::strchr(str, ' ');
  size_t n = space ? static_cast<size_t>(space - str) : std::strlen(str);
  const char *after = space ? space : str + n;
  while (*after == ' ') ++after;
  // `rest` may be `str` itself, so take the first word before moving the rest.
  const size_t firstLen = n < kTextBuffer - 1 ? n : kTextBuffer - 1;
  std::memmove(first, str, firstLen);
  first[firstLen] = '\0';
  std::memmove(rest, after, std::strlen(after) + 1);
  return first;
}

}  // namespace qev
