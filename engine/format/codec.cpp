#include "codec.h"

#include <cstring>

#include "reader.h"

namespace qev {

namespace {

// Four characters of crushed text from a 24-bit group: six bits each, from
// the lowest, each plus 32.
inline void emitGroup(uint32_t v, char *o) {
  o[0] = static_cast<char>((v & 63) + 32);
  o[1] = static_cast<char>(((v >> 6) & 63) + 32);
  o[2] = static_cast<char>(((v >> 12) & 63) + 32);
  o[3] = static_cast<char>(((v >> 18) & 63) + 32);
}

// The first n (at most 6) bytes at s as a number, the first byte lowest.
inline uint64_t lowFirst(const unsigned char *s, long n) {
  uint64_t v = 0;
  switch (n) {
    case 6: v |= static_cast<uint64_t>(s[5]) << 40; [[fallthrough]];
    case 5: v |= static_cast<uint64_t>(s[4]) << 32; [[fallthrough]];
    case 4: v |= static_cast<uint64_t>(s[3]) << 24; [[fallthrough]];
    case 3: v |= static_cast<uint64_t>(s[2]) << 16; [[fallthrough]];
    case 2: v |= static_cast<uint64_t>(s[1]) << 8; [[fallthrough]];
    case 1: v |= static_cast<uint64_t>(s[0]); [[fallthrough]];
    default: break;
  }
  return v;
}

inline void emitTwoGroups(const unsigned char *s, char *o) { uncrushWord(lowFirst(s, 6), o); }

inline uint64_t eightBytes(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
constexpr uint64_t kEightSpaces = 0x2020202020202020ull;  // the same in either byte order

}  // namespace

size_t uncrushText(const unsigned char *src, long len, char *dest) {
  if (len < 0) len = 0;
  if (len > 255) len = 255;
  // Trailing space bytes are padding: eight at a time, then one by one.
  while (len >= 8 && eightBytes(src + len - 8) == kEightSpaces) len -= 8;
  while (len > 0 && src[len - 1] == 0x20) --len;
  // Zero bytes at the end of what is left decode to spaces only, as the
  // zeros a partial group is completed with do: leaving them out changes
  // nothing but the spaces the trim removes.
  while (len >= 8 && eightBytes(src + len - 8) == 0) len -= 8;
  while (len > 0 && src[len - 1] == 0) --len;

  // Whole groups straight from the source; a last partial group as if the
  // missing bytes were zero.  (Zero bytes decode to spaces, so the extra
  // group of zeros a length that is a multiple of three would decode adds
  // only spaces, which the trim removes.)
  size_t whole = static_cast<size_t>(len) / 3;
  const size_t rest = static_cast<size_t>(len) % 3;
  char *o = dest;
  for (; whole >= 2; whole -= 2, src += 6, o += 8) emitTwoGroups(src, o);
  if (whole) {
    emitGroup(static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 | static_cast<uint32_t>(src[2]) << 16, o);
    src += 3;
    o += 4;
  }
  if (rest) {
    emitGroup(static_cast<uint32_t>(src[0]) | (rest > 1 ? static_cast<uint32_t>(src[1]) << 8 : 0u), o);
    o += 4;
  }
  // Leading and trailing spaces go.
  size_t end = static_cast<size_t>(o - dest), from = 0;
  while (end > 0 && dest[end - 1] == ' ') --end;
  while (from < end && dest[from] == ' ') ++from;
  if (from) std::memmove(dest, dest + from, end - from);
  dest[end - from] = '\0';
  return end - from;
}

void uncrush(const unsigned char *src, char *dest, long len) { uncrushText(src, len, dest); }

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

// The decimal digits of u, ending just before `end`; returns where they
// begin.
char *digitsBefore(unsigned long u, char *end) {
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  return end;
}

// Copies [from, end) to `out` with a NUL; returns the length.
size_t putText(const char *from, const char *end, char *out) {
  const size_t n = static_cast<size_t>(end - from);
  std::memcpy(out, from, n);
  out[n] = '\0';
  return n;
}

}  // namespace

size_t decimalText(long value, char *out) {
  char buf[kNumberTextSize];
  char *end = buf + sizeof buf;
  char *p = digitsBefore(magnitude(value), end);
  if (value < 0) *--p = '-';
  return putText(p, end, out);
}

void zeroPadded(long value, int digits, char *out) {
  if (digits < 0) digits = 0;
  if (digits > 12) digits = 12;
  if (value >= 0) {  // the last digits, zeros where the number has none
    unsigned long u = static_cast<unsigned long>(value);
    for (int i = digits; i-- > 0; u /= 10) out[i] = static_cast<char>('0' + u % 10);
    out[digits] = '\0';
    return;
  }
  // The decimal form (its sign too) after twelve zeros; the last `digits`
  // characters of that.
  char text[kNumberTextSize + 12];
  char *end = text + sizeof text;
  char *p = digitsBefore(magnitude(value), end);
  if (value < 0) *--p = '-';
  for (int i = 0; i < 12; ++i) *--p = '0';
  putText(end - digits, end, out);
}

void dateText(long value, char *out) {
  if (value == 0) {
    out[0] = '\0';
    return;
  }
  char d[kNumberTextSize];
  zeroPadded(value, 7, d);  // DDMMYYY
  // 1800 plus the last three characters read as digits: between 1467 and
  // 2799 whatever they are, so always four digits.
  const int year = 1800 + (d[4] - '0') * 100 + (d[5] - '0') * 10 + (d[6] - '0');
  out[0] = d[0];
  out[1] = d[1];
  out[2] = '/';
  out[3] = d[2];
  out[4] = d[3];
  out[5] = '/';
  out[6] = static_cast<char>('0' + year / 1000);
  out[7] = static_cast<char>('0' + year / 100 % 10);
  out[8] = static_cast<char>('0' + year / 10 % 10);
  out[9] = static_cast<char>('0' + year % 10);
  out[10] = '\0';
}

void phoneText(long value, char *out) {
  char buf[kNumberTextSize];
  char *end = buf + sizeof buf;
  const char *p = digitsBefore(magnitude(value), end);
  if (value < 0) ++p;  // without the first digit
  putText(p, end, out);
}

void diallingCodeText(long value, char *out) {
  char buf[kNumberTextSize];
  char *end = buf + sizeof buf;
  char *p = digitsBefore(magnitude(value), end);
  if (value >= 0) *--p = '0';
  putText(p, end, out);
}

}  // namespace qev
