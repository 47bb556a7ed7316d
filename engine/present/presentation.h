// Shared steps of presenting the current record as fixed-width, space-filled
// fields.
#ifndef QEV_PRESENT_PRESENTATION_H
#define QEV_PRESENT_PRESENTATION_H

#include <cstddef>

#include "../format/codec.h"
#include "qevbank.h"
#include "../core/engine_state.h"

namespace qev {

// Copies `text` left-aligned into a space-filled field of `width`, at most
// `width` characters and without terminator.
void putField(char *field, size_t width, const char *text);
template <size_t N>
void putField(char (&field)[N], const char *text) {
  putField(field, N, text);
}

// A crushed field decoded (plain), or decoded and put in display capitals.
void decodedField(char *field, size_t width, const char *stored, long storedWidth);
void displayField(char *field, size_t width, const char *stored, long storedWidth);
template <size_t N, size_t M>
void decodedField(char (&field)[N], const char (&stored)[M]) {
  decodedField(field, N, stored, static_cast<long>(M));
}
template <size_t N, size_t M>
void displayField(char (&field)[N], const char (&stored)[M]) {
  displayField(field, N, stored, static_cast<long>(M));
}

// The digits a number field is presented with (the field table's width).
constexpr int shownDigits(BranchField f) { return fieldInfo(f).shown; }
constexpr int shownDigits(ExtensionField f) { return fieldInfo(f).shown; }

// A number zero-padded to `digits` into a field; a date number as DD/MM/YYYY
// (a zero date leaves the field as it is).
void paddedField(char *field, size_t width, long value, int digits);
void dateField(char *field, size_t width, long value);

// The display form of a stored dialling code (see STD); `out` holds 24.
void diallingCode(long lSTD, char *out);

// The first character of a crushed one-byte field.
char decodedChar(const char *stored);

// The names of a settlement or handling bank, in display capitals: from the
// current record when the code is its owning bank's, otherwise from the
// bank-code index.
void bankNameFields(long code, tlsType *S, char *fullField, size_t fullWidth, char *shortField, size_t shortWidth);

// Looks a bank code up in the bank-code index of the current data set: 1
// with both names (decoded, not capitalised), 0 with both names empty.
// Each name buffer holds kUncrushMax characters.
long getBankName(long bankCode, char *fullBankName, char *abbrBankName, tlsType *S);

// Whether the current data set of S has an extension area.
bool hasExtensionArea(const tlsType *S);

// The current record of S presented (each takes a buffer that is not null).
// The record key in RecNo is the record number in the data set of S.
long getBankRecord(tlsType *S, BankRec *b);
long getBACSRecord(tlsType *S, BACSRec *r);
long getCHAPSRecord(tlsType *S, CHAPSRec *r);
long getCCCCRecord(tlsType *S, CCCCRec *r);
long getFPSRecord(tlsType *S, FPSRec *r);

// The test branch of the record key b->RecNo (testNumbers) presented over b.
void putTestBranch(BankRec *b);

// The name the test branches and test scheme records use for every bank.
constexpr char kTestBankName[] = "For Testing Purposes";

}  // namespace qev

#endif
