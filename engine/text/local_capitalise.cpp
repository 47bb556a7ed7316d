// Display capitalisation of bank and branch names, with the brand-style
// capitals that the general rules do not know.
#include <cstring>

#include "address.h"
#include "chars.h"
#include "primitives.h"

namespace qev {

namespace {

// The first place `word` stands in `text` as a word of its own: neither
// preceded nor followed by a letter or digit ("Iom" in "Bank of Iom", never
// in "Iomega").
char *findWord(char *text, const char *word) {
  const size_t n = std::strlen(word);
  for (char *p = std::strstr(text, word); p; p = std::strstr(p + 1, word))
    if ((p == text || !isLetterOrDigit(p[-1])) && !isLetterOrDigit(p[n])) return p;
  return nullptr;
}

}  // namespace

void localCapitalise(char *str, long len) {
  if (!str) return;
  capitalise(str, len);
  // The same window as the capitalisation: a field that fills it has no
  // terminator, so the search must not run past it.
  if (len < 0) len = 0;
  if (len > kTextBuffer - 1) len = kTextBuffer - 1;
  const size_t window = static_cast<size_t>(len);
  char buf[kTextBuffer];
  std::memcpy(buf, str, window);
  buf[window] = '\0';

  static const char *const kBrands[][2] = {
      {"Iom", "IOM"}, {"Tsb", "TSB"}, {"Hsbc", "HSBC"}, {"Rbsi", "RBSI"}, {"Aib", "AIB"},
  };
  for (const auto &brand : kBrands) {
    if (char *p = findWord(buf, brand[0])) {
      const size_t n = std::strlen(brand[1]);
      std::memcpy(p, brand[1], n);
      std::memcpy(str + (p - buf), brand[1], n);
    }
  }
  if (window >= 3 && std::memcmp(str + window - 3, "Cpu", 3) == 0) std::memcpy(str + window - 3, "CPU", 3);
}

}  // namespace qev
