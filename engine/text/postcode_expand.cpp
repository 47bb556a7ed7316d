// Expanded fixed-width forms of outward codes and postcodes, their
// contraction, and sector codes.
#include <cstring>

#include "chars.h"
#include "postcode.h"
#include "primitives.h"

namespace qev {

namespace {

// The size must be at least 1, since size - 1 would wrap at 0. The source needs no terminator
// within its first size - 1 bytes.
void copyBounded(char *dest, const char *src, size_t size) {
  const size_t n = strnlen(src, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

void eraseAt(char *s, size_t at) { std::memmove(s + at, s + at + 1, std::strlen(s + at + 1) + 1); }

// The text grows by one byte, terminator included, so the caller's buffer must have that byte
// spare.
void insertAt(char *s, size_t at, char c) {
  std::memmove(s + at + 1, s + at, std::strlen(s + at) + 1);
  s[at] = c;
}

}  // namespace

// Works in a copy and writes back at most 5 characters and a terminator. A text of fewer than two
// characters is only trimmed, not padded.
char *expandOutcode(char *s) {
  if (!s) return s;
  // Room for the text, an inserted 0 and the terminator.
  char buf[kTextBuffer + 1];
  copyBounded(buf, s, kTextBuffer);
  trim(buf);
  size_t len = std::strlen(buf);
  if (len >= 2) {
    if (isDigit(buf[1])) {
      // A one-letter area: "N1" becomes "N 1", "M12" becomes "M 12".
      const char spaced[5] = {buf[0], ' ', buf[1], buf[2], '\0'};
      std::memcpy(buf, spaced, sizeof spaced);
      len = std::strlen(buf);
    }
    // Single-digit districts get a leading 0: "N 1" becomes "N 01" and "EC1A" becomes "EC01A",
    // while "M 12" already has two digits and stays.
    if ((len == 3 || isLetter(buf[len - 1])) && isDigit(buf[2])) {
      insertAt(buf, 2, '0');
      ++len;
    }
    while (len < 5) buf[len++] = ' ';
    if (len > 5) len = 5;
    buf[len] = '\0';
  }
  std::memcpy(s, buf, std::strlen(buf) + 1);
  return s;
}

void expandPostcode(const char *s, expandedPostcode *p) {
  if (!p) return;
  // The fields are blanked before anything is parsed, so each early return below still leaves a
  // readable fixed-width record.
  std::memset(p->Area, ' ', sizeof p->Area);
  std::memset(p->District, ' ', sizeof p->District);
  std::memset(p->Sector, ' ', sizeof p->Sector);
  std::memset(p->UnitPostcode, ' ', sizeof p->UnitPostcode);
  p->null = '\0';
  if (!s) return;
  char buf[kPostcodeMax + 1];
  copyBounded(buf, s, sizeof buf);
  trim(buf);
  const size_t len = std::strlen(buf);
  if (len < 3) return;

  // The last three characters are taken as the inward code, so "N11AA" and "N1 1AA" both expand to
  // "N 01 1AA".
  p->Sector[0] = buf[len - 3];
  std::memcpy(p->UnitPostcode, buf + len - 2, 2);
  buf[len - 3] = '\0';
  rtrim(buf);

  // An outward code of one character or none fills the area only.
  if (!buf[0]) return;
  p->Area[0] = buf[0];
  if (!buf[1]) return;
  const char *district;
  if (isDigit(buf[1])) {
    district = buf + 1;
  } else {
    p->Area[1] = buf[1];
    district = buf + 2;
  }
  if (!district[0]) return;
  if (isDigit(district[1])) {
    p->District[0] = district[0];
    p->District[1] = district[1];
  } else {
    p->District[0] = '0';
    p->District[1] = district[0];
    if (district[1]) p->District[2] = district[1];
  }
}

// The destination must not be the source buffer, because it is emptied before the source is read.
void contractPostcode(char *dest, const char *source) {
  if (!dest) return;
  dest[0] = '\0';
  if (!source) return;
  char buf[kPostcodeMax + 2];  // room for an inserted space
  copyBounded(buf, source, kPostcodeMax + 1);
  rtrim(buf);
  if (std::strlen(buf) < 7) return;

  if (buf[2] == '0' && isDigit(buf[3])) buf[2] = ' ';
  // Position 2 goes before position 1, as the first erasure would shift the later one. "N 01 1AA"
  // becomes "N  1 1AA", then "N 1 1AA", then "N1 1AA".
  if (buf[2] == ' ') eraseAt(buf, 2);
  if (buf[1] == ' ') eraseAt(buf, 1);
  const size_t len = std::strlen(buf);
  if (buf[len - 4] != ' ') insertAt(buf, len - 3, ' ');

  const size_t n = strnlen(buf, kPostcodeMax);
  std::memcpy(dest, buf, n);
  std::memset(dest + n, 0, kPostcodeMax - n);
}

void getSectorCode(char *sector, const char *outcode, const char *incode) {
  if (!sector) return;
  char buf[kTextBuffer + 1];
  copyBounded(buf, outcode ? outcode : "", kTextBuffer);
  expandOutcode(buf);
  size_t len = std::strlen(buf);
  // The sector digit follows the padded outward code: "N1" and "1AA" give "N 01 1". The extra byte
  // of buf leaves room for it.
  if (incode && incode[0]) buf[len++] = incode[0];
  buf[len] = '\0';
  copyBounded(sector, buf, kSectorSize);
}

}  // namespace qev
