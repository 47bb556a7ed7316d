// Display capitalisation of names and addresses held in capitals.
#include <cstring>

#include "chars.h"
#include "primitives.h"

namespace qev {

namespace {

bool startsWith(const char *s, const char *prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Overwrites the first occurrence of `from` with `to` (same length); true if
// there was one.
bool replaceFirst(char *buf, const char *from, const char *to) {
  char *p = std::strstr(buf, from);
  if (!p) return false;
  std::memcpy(p, to, std::strlen(to));
  return true;
}

// The spaced or bracketed form of a two-letter abbreviation: " Uk " becomes
// " UK ", and only when there is none, "(Uk)" becomes "(UK)".
void fixAbbreviation(char *buf, const char *word, const char *upper) {
  if (!std::strstr(buf, word)) return;
  char spacedFrom[5] = {' ', word[0], word[1], ' ', '\0'};
  char spacedTo[5] = {' ', upper[0], upper[1], ' ', '\0'};
  if (replaceFirst(buf, spacedFrom, spacedTo)) return;
  char bracketFrom[5] = {'(', word[0], word[1], ')', '\0'};
  char bracketTo[5] = {'(', upper[0], upper[1], ')', '\0'};
  replaceFirst(buf, bracketFrom, bracketTo);
}

// Whether the text at a space is one of the small words kept lower case
// inside a name.
bool atSmallWord(const char *p) {
  return (p[1] == 'O' && p[2] == 'F' && p[3] == ' ') ||
         (p[1] == 'A' && p[2] == 'N' && p[3] == 'D' && p[4] == ' ') ||
         (p[1] == 'T' && p[2] == 'H' && p[3] == 'E' && p[4] == ' ');
}

constexpr unsigned letterBit(char c) { return 1u << (c - 'A'); }

// `capitals` holds a bit for each capital letter in the buffer, and
// `spaced` one for each capital that follows a space: every fix-up text
// holds a capital, and those that begin with a space a capital after it, so
// one whose capital is absent cannot match.  (No fix-up changes a letter
// that follows a space, so `spaced` stays true as they run.)
void applyFixUps(char *buf, unsigned capitals, unsigned spaced) {
  auto has = [capitals](char c) { return (capitals & letterBit(c)) != 0; };
  auto hasSpaced = [spaced](char c) { return (spaced & letterBit(c)) != 0; };
  if (has('P') && startsWith(buf, "Po Box")) buf[1] = 'O';
  if (has('D') && startsWith(buf, "Diy ")) std::memcpy(buf, "DIY", 3);
  if (has('T') && startsWith(buf, "Tsb ")) std::memcpy(buf, "TSB", 3);
  if (has('U')) fixAbbreviation(buf, "Uk", "UK");
  if (has('G')) fixAbbreviation(buf, "Gb", "GB");
  static const char *const kRoman[][2] = {
      {" Plc", " PLC"},   {" Viii", " VIII"}, {" Vii", " VII"},   {" Iii", " III"},
      {" Vi ", " VI "},   {" Iv ", " IV "},   {" Ix ", " IX "},   {" Xi ", " XI "},
      {" Xii ", " XII "}, {" Iii", " III"},   // the second " Iii" fixes a second occurrence
  };
  for (const auto &fix : kRoman)
    if (hasSpaced(fix[0][1])) replaceFirst(buf, fix[0], fix[1]);
  if (hasSpaced('I'))
    if (char *p = std::strstr(buf, " Ii")) p[2] = 'I';
  if (has('T') && std::strstr(buf, "Tv")) {
    if (char *p = std::strstr(buf, " Tv"))
      p[2] = 'V';
    else if (char *q = std::strstr(buf, "Tv "))
      q[1] = 'V';
  }
}

}  // namespace

void capitaliseBuffer(char *buf, long size) {
  // The last hyphen (found at the first): only the word after it gets its
  // capital.
  const char *lastHyphen = nullptr;
  unsigned capitals = 0, spaced = 0;
  bool findFirst = true;
  for (long i = 0; i < size && buf[i]; ++i) {
    const char c = buf[i];
    if (isLetter(c)) {
      if (findFirst) {
        buf[i] = toUpperChar(c);
        findFirst = false;
      } else if (!(i >= 2 && buf[i - 2] == 'M' && buf[i - 1] == 'c')) {
        buf[i] = toLowerChar(c);
      }
      if (isUpperLetter(buf[i])) {
        capitals |= letterBit(buf[i]);
        if (i > 0 && buf[i - 1] == ' ') spaced |= letterBit(buf[i]);
      }
    } else if (isDigit(c)) {
      findFirst = false;
    } else if (c == '\'') {
      findFirst = !(buf[i + 1] == 's' || buf[i + 1] == 'S');
    } else if (c == '(' || c == '/' || c == '.' || c == ',') {
      findFirst = true;
    } else if (c == '-') {
      if (!lastHyphen) lastHyphen = std::strrchr(buf + i, '-');
      findFirst = buf + i == lastHyphen;
    } else if (c == ' ') {
      if (i < size - 5 && atSmallWord(buf + i))
        findFirst = (i == 0 || isDigit(buf[i - 1]));
      else
        findFirst = true;
    }
  }
  applyFixUps(buf, capitals, spaced);
}

char *capitalise(char *s, long size) {
  if (!s) return s;
  if (size < 0) size = 0;
  if (size > kTextBuffer - 1) size = kTextBuffer - 1;
  const size_t window = static_cast<size_t>(size);
  char buf[kTextBuffer];
  const size_t len = strnlen(s, window);
  std::memcpy(buf, s, len);
  std::memset(buf + len, 0, window + 1 - len);  // NUL-padded up to the window
  capitaliseBuffer(buf, size);
  // Back over the window, NUL-padded; no terminator when the text fills it.
  const size_t out = strnlen(buf, window);
  std::memcpy(s, buf, out);
  std::memset(s + out, 0, window - out);
  return s;
}

}  // namespace qev
