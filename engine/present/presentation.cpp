/*
 * Turns the decoded-on-demand record in the engine state into presented fields, and looks up bank
 * names by code. Field steps build their text in a local buffer and then copy what fits, so a long
 * text is cut and a short one leaves the spaces already in the field. Bank names come from the
 * cheapest source that has them: texts carried by the index, then names made from the current
 * record or found through the bank-code index. A Presenting object remembers the row and the owner
 * names, so the state must stay on one record while it is in use.
 */
#include "../core/engine_state.h"
#include "presentation.h"

#include <cstring>

#include "../text/primitives.h"
#include "../format/reader.h"

namespace qev {

void putField(char *field, size_t width, const char *text) {
  // strnlen looks no further than the field's width, so a longer text is cut there.
  const size_t n = strnlen(text, width);
  std::memcpy(field, text, n);
}

namespace {

// A crushed field decoded into `text` (kUncrushMax) and put in display
// capitals: what Capitalise does to the text with its own length.
size_t displayText(const char *stored, long storedWidth, char *text) {
  const size_t len = uncrushText(reinterpret_cast<const unsigned char *>(stored), storedWidth, text);
  capitaliseBuffer(text, static_cast<long>(len));
  return len;
}

}  // namespace

void decodedField(char *field, size_t width, const char *stored, long storedWidth) {
  char text[kUncrushMax];
  // The text may be longer than the field, so it is decoded into a full-sized buffer first and cut
  // by copyInto.
  const size_t len = uncrushText(reinterpret_cast<const unsigned char *>(stored), storedWidth, text);
  copyInto(field, width, text, len);
}

void displayField(char *field, size_t width, const char *stored, long storedWidth) {
  char text[kUncrushMax];
  // The buffer is filled while the arguments are worked out, before copyInto reads it. Capitals
  // are decided on the whole text, not on the part that fits.
  copyInto(field, width, text, displayText(stored, storedWidth, text));
}

namespace {

// The decimal digits of u, ending just before `end`; returns where they
// begin.
inline char *digitsBefore(unsigned long u, char *end) {
  // Works from the right, two digits a turn: 12345 writes 45, then 23, and leaves 1 for the step
  // below. That step also makes zero come out as a single 0.
  for (; u >= 100; u /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (u % 100), 2);
  }
  if (u >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * u, 2);
  } else {
    *--end = static_cast<char>('0' + u);
  }
  return end;
}

inline unsigned long magnitude(long v) {
  // The subtraction is done unsigned because negating the lowest long would overflow.
  return v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
}

}  // namespace

void phoneField(char *field, size_t width, long value) {
  char buf[kNumberTextSize];
  char *const end = buf + sizeof buf;
  const char *p = digitsBefore(magnitude(value), end);
  // A negative value marks a number whose first digit is not shown: -1020 gives 020. A single
  // digit, such as -5, leaves an empty text and the field untouched.
  if (value < 0) ++p;  // without the first digit
  copyInto(field, width, p, static_cast<size_t>(end - p));
}

void diallingCodeField(char *field, size_t width, long value) {
  char buf[kNumberTextSize];
  char *const end = buf + sizeof buf;
  char *p = digitsBefore(magnitude(value), end);
  // A value of zero or more gets a 0 in front, a negative one shows its digits alone: 20 gives
  // 020, -1234 gives 1234.
  if (value >= 0) *--p = '0';
  const size_t n = static_cast<size_t>(end - p);
  if (n <= 6) {
    copyInto(field, width, p, n);
    return;
  }
  // The first four characters, a space, the rest.
  char shown[kNumberTextSize + 1];
  // At least seven characters are left here, so the split always has something after it: 123456
  // becomes 0123456 and shows as 0123 456, while 12345 stays 012345.
  std::memcpy(shown, p, 4);
  shown[4] = ' ';
  std::memcpy(shown + 5, p + 4, n - 4);
  copyInto(field, width, shown, n + 1);
}

// Reached from paddedField for a negative value, or for a digit count that is negative, wider than
// the field or above 12.
void paddedFieldSlow(char *field, size_t width, long value, int digits) {
  char text[kNumberTextSize];
  zeroPadded(value, digits, text);
  putField(field, width, text);
}

// Reached from dateField for negative dates and for fields narrower than ten characters; zero has
// returned before this.
void dateFieldSlow(char *field, size_t width, long value) {
  char text[kNumberTextSize];
  dateText(value, text);
  putField(field, width, text);
}

void diallingCode(long lSTD, char *out) {
  char digits[kNumberTextSize];
  diallingCodeText(lSTD, digits);
  const size_t len = std::strlen(digits);
  if (len <= 6) {
    // The extra byte is the terminator, which the field version does not write. The longer form
    // below carries it along in its last copy.
    std::memcpy(out, digits, len + 1);
    return;
  }
  std::memcpy(out, digits, 4);
  out[4] = ' ';
  std::memcpy(out + 5, digits + 4, len - 4 + 1);
}

// A state without a data set has no extension area, and a position of zero means the set has none.
bool hasExtensionArea(const tlsType *S) { return S->set && S->set->crushRec2Pos != 0; }

