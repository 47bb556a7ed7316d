// Comparison keys: names reduced to capitals and digits with the variant
// forms of bank and place names folded together.
#include <cstring>

#include "chars.h"
#include "names.h"
#include "primitives.h"

namespace qev {

namespace {

bool isWildcard(char c) { return c == '*' || c == '?' || c == '#' || c == '^'; }

size_t buildKey(const char *src, char *dest, size_t destSize, bool wild) {
  // The source is copied first, so the key may be written over it.
  char buf[kTextBuffer];
  const size_t n = src ? strnlen(src, kKeySourceMax) : 0;
  if (n) std::memcpy(buf, src, n);
  buf[n] = '\0';
  if (!dest || destSize == 0) return 0;
  dest[0] = '\0';
  toUpper(trim(buf));
  if (!buf[0]) return 0;

  qevCardinal(buf, sizeof buf);
  if (std::strncmp(buf, "THE ", 4) == 0) std::memmove(buf, buf + 4, std::strlen(buf + 4) + 1);
  replaceWord(buf, sizeof buf, "LIMITED", "LTD");
  replaceWord(buf, sizeof buf, "SAINT", "ST");
  replaceWord(buf, sizeof buf, "&", "AND");
  replaceWord(buf, sizeof buf, "+", "AND");
  replaceWord(buf, sizeof buf, "THE", "");

  // One trailing PLC or LTD, before punctuation goes: "LTD." stays.
  const size_t len = std::strlen(buf);
  if (len > 3) {
    char *tail = buf + len - 3;
    if (std::strcmp(tail, "PLC") == 0 || std::strcmp(tail, "LTD") == 0) *tail = '\0';
  }

  // A letter repeated with nothing or only punctuation between counts once;
  // a space breaks the run, and digits and wildcards never merge.
  const size_t maxOut = destSize - 1;
  size_t out = 0;
  char last = '\0';
  for (const char *p = buf; *p && out < maxOut; ++p) {
    const char c = *p;
    if (c == ' ') {
      last = '\0';
      continue;
    }
    const bool letter = isUpperLetter(c);
    if (!letter && !isDigit(c) && !(wild && isWildcard(c))) continue;
    if (c == last) continue;
    dest[out++] = c;
    last = letter ? c : '\0';
  }
  dest[out] = '\0';
  return out;
}

}  // namespace

size_t makeCompare(const char *src, char *dest, size_t destSize) { return buildKey(src, dest, destSize, false); }

size_t makeWildCompare(const char *src, char *dest, size_t destSize) { return buildKey(src, dest, destSize, true); }

long makeCompareTruc(const char *src, char *dest, size_t destSize) {
  return static_cast<long>(buildKey(src, dest, destSize, true));
}

}  // namespace qev
