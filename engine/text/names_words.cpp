// Whole-word replacement and compass letters, the text rewrites under the
// comparison keys.
#include <cstring>

#include "chars.h"
#include "names.h"
#include "primitives.h"

namespace qev {

namespace {

// Replaces the `n` characters at `pos` of the text in `buf` (length `len`,
// at most `maxLen`) by the `rl` characters of `r`; whatever would pass
// `maxLen` is cut.  `r` must not point into `buf`.
void splice(char *buf, size_t maxLen, size_t &len, size_t pos, size_t n, const char *r, size_t rl) {
  const size_t tailStart = pos + n;
  const size_t tailLen = len - tailStart;
  const size_t rKeep = rl < maxLen - pos ? rl : maxLen - pos;
  const size_t newTail = pos + rKeep;
  const size_t tailKeep = tailLen < maxLen - newTail ? tailLen : maxLen - newTail;
  std::memmove(buf + newTail, buf + tailStart, tailKeep);
  std::memcpy(buf + pos, r, rKeep);
  len = newTail + tailKeep;
  buf[len] = '\0';
}

size_t upperCopy(char *dst, const char *src) {
  const size_t n = src ? strnlen(src, kTextBuffer - 1) : 0;
  for (size_t i = 0; i < n; ++i) dst[i] = toUpperChar(src[i]);
  dst[n] = '\0';
  return n;
}

// The longest text a buffer of `capacity` bytes works on.
size_t workingMax(size_t capacity) { return (capacity < kTextBuffer ? capacity : kTextBuffer) - 1; }

}  // namespace

void replaceWord(char *phrase, size_t capacity, const char *word, const char *replacement) {
  if (!phrase || capacity == 0) return;
  const size_t maxLen = workingMax(capacity);
  size_t len = strnlen(phrase, maxLen);
  phrase[len] = '\0';
  toUpper(phrase);

  char w[kTextBuffer];
  char r[kTextBuffer];
  const size_t wl = upperCopy(w, word);
  const size_t rl = upperCopy(r, replacement);
  if (wl == 0) return;
  const size_t passedLen = len;

  // Leading word: "W ..." becomes "R ...".
  if (std::strncmp(phrase, w, wl) == 0 && phrase[wl] == ' ') splice(phrase, maxLen, len, 0, wl, r, rl);

  // Inner words: " W " and " W," become " R "; the length is taken again
  // after every change.
  for (size_t i = 0; i < len; ++i) {
    if (phrase[i] != ' ' || std::strncmp(phrase + i + 1, w, wl) != 0) continue;
    const char after = phrase[i + 1 + wl];
    if (after != ' ' && after != ',') continue;
    phrase[i + 1 + wl] = ' ';
    splice(phrase, maxLen, len, i + 1, wl, r, rl);
  }

  // Trailing word, unless the phrase is the word alone after a space.
  if (wl < passedLen && len > wl + 1 && phrase[len - wl - 1] == ' ' && std::memcmp(phrase + len - wl, w, wl) == 0)
    splice(phrase, maxLen, len, len - wl, wl, r, rl);
}

void qevCardinal(char *str, size_t capacity) {
  if (!str || capacity == 0) return;
  const size_t maxLen = workingMax(capacity);
  size_t len = strnlen(str, maxLen);
  if (len < 2) return;
  str[len] = '\0';
  trim(str);
  len = std::strlen(str);

  const size_t at = str[0] == '$' ? 1 : 0;  // a leading "$" stays in front
  if (str[at] == '\0' || str[at + 1] != ' ') return;
  const char *spelled;
  switch (str[at]) {
    case 'N': case 'n': spelled = "NORTH "; break;
    case 'E': case 'e': spelled = "EAST "; break;
    case 'W': case 'w': spelled = "WEST "; break;
    case 'S': case 's': spelled = "SOUTH "; break;
    default: return;
  }
  splice(str, maxLen, len, at, 2, spelled, std::strlen(spelled));
}

}  // namespace qev