namespace {

constexpr size_t kBankIndexEntry = kBankCodeEntrySize;
constexpr FieldInfo kOwnerShortName = fieldInfo(BranchField::ownerBankShortName);
constexpr FieldInfo kOwnerFullName = fieldInfo(BranchField::ownerBankFullName);

// The owning bank's names, in display capitals, made once per record.
void makeOwnerNames(Presenting &p) {
  // The names stay valid only while S->crushed is unchanged, as nothing clears the flag.
  if (p.ownerNamesMade) return;
  const CrushRec &C = p.S->crushed;
  p.ownerFullLen = displayText(C.ownerBankFullName, sizeof C.ownerBankFullName, p.ownerFull);
  p.ownerShortLen = displayText(C.ownerBankShortName, sizeof C.ownerBankShortName, p.ownerShort);
  p.ownerNamesMade = true;
}

}  // namespace

long getBankName(long bankCode, char *fullBankName, char *abbrBankName, tlsType *S) {
  fullBankName[0] = abbrBankName[0] = '\0';
  const datasetType *set = currentDataset(S);
  if (!set) return 0;
  // The scan ends at the bound, at a larger code, or at the end of the file.
  for (long examined = 0;; ++examined) {
    // bankCodeIndex counts entries from 1, hence the subtraction: a value of 1 starts at byte 0.
    // The 64-bit cast keeps the product from overflowing a narrower long.
    const int64_t at = (static_cast<int64_t>(set->bankCodeIndex) - 1 + examined) * kBankIndexEntry;
    const uint8_t *entry = fileSpan(set->bacsiHandle, at, kBankIndexEntry);
    if (!entry) return 0;
    fullBankName[0] = abbrBankName[0] = '\0';
    // An entry is a two-byte code followed by a four-byte record number, any one record that names
    // the bank as its owner.
    const long code = le16(entry);
    const long record = le32(entry + 2);
    if (code == bankCode) {
      // Records count from 1, so record 3 starts two record sizes in; a number below 1 reads the
      // first record.
      const int64_t recAt = record < 1 ? 0 : static_cast<int64_t>(record - 1) * QEV_RECORD_SIZE;
      if (const uint8_t *rec = fileSpan(set->bacsHandle, recAt, QEV_RECORD_SIZE)) {
        uncrush(rec + kOwnerFullName.offset, fullBankName, kOwnerFullName.width);
        uncrush(rec + kOwnerShortName.offset, abbrBankName, kOwnerShortName.width);
      }
      // The code counts as found even if its record could not be read; both names are then empty.
      return 1;
    }
    // Tested after the comparison, so a match in the entry being examined still counts. Stopping
    // at a larger code relies on the entries ascending by code.
    if (examined > set->bankCodeIndexEnd || code > bankCode) return 0;
  }
}

void bankNameFields(Presenting &p, long code, char *fullField, size_t fullWidth, char *shortField, size_t shortWidth) {
  if (code == p.S->crushed.ownerBankCode) {
    CarriedText full, abbr;
    // Both names must be carried before either is copied; otherwise both are made from the record.
    if (carriedText(p.carried, DisplayText::OwnerBankFullName, fullWidth, &full) &&
        carriedText(p.carried, DisplayText::OwnerBankShortName, shortWidth, &abbr)) {
      copyInto(fullField, fullWidth, full.text, full.len);
      copyInto(shortField, shortWidth, abbr.text, abbr.len);
      return;
    }
    makeOwnerNames(p);
    copyInto(fullField, fullWidth, p.ownerFull, p.ownerFullLen);
    copyInto(shortField, shortWidth, p.ownerShort, p.ownerShortLen);
    return;
  }
  CarriedText full, abbr;
  if (carriedBankNames(p.texts, code, fullWidth, shortWidth, &full, &abbr)) {
    copyInto(fullField, fullWidth, full.text, full.len);
    copyInto(shortField, shortWidth, abbr.text, abbr.len);
    return;
  }
  char fullText[kUncrushMax], abbrText[kUncrushMax];
  // An unknown code gives two empty names, so both fields keep their spaces.
  getBankName(code, fullText, abbrText, p.S);
  const size_t fullLen = std::strlen(fullText), abbrLen = std::strlen(abbrText);
  capitaliseBuffer(fullText, static_cast<long>(fullLen));
  capitaliseBuffer(abbrText, static_cast<long>(abbrLen));
  copyInto(fullField, fullWidth, fullText, fullLen);
  copyInto(shortField, shortWidth, abbrText, abbrLen);
}

// Each single-record call starts with a fresh Presenting, so nothing found here is reused by the
// next call.
long getBankRecord(tlsType *S, BankRec *b, const TextSection *texts) {
  Presenting p(S, texts);
  return presentBank(p, b);
}
long getBACSRecord(tlsType *S, BACSRec *r, const TextSection *texts) {
  Presenting p(S, texts);
  return presentBACS(p, r);
}
long getCHAPSRecord(tlsType *S, CHAPSRec *r, const TextSection *texts) {
  Presenting p(S, texts);
  return presentCHAPS(p, r);
}
long getCCCCRecord(tlsType *S, CCCCRec *r, const TextSection *texts) {
  Presenting p(S, texts);
  return presentCCCC(p, r);
}
long getFPSRecord(tlsType *S, FPSRec *r, const TextSection *texts) {
  Presenting p(S, texts);
  return presentFPS(p, r);
}

void presentBranch(tlsType *S, qev_branch_records *out, const TextSection *texts) {
  // One Presenting serves all five, so owner names made for one record are reused by the others.
  Presenting p(S, texts);
  presentBank(p, &out->bank);
  presentBACS(p, &out->bacs);
  presentCHAPS(p, &out->chaps);
  presentCCCC(p, &out->cccc);
  presentFPS(p, &out->fps);
}

}  // namespace qev
