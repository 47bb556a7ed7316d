#include "../core/engine_state.h"
#include "presentation.h"

#include <cstdio>
#include <cstring>

#include "../text/primitives.h"
#include "../format/reader.h"

namespace qev {

void putField(char *field, size_t width, const char *text) {
  const size_t n = strnlen(text, width);
  std::memcpy(field, text, n);
}

void decodedField(char *field, size_t width, const char *stored, long storedWidth) {
  char text[kUncrushMax];
  uncrush(reinterpret_cast<const unsigned char *>(stored), text, storedWidth);
  putField(field, width, text);
}

void displayField(char *field, size_t width, const char *stored, long storedWidth) {
  char text[kUncrushMax];
  uncrush(reinterpret_cast<const unsigned char *>(stored), text, storedWidth);
  capitalise(text, static_cast<long>(std::strlen(text)));
  putField(field, width, text);
}

void paddedField(char *field, size_t width, long value, int digits) {
  char text[kNumberTextSize];
  zeroPadded(value, digits, text);
  putField(field, width, text);
}

void dateField(char *field, size_t width, long value) {
  if (value == 0) return;
  char text[kNumberTextSize];
  dateText(value, text);
  putField(field, width, text);
}

void diallingCode(long lSTD, char *out) {
  char digits[kNumberTextSize];
  diallingCodeText(lSTD, digits);
  const size_t len = std::strlen(digits);
  if (len <= 6) {
    std::memcpy(out, digits, len + 1);
    return;
  }
  std::memcpy(out, digits, 4);
  out[4] = ' ';
  std::memcpy(out + 5, digits + 4, len - 4 + 1);
}

char decodedChar(const char *stored) {
  char text[kUncrushMax];
  uncrush(reinterpret_cast<const unsigned char *>(stored), text, 1);
  return text[0];
}

bool hasExtensionArea(const tlsType *S) { return S->set && S->set->crushRec2Pos != 0; }

namespace {

constexpr size_t kBankIndexEntry = kBankCodeEntrySize;
constexpr FieldInfo kOwnerShortName = fieldInfo(BranchField::ownerBankShortName);
constexpr FieldInfo kOwnerFullName = fieldInfo(BranchField::ownerBankFullName);

}  // namespace

long getBankName(long bankCode, char *fullBankName, char *abbrBankName, tlsType *S) {
  fullBankName[0] = abbrBankName[0] = '\0';
  const datasetType *set = currentDataset(S);
  if (!set) return 0;
  // The scan ends at the bound, at a larger code, or at the end of the file.
  for (long examined = 0;; ++examined) {
    const int64_t at = (static_cast<int64_t>(set->bankCodeIndex) - 1 + examined) * kBankIndexEntry;
    const uint8_t *entry = fileSpan(set->bacsiHandle, at, kBankIndexEntry);
    if (!entry) return 0;
    fullBankName[0] = abbrBankName[0] = '\0';
    const long code = le16(entry);
    const long record = le32(entry + 2);
    if (code == bankCode) {
      const int64_t recAt = record < 1 ? 0 : static_cast<int64_t>(record - 1) * QEV_RECORD_SIZE;
      if (const uint8_t *rec = fileSpan(set->bacsHandle, recAt, QEV_RECORD_SIZE)) {
        uncrush(rec + kOwnerFullName.offset, fullBankName, kOwnerFullName.width);
        uncrush(rec + kOwnerShortName.offset, abbrBankName, kOwnerShortName.width);
      }
      return 1;
    }
    if (examined > set->bankCodeIndexEnd || code > bankCode) return 0;
  }
}

void bankNameFields(long code, tlsType *S, char *fullField, size_t fullWidth, char *shortField, size_t shortWidth) {
  char full[kUncrushMax], abbr[kUncrushMax];
  const CrushRec &C = S->crushed;
  if (code == C.ownerBankCode) {
    uncrush(reinterpret_cast<const unsigned char *>(C.ownerBankFullName), full, sizeof C.ownerBankFullName);
    uncrush(reinterpret_cast<const unsigned char *>(C.ownerBankShortName), abbr, sizeof C.ownerBankShortName);
  } else {
    getBankName(code, full, abbr, S);
  }
  capitalise(full, static_cast<long>(std::strlen(full)));
  capitalise(abbr, static_cast<long>(std::strlen(abbr)));
  putField(fullField, fullWidth, full);
  putField(shortField, shortWidth, abbr);
}

}  // namespace qev
