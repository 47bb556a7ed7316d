// Run-length coding of spaces: a run of five or more becomes a tab and the
// run's length in decimal, with a second tab when a digit or a tab follows.
#include <cstdio>
#include <cstring>

#include "chars.h"
#include "helpers.h"
#include "primitives.h"

namespace qev {

namespace {

constexpr size_t kShortestRun = 5;
constexpr int kMostDigits = 5;

}  // namespace

char *compressSpaces(char *rec) {
  if (!rec) return rec;
  char *p = rec;
  while (*p) {
    if (*p != ' ') {
      ++p;
      continue;
    }
    size_t run = 0;
    while (p[run] == ' ') ++run;
    if (run < kShortestRun) {
      p += run;
      continue;
    }
    char code[32];
    int n = std::snprintf(code, sizeof code, "\t%zu", run);
    const char after = p[run];
    if (isDigit(after) || after == '\t') code[n++] = '\t';
    // The code is never longer than the run it replaces, so the text only
    // shrinks.
    std::memmove(p + n, p + run, std::strlen(p + run) + 1);
    std::memcpy(p, code, static_cast<size_t>(n));
    p += n;
  }
  return rec;
}

char *uncompressSpaces(char *dest, const char *source) {
  if (!dest) return dest;
  char out[kTextBuffer];
  const size_t cap = sizeof out - 1;
  size_t o = 0;
  for (const char *p = source ? source : ""; *p && o < cap;) {
    if (*p != '\t') {
      out[o++] = *p++;
      continue;
    }
    ++p;
    unsigned long count = 0;
    for (int d = 0; d < kMostDigits && isDigit(*p); ++d, ++p) count = count * 10 + static_cast<unsigned long>(*p - '0');
    if (*p == '\t') ++p;
    // Decoded text is cut at 255 characters.
    while (count > 0 && o < cap) {
      out[o++] = ' ';
      --count;
    }
  }
  out[o] = '\0';
  std::memcpy(dest, out, o + 1);
  return dest;
}

}  // namespace qev
