// The stored branch record, its extension entry, crushed text and the
// encodings of the numeric fields.
#ifndef QEV_FORMAT_CODEC_H
#define QEV_FORMAT_CODEC_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format.h"
#include "qevbank.h"
#include "records.h"

namespace qev {

// Largest text bitUncrush produces from a field of 255 bytes, with its NUL.
constexpr size_t kUncrushMax = QEV_UNCRUSH_MAX_SIZE;

// Decodes `len` crushed bytes at `src` into `dest` (see bitUncrush).
void uncrush(const unsigned char *src, char *dest, long len);
// The same, returning the length of the text; `dest` holds
// (len / 3 + 1) * 4 + 1 characters.
size_t uncrushText(const unsigned char *src, long len, char *dest);
// Eight characters of crushed text from two groups (48 bits, the first
// stored byte lowest) at once: the six-bit values spread into the bytes of
// one word, 32 added to each.
inline void uncrushWord(uint64_t v, char out[8]) {
  uint64_t x = (v & 0xFFFFFFull) | (v & 0xFFFFFF000000ull) << 8;
  x = (x & 0x00000FFF00000FFFull) | (x & 0x00FFF00000FFF000ull) << 4;
  x = (x & 0x003F003F003F003Full) | (x & 0x0FC00FC00FC00FC0ull) << 2;
  x += 0x2020202020202020ull;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(out, &x, 8);
#else
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(x >> (8 * i));
#endif
}

// The eight characters a field of M bytes (at most six) decodes to before
// its spaces are trimmed (a text shorter than eight characters is followed
// by spaces): the decoded text is them without their leading and trailing
// spaces.
template <size_t M>
inline void uncrushShort(const unsigned char *src, char out[8]) {
  static_assert(M >= 1 && M <= 6, "two groups at most");
  uint64_t v = 0;
  for (size_t i = 0; i < M; ++i) v |= static_cast<uint64_t>(src[i]) << (8 * i);
  // Trailing space bytes are padding: they decode as if they were not there.
  size_t n = M;
  while (n > 0 && src[n - 1] == 0x20) --n;
  if (n < M) v &= (uint64_t{1} << (8 * n)) - 1;
  uncrushWord(v, out);
}

// The first character of the text a one-byte field decodes to ('\0' for an
// empty text): the byte's low six bits plus 32, then its top two bits plus
// 32, then spaces, trimmed (a lone space byte is padding).
inline char uncrushFirst(unsigned char b) {
  if (b == 0x20) return '\0';
  if ((b & 63) != 0) return static_cast<char>((b & 63) + 32);
  return (b >> 6) != 0 ? static_cast<char>((b >> 6) + 32) : '\0';
}

// Reads a stored record (kRecordSize bytes) / an extension entry
// (kExtensionSize bytes) field by field, as the field tables of format.h lay
// them out.
void decodeCrushRec(const uint8_t *stored, CrushRec *rec);
void decodeCrushRec2(const uint8_t *stored, CrushRec2 *rec);
// Writes a record back into its stored form (kRecordSize bytes).
void encodeCrushRec(const CrushRec &rec, uint8_t *stored);
// An extension entry that says nothing: numbers 0, characters spaces, so
// every field it feeds presents blank.
void blankCrushRec2(CrushRec2 *rec);

// Number encodings, each writing a NUL-terminated text into `out`:
//   zeroPadded: the last `digits` characters (at most 12) of the decimal form
//               with zeros put in front (sort codes 6, bank codes 4 or 3,
//               small numbers 2): 81122 gives 081122, 1234567 gives 234567.
//   dateText:   a date number D*100000 + M*1000 + (Y-1800) as DD/MM/YYYY,
//               from its last seven digits DDMMYYY; 0 gives the empty text.
//   phoneText:  v >= 0 the decimal number; v < 0 the digits of -v without
//               their first digit.
//   diallingCodeText: v >= 0 "0" and the digits of v; v < 0 the digits of -v.
//   decimalText: the decimal form, a minus sign in front when negative
//               (printf's "%ld"); returns the length.
// `out` must hold 24 characters.
constexpr size_t kNumberTextSize = QEV_STD_TEXT_SIZE;
void zeroPadded(long value, int digits, char *out);
void dateText(long value, char *out);
void phoneText(long value, char *out);
void diallingCodeText(long value, char *out);
size_t decimalText(long value, char *out);

}  // namespace qev

#endif
