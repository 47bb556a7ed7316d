// Street lines: cleaned, with abbreviated street types and compass words
// written out in full.
#include <cstring>

#include "address.h"
#include "primitives.h"

namespace qev {

const StreetType streetTypes[kStreetTypes] = {
    {"ST", "STREET"},       {"LA", "LANE"},      {"AVE", "AVENUE"},  {"AV", "AVENUE"},
    {"N", "NORTH"},         {"S", "SOUTH"},      {"E", "EAST"},      {"W", "WEST"},
    {"RD", "ROAD"},         {"ARC", "ARCADE"},   {"CRES", "CRESCENT"}, {"CR", "CRESCENT"},
    {"LN", "LANE"},         {"EST", "ESTATE"},   {"SQ", "SQUARE"},   {"GR", "GROVE"},
    {"GRO", "GROVE"},       {"TER", "TERRACE"},  {"TR", "TERRACE"},  {"TERR", "TERRACE"},
    {"TCE", "TERRACE"},     {"PL", "PLACE"},     {"CL", "CLOSE"},    {"CLO", "CLOSE"},
    {"PK", "PARK"},         {"CT", "COURT"},     {"GDNS", "GARDENS"}, {"DR", "DRIVE"},
    {"DV", "DRIVE"},        {"PDE", "PARADE"},   {"INDUST", "INDUSTRIAL"}, {"VDCT", "VIADUCT"},
};

namespace {

// Appends `text` to the NUL-terminated `out` of capacity `cap`, cutting what
// does not fit.
void append(char *out, size_t cap, const char *text) {
  size_t len = std::strlen(out);
  const size_t room = cap - 1 - len;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(out + len, text, n);
  out[len + n] = '\0';
}

}  // namespace

char *cleanupStreet(char *s, int sz) {
  if (!s) return s;
  if (sz < 0) sz = 0;
  if (sz > kStreetField) sz = kStreetField;
  const size_t field = static_cast<size_t>(sz);

  char work[kTextBuffer];
  const size_t len = strnlen(s, field);
  std::memcpy(work, s, len);
  work[len] = '\0';
  rtrim(work);
  cleanup(work);

  if (std::strncmp(work, "ST.", 3) == 0) {
    work[2] = ' ';
  } else if (std::strncmp(work, "SAINT ", 6) == 0) {
    std::memcpy(work, "   ST ", 6);
    trim(work);
  }

  // The output may grow past the field as words are written out; anything
  // beyond the working buffer would be cut off by the field anyway.
  char out[kTextBuffer] = "";
  char word[kTextBuffer];
  while (work[0]) {
    getFirstWord(word, work, work);
    const bool firstWord = out[0] == '\0';
    const bool lastWord = work[0] == '\0';
    for (int row = firstWord ? kFirstWordRowsEnd : 0; row < kStreetTypes; ++row) {
      if (std::strcmp(word, streetTypes[row].abbreviation) != 0) continue;
      const bool compass = row >= kCompassRowsBegin && row < kCompassRowsEnd;
      if (!compass || lastWord) std::strcpy(word, streetTypes[row].full);
    }
    append(out, sizeof out, word);
    append(out, sizeof out, " ");
  }
  rtrim(out);

  // Back over the field, NUL-padded; no terminator when the text fills it.
  const size_t n = strnlen(out, field);
  std::memcpy(s, out, n);
  std::memset(s + n, 0, field - n);
  return s;
}

}  // namespace qev
