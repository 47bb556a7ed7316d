// Input as people paste it: the white space around a text is not part of
// it, and a sort code may be written in pairs.
#include "qevbank_vocabulary.h"

namespace {

bool isInputSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

QEV_API int qev_sort_code_digits(const char *text, size_t length, char six[7]) {
  const size_t n = qev_trim_input(&text, length);
  char digits[6];
  if (n == 6) {
    for (size_t i = 0; i < 6; ++i) digits[i] = text[i];
  } else if (n == 8 && text[2] == text[5] && (text[2] == '-' || text[2] == ' ')) {
    const size_t from[6] = {0, 1, 3, 4, 6, 7};
    for (size_t i = 0; i < 6; ++i) digits[i] = text[from[i]];
  } else {
    return 0;
  }
  for (const char c : digits)
    if (!isDigit(c)) return 0;
  if (six) {
    for (size_t i = 0; i < 6; ++i) six[i] = digits[i];
    six[6] = '\0';
  }
  return 1;
}

}  // extern "C"
