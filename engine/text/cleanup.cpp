// Clean-up of a free-text address line: capitals, and no punctuation around
// the text.
#include <cstring>

#include "chars.h"
#include "primitives.h"

namespace qev {

void removeMatchingChar(char *s) {
  if (!s) return;
  const char open = *s;
  char partner;
  if (open == '"' || open == '\'')
    partner = open;
  else if (open == '(')
    partner = ')';
  else
    return;
  int depth = 0;
  for (char *p = s + 1; *p; ++p) {
    if (*p == partner) {
      if (depth > 0) {
        --depth;
      } else {
        *p = ' ';
        return;
      }
    } else if (*p == open) {
      ++depth;  // only "(" nests: a quotation mark is its own partner
    }
  }
}

void cleanup(char *r) {
  if (!r) return;
  char buf[kTextBuffer - 1];
  const size_t n = strnlen(r, sizeof buf - 1);
  std::memcpy(buf, r, n);
  buf[n] = '\0';
  toUpper(trim(buf));

  for (char *p = buf; *p && !isLetterOrDigit(*p); ++p) {
    removeMatchingChar(p);
    *p = ' ';
  }
  for (size_t len = std::strlen(buf); len > 0; --len) {
    const char c = buf[len - 1];
    if (isLetterOrDigit(c) || c == ')') break;
    buf[len - 1] = '\0';
  }
  for (char *p = buf; *p; ++p)
    if (*p == '~' || *p == 127) *p = ' ';
  trim(buf);
  std::memcpy(r, buf, std::strlen(buf) + 1);
}

}  // namespace qev
