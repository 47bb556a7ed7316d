// Presenting the current record as fixed-width, space-filled fields, and
// the steps the five records share.
#ifndef QEV_PRESENT_PRESENTATION_H
#define QEV_PRESENT_PRESENTATION_H

#include <cstddef>
#include <cstring>

#include "../format/codec.h"
#include "qevbank.h"
#include "qevbank_session.h"
#include "../core/engine_state.h"
#include "carried_texts.h"
#include "copy_bytes.h"

namespace qev {

// Copies `text` left-aligned into a space-filled field of `width`, at most
// `width` characters and without terminator.
void putField(char *field, size_t width, const char *text);
template <size_t N>
void putField(char (&field)[N], const char *text) {
  putField(field, N, text);
}

// `len` bytes of a text into a field of `width`: as many as fit.
inline void copyInto(char *field, size_t width, const char *text, size_t len) {
  copyBytes(field, text, len < width ? len : width);
}

// The digits a number field is presented with (the field table's width).
constexpr int shownDigits(BranchField f) { return fieldInfo(f).shown; }
constexpr int shownDigits(ExtensionField f) { return fieldInfo(f).shown; }

// The display form of a stored dialling code (see STD); `out` holds 24.
void diallingCode(long lSTD, char *out);

// Looks a bank code up in the bank-code index of the current data set: 1
// with both names (decoded, not capitalised), 0 with both names empty.
// Each name buffer holds kUncrushMax characters.
long getBankName(long bankCode, char *fullBankName, char *abbrBankName, tlsType *S);

// Whether the current data set of S has an extension area.
bool hasExtensionArea(const tlsType *S);

// What presenting the current record of S works from: the state, the row
// of texts the index carries for the record (when it does), and what one
// record's presentation has worked out already, so that the owning bank's
// names are made once however many fields show them.
struct Presenting {
  explicit Presenting(tlsType *state, const TextSection *t = nullptr) : S(state), texts(t), carried(t, state) {}
  tlsType *S;
  const TextSection *texts;
  CarriedRow carried;
  // The owning bank's names in display capitals, once made.
  bool ownerNamesMade = false;
  char ownerFull[kUncrushMax], ownerShort[kUncrushMax];
  size_t ownerFullLen = 0, ownerShortLen = 0;
};

// The current record presented (each takes a buffer that is not null).
// The record key in RecNo is the record number in the data set of S.
// `texts` is what the index of the state's data set carries (null: none).
long getBankRecord(tlsType *S, BankRec *b, const TextSection *texts = nullptr);
long getBACSRecord(tlsType *S, BACSRec *r, const TextSection *texts = nullptr);
long getCHAPSRecord(tlsType *S, CHAPSRec *r, const TextSection *texts = nullptr);
long getCCCCRecord(tlsType *S, CCCCRec *r, const TextSection *texts = nullptr);
long getFPSRecord(tlsType *S, FPSRec *r, const TextSection *texts = nullptr);
// All five at once, the row found once.
void presentBranch(tlsType *S, qev_branch_records *out, const TextSection *texts = nullptr);

long presentBank(Presenting &p, BankRec *b);
long presentBACS(Presenting &p, BACSRec *r);
long presentCHAPS(Presenting &p, CHAPSRec *r);
long presentCCCC(Presenting &p, CCCCRec *r);
long presentFPS(Presenting &p, FPSRec *r);

// Field-filling steps (the field is space-filled already):
//   decodedField: a crushed field decoded;
//   displayField: decoded and put in display capitals;
//   paddedField:  a number zero-padded to `digits`;
//   dateField:    a date number as DD/MM/YYYY (a zero date leaves spaces);
//   phoneField:   a telephone number's text;
//   diallingCodeField: a dialling code's display form (STD), cut to the
//                 field;
//   bankNameFields: the names of a settlement or handling bank, in display
//                 capitals: the owning bank's when the code is its code,
//                 otherwise from the bank-code index.
// The short fields' common cases are inline, the rest out of line.
void decodedField(char *field, size_t width, const char *stored, long storedWidth);
void displayField(char *field, size_t width, const char *stored, long storedWidth);
void paddedFieldSlow(char *field, size_t width, long value, int digits);
void dateFieldSlow(char *field, size_t width, long value);
void phoneField(char *field, size_t width, long value);
void diallingCodeField(char *field, size_t width, long value);
void bankNameFields(Presenting &p, long code, char *fullField, size_t fullWidth, char *shortField, size_t shortWidth);

// The first character of a crushed one-byte field.
inline char decodedChar(const char *stored) { return uncrushFirst(static_cast<unsigned char>(stored[0])); }

template <size_t N, size_t M>
inline void decodedField(char (&field)[N], const char (&stored)[M]) {
  if constexpr (M == 1 && N == 1) {  // a one-character field shows the text's first character
    if (const char c = decodedChar(stored)) field[0] = c;
  } else if constexpr (M <= 6) {
    // The text followed by spaces: as the field holds it, unless it begins
    // with spaces, which the text leaves out.
    char raw[8];
    uncrushShort<M>(reinterpret_cast<const unsigned char *>(stored), raw);
    if (raw[0] != ' ')
      std::memcpy(field, raw, N < 8 ? N : 8);
    else if (std::memcmp(raw, "        ", 8) != 0)  // all spaces: the empty text
      decodedField(field, N, stored, static_cast<long>(M));
  } else {
    decodedField(field, N, stored, static_cast<long>(M));
  }
}

// Two decimal digits each, "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last n digits of u, zeros in front, into p.
inline void lastDigits(unsigned long u, int n, char *p) {
  for (; n >= 2; n -= 2, u /= 100) std::memcpy(p + n - 2, kDigitPairs + 2 * (u % 100), 2);
  if (n) p[0] = static_cast<char>('0' + u % 10);
}

inline void paddedField(char *field, size_t width, long value, int digits) {
  if (value >= 0 && digits >= 0 && static_cast<size_t>(digits) <= width && digits <= 12)
    lastDigits(static_cast<unsigned long>(value), digits, field);
  else
    paddedFieldSlow(field, width, value, digits);
}

inline void dateField(char *field, size_t width, long value) {
  if (value == 0) return;
  if (value > 0 && width >= 10) {
    // The last seven digits DDMMYYY, the year counted from 1800.
    const unsigned long v = static_cast<unsigned long>(value) % 10000000;
    lastDigits(v / 100000, 2, field);
    field[2] = '/';
    lastDigits(v / 1000, 2, field + 3);
    field[5] = '/';
    lastDigits(1800 + v % 1000, 4, field + 6);
  } else {
    dateFieldSlow(field, width, value);
  }
}

// The test branch of the record key b->RecNo (testNumbers) presented over b.
void putTestBranch(BankRec *b);

// The name the test branches and test scheme records use for every bank.
constexpr char kTestBankName[] = "For Testing Purposes";

}  // namespace qev

#endif
