// Input as people paste it: the white space around a text is not part of it.
#include "qevbank_vocabulary.h"

namespace {

bool isInputSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" {

QEV_API size_t qev_trim_input(const char **text, size_t length) {
  if (!text || !*text) return 0;
  const char *p = *text;
  while (length > 0 && isInputSpace(*p)) {
    ++p;
    --length;
  }
  while (length > 0 && isInputSpace(p[length - 1])) --length;
  *text = p;
  return length;
}

}  // extern "C"
