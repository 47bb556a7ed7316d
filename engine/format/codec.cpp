#include "codec.h"

#include <cstdio>
#include <cstring>

#include "../text/primitives.h"
#include "reader.h"

namespace qev {

void uncrush(const unsigned char *src, char *dest, long len) {
  if (len < 0) len = 0;
  if (len > 255) len = 255;
  while (len > 0 && src[len - 1] == 0x20) --len;  // trailing space bytes are padding

  unsigned char work[255 + 3];
  std::memcpy(work, src, static_cast<size_t>(len));
  work[len] = work[len + 1] = work[len + 2] = 0;

  // Always one group past the last whole one: a length that is a multiple of
  // three decodes one extra group of zero bytes, which becomes spaces.
  const long groups = len / 3 + 1;
  char *o = dest;
  for (long g = 0; g < groups; ++g) {
    const unsigned b0 = work[3 * g], b1 = work[3 * g + 1], b2 = work[3 * g + 2];
    *o++ = static_cast<char>((b0 & 63) + 32);
    *o++ = static_cast<char>((b0 >> 6) + 4 * (b1 & 15) + 32);
    *o++ = static_cast<char>((b1 >> 4) + 16 * (b2 & 3) + 32);
    *o++ = static_cast<char>((b2 >> 2) + 32);
  }
  *o = '\0';
  trim(dest);
}

namespace {

// One stored field into its CrushRec / CrushRec2 member: a long, raw or
// crushed characters, or a raw byte.
inline void getField(const uint8_t *p, long &v) { v = le32(p); }
template <size_t N>
void getField(const uint8_t *p, char (&dest)[N]) {
  std::memcpy(dest, p, N);
}
inline void getField(const uint8_t *p, char &c) { c = static_cast<char>(*p); }

inline void putField(uint8_t *p, long v) { putLe32(p, static_cast<int32_t>(v)); }
template <size_t N>
void putField(uint8_t *p, const char (&src)[N]) {
  std::memcpy(p, src, N);
}
inline void putField(uint8_t *p, char c) { *p = static_cast<uint8_t>(c); }

}  // namespace

void decodeCrushRec(const uint8_t *stored, CrushRec *r) {
#define QEV_DECODE(name, kind, width, shown) getField(stored + offsetOf(BranchField::name), r->name);
  QEV_BRANCH_FIELDS(QEV_DECODE)
#undef QEV_DECODE
}

void decodeCrushRec2(const uint8_t *stored, CrushRec2 *r) {
#define QEV_DECODE(name, kind, width, shown) getField(stored + offsetOf(ExtensionField::name), r->name);
  QEV_EXTENSION_FIELDS(QEV_DECODE)
#undef QEV_DECODE
}

void encodeCrushRec(const CrushRec &r, uint8_t *stored) {
  std::memset(stored, 0, kRecordSize);
#define QEV_ENCODE(name, kind, width, shown) putField(stored + offsetOf(BranchField::name), r.name);
  QEV_BRANCH_FIELDS(QEV_ENCODE)
#undef QEV_ENCODE
}

void blankCrushRec2(CrushRec2 *r) {
  std::memset(r, 0, sizeof *r);
  r->ccccGBNIIndicator[0] = ' ';
  r->FPSStatus[0] = ' ';
  r->FPSRedirectedFromFlag[0] = ' ';
  r->FPSAccountNumberedFlag[0] = ' ';
  r->FPSAgencyType[0] = ' ';
}

namespace {

// The magnitude of a long as unsigned, safe for the most negative value.
unsigned long magnitude(long v) {
  return v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
}

}  // namespace

void zeroPadded(long value, int digits, char *out) {
  if (digits < 0) digits = 0;
  if (digits > 12) digits = 12;
  char text[kNumberTextSize + 12];
  std::snprintf(text, sizeof text, "000000000000%ld", value);
  const size_t len = std::strlen(text);
  std::memcpy(out, text + len - static_cast<size_t>(digits), static_cast<size_t>(digits) + 1);
}

void dateText(long value, char *out) {
  if (value == 0) {
    out[0] = '\0';
    return;
  }
  char d[kNumberTextSize];
  zeroPadded(value, 7, d);  // DDMMYYY
  const int years = (d[4] - '0') * 100 + (d[5] - '0') * 10 + (d[6] - '0');
  std::snprintf(out, kNumberTextSize, "%.2s/%.2s/%04d", d, d + 2, 1800 + years);
}

void phoneText(long value, char *out) {
  if (value >= 0) {
    std::snprintf(out, kNumberTextSize, "%ld", value);
    return;
  }
  char digits[kNumberTextSize];
  std::snprintf(digits, sizeof digits, "%lu", magnitude(value));
  std::memmove(out, digits + 1, std::strlen(digits));  // drop the first digit
}

void diallingCodeText(long value, char *out) {
  if (value >= 0)
    std::snprintf(out, kNumberTextSize, "0%ld", value);
  else
    std::snprintf(out, kNumberTextSize, "%lu", magnitude(value));
}

}  // namespace qev
