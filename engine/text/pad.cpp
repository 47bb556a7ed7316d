// Space-filling of a fixed field.
#include <cstring>

#include "helpers.h"

namespace qev {

char *pad(char *s, size_t sz) {
  if (!s) return s;
  // Only the field is looked at: a text that fills it has no terminator.
  const size_t len = strnlen(s, sz);
  std::memset(s + len, ' ', sz - len);
  return s;
}

}  // namespace qev
