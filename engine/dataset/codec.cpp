/*
 * Converts the stored forms of a data set into usable values. Record decoding copies fields in
 * file order into a struct and leaves text packed; uncrush unpacks such text into characters at
 * three bytes for four. The remaining functions turn stored numbers into padded digits, dates,
 * phone numbers and dialling codes, where a zero or a negative sign can carry a meaning of its
 * own.
 */
#include "codec.h"

#include <cstdio>
#include <cstring>

#include "../text/primitives.h"
#include "reader.h"

namespace qev {

// Each character is a 6-bit code, lowest bits first, with 32 added, which covers the space up to
// the underscore. Bytes A1 08 hold codes 33 and 34 and give "AB" followed by spaces. Before
// trimming, dest needs 4 * (len / 3 + 1) + 1 bytes: 13 for a length of 6, and 345 for the largest
// length, 255.
void uncrush(const unsigned char *src, char *dest, long len) {
  if (len < 0) len = 0;
  if (len > 255) len = 255;
  while (len > 0 && src[len - 1] == 0x20) --len;  // trailing space bytes are padding

  // The three extra bytes let the last group be read in full: length 255 makes 86 groups, whose
  // last index is 257.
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

// Walks a stored record field by field.
struct FieldCursor {
  // Moves forward with each read and checks no bounds, so the caller must supply the whole record.
  const uint8_t *p;
  // Takes four bytes whatever the size of long, which keeps the file layout the same on every
  // platform.
  long number() {
    long v = le32(p);
    p += 4;
    return v;
  }
  void chars(char *dest, size_t n) {
    std::memcpy(dest, p, n);
    p += n;
  }
  char byte() { return static_cast<char>(*p++); }
};

}  // namespace

// The order of these calls is the record layout: leaving one out or changing a width misreads
// every field after it. Text is copied without a terminator, so readers must pass its length.
void decodeCrushRec(const uint8_t *stored, CrushRec *r) {
  FieldCursor c{stored};
  r->sortCode = c.number();
  c.chars(r->bankBIC, 6);
  c.chars(r->branchBIC, 3);
  r->subBranchSuffix = c.number();
  c.chars(r->shortBranchTitle, 21);
  c.chars(r->centralBankCountryCode, 2);
  c.chars(r->supervisoryBody, 1);
  r->deletedDate = c.number();
  c.chars(r->branchTypeIndicator, 1);
  r->mainBranchSortCode = c.number();
  c.chars(r->majorLocationName, 23);
  c.chars(r->minorLocationName, 23);
  c.chars(r->branchName, 27);
  c.chars(r->branchName2, 27);
  c.chars(r->fullBranchTitle, 79);
  c.chars(r->ownerBankShortName, 15);
  c.chars(r->ownerBankFullName, 53);
  r->ownerBankCode = c.number();
  c.chars(r->property, 49);
  c.chars(r->street, 45);
  c.chars(r->locality, 45);
  c.chars(r->town, 23);
  c.chars(r->county, 23);
  c.chars(r->postcode, 6);
  r->stdCode = c.number();
  r->phone = c.number();
  c.chars(r->bacsStatus, 1);
  r->bacsLastChange = c.number();
  r->bacsClosedClearing = c.number();
  c.chars(r->bacsRedirectedFromFlag, 1);
  r->bacsRedirectToSortCode = c.number();
  r->bacsSettlementBank = c.number();
  r->bacsSettlementSection = c.number();
  r->bacsSettlementSubSection = c.number();
  r->bacsHandlingBank = c.number();
  r->bacsHandlingBankStream = c.number();
  c.chars(r->bacsAccountNumberedFlag, 1);
  c.chars(r->bacsDDIVoucherFlag, 1);
  r->bacsAllowed = c.number();
  c.chars(r->chapsPStatus, 1);
  r->chapsPLastChange = c.number();
  r->chapsPClosedClearing = c.number();
  r->chapsPSettlementBank = c.number();
  c.chars(r->chapsEStatus, 1);
  r->chapsELastChange = c.number();
  r->chapsEClosedClearing = c.number();
  c.chars(r->chapsEEuroRoutingBICBank, 6);
  c.chars(r->chapsEEuroRoutingBICBranch, 3);
  r->chapsEEuroSettlementMember = c.number();
  r->chapsEReturnIndicator = c.byte();
  c.chars(r->CCCCStatus, 1);
  r->CCCCLastChange = c.number();
  r->CCCCClosedClearing = c.number();
  r->CCCCSettlementBank = c.number();
  r->CCCCDebitAgencySortCode = c.number();
  r->CCCCReturnIndicator = c.byte();
}

// Consumes 35 bytes in layout order. The distance between entries plays no part here;
// readExtension applies it when it locates the entry.
void decodeCrushRec2(const uint8_t *stored, CrushRec2 *r) {
  FieldCursor c{stored};
  r->StdCode2 = c.number();
  r->Phone2 = c.number();
  c.chars(r->ccccGBNIIndicator, 1);
  c.chars(r->FPSStatus, 1);
  r->FPSLastChange = c.number();
  r->FPSClosedClearing = c.number();
  c.chars(r->FPSRedirectedFromFlag, 1);
  r->FPSRedirectToSortCode = c.number();
  r->FPSSettlementBankConnection = c.byte();
  r->FPSSettlementBank = c.number();
  r->FPSHandlingBankConnection = c.byte();
  r->FPSHandlingBank = c.number();
  c.chars(r->FPSAccountNumberedFlag, 1);
  c.chars(r->FPSAgencyType, 1);
}

// Flags become spaces and numbers zero, so getBankRecord shows no second phone number or dialling
// code for a blank entry.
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
  // Keeps the last digits and the terminator, so out needs digits + 1 bytes. With six digits,
  // 89999 gives "089999", and 1234567 loses its first digit and gives "234567".
  std::memcpy(out, text + len - static_cast<size_t>(digits), static_cast<size_t>(digits) + 1);
}

void dateText(long value, char *out) {
  if (value == 0) {
    out[0] = '\0';
    return;
  }
  char d[kNumberTextSize];
  zeroPadded(value, 7, d);  // DDMMYYY
  // The year is stored as an offset from 1800. The value 102224 is padded to "0102224", has year
  // 224 and gives "01/02/2024".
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
  // The first digit of a negative value only protects leading zeros: -1020 gives "020". The length
  // of all the digits, counted from the second one, takes in the terminator.
  std::memmove(out, digits + 1, std::strlen(digits));  // drop the first digit
}

// A value that is not negative gets the leading zero a number cannot store, so 20 gives "020"; a
// negative one is shown without it, so -353 gives "353". Zero gives "00", so callers test for it
// first when it means no code.
void diallingCodeText(long value, char *out) {
  if (value >= 0)
    std::snprintf(out, kNumberTextSize, "0%ld", value);
  else
    std::snprintf(out, kNumberTextSize, "%lu", magnitude(value));
}

}  // namespace qev
