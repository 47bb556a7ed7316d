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

namespace qev {

// Copies `text` left-aligned into a space-filled field of `width`, at most
// `width` characters and without terminator.
void putField(char *field, size_t width, const char *text);

// Copies n bytes; the short copies a field takes without a library call.
inline void copyBytes(char *dest, const char *src, size_t n) {
  if (n > 16) {
    std::memcpy(dest, src, n);
  } else if (n >= 8) {  // two copies of eight that overlap
    std::memcpy(dest, src, 8);
    std::memcpy(dest + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dest, src, 4);
    std::memcpy(dest + n - 4, src + n - 4, 4);
  } else if (n > 0) {
    dest[0] = src[0];
    dest[n - 1] = src[n - 1];
    if (n == 3) dest[1] = src[1];
  }
}
// `len` bytes of a text into a field of `width`: as many as fit.
inline void copyInto(char *field, size_t width, const char *text, size_t len) {
  copyBytes(field, text, len < width ? len : width);
}
template <size_t N>
void putField(char (&field)[N], const char *text) {
  putField(field, N, text);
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
//   bankNameFields: the names of a settlement or handling bank, in display
//                 capitals: the owning bank's when the code is its code,
//                 otherwise from the bank-code index.
void decodedField(char *field, size_t width, const char *stored, long storedWidth);
template <size_t N, size_t M>
void decodedField(char (&field)[N], const char (&stored)[M]) {
  decodedField(field, N, stored, static_cast<long>(M));
}
void displayField(char *field, size_t width, const char *stored, long storedWidth);
void paddedField(char *field, size_t width, long value, int digits);
void dateField(char *field, size_t width, long value);
//   phoneField:   a telephone number's text;
//   diallingCodeField: a dialling code's display form (STD), cut to the
//                 field.
void phoneField(char *field, size_t width, long value);
void diallingCodeField(char *field, size_t width, long value);
void bankNameFields(Presenting &p, long code, char *fullField, size_t fullWidth, char *shortField, size_t shortWidth);

// The first character of a crushed one-byte field.
char decodedChar(const char *stored);

// The test branch of the record key b->RecNo (testNumbers) presented over b.
void putTestBranch(BankRec *b);

// The name the test branches and test scheme records use for every bank.
constexpr char kTestBankName[] = "For Testing Purposes";

}  // namespace qev

#endif
