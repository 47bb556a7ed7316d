// In-place character filters: case, spaces, unprintable bytes, leading
// numbers, punctuation, and a byte shift.
#include <cstring>

#include "chars.h"
#include "helpers.h"
#include "primitives.h"

namespace qev {

char *toLower(char *s) {
  if (!s) return s;
  for (char *p = s; *p; ++p) *p = toLowerChar(*p);
  return s;
}

char *removeExtraSpaces(char *s) {
  if (!s) return s;
  char *o = s;
  for (const char *p = s; *p; ++p)
    if (*p != ' ' || o == s || o[-1] != ' ') *o++ = *p;
  *o = '\0';
  return s;
}

char *removeNonPrintable(char *r) {
  if (!r) return r;
  for (char *p = r; *p; ++p)
    if (byteOf(*p) < 32 || byteOf(*p) >= 128) *p = ' ';
  return r;
}

char *removeLeadingNumber(char *r) {
  if (!r) return r;
  for (char *p = r; isDigit(*p); ++p) *p = ' ';
  return trim(r);
}

void removeNonWildcardPunctuation(char *r) {
  if (!r) return;
  for (char *p = r; *p; ++p)
    if (!isLetterOrDigit(*p) && !std::strchr("*?^~$!", *p)) *p = ' ';
}

char *recode(char *s, char inc) {
  if (!s) return s;
  // The length is taken first: a shifted byte may become a NUL.
  const size_t len = std::strlen(s);
  for (size_t i = 0; i < len; ++i) s[i] = static_cast<char>(static_cast<unsigned char>(byteOf(s[i]) + byteOf(inc)));
  return s;
}

}  // namespace qev
