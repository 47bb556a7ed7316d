// Presenting the current record's BACS, CHAPS, Cheque and Credit Clearing
// and Faster Payments details, and their test records.
#include <cstring>

#include "../core/engine_state.h"
#include "../lock.h"
#include "../core/positioning.h"
#include "presentation.h"

namespace qev {

namespace {

// Fills caller-supplied records of fixed-width character fields from the current record held in
// the engine state. Each present function first blanks its whole output to spaces and then writes
// the fields that have a value, so a skipped field reads as blank. BACS, CHAPS and CCCC details
// come from the crushed record; the FPS details and one CCCC indicator come from the extension
// area, when there is one. The test record check comes last and replaces everything written before
// it. The four functions do not depend on one another.
constexpr char kTestDate[] = "25/12/1980";

// Both conditions are needed: with the option off, a position at or past the test key is presented
// like an ordinary one.
bool isTestRecord(const tlsType *S) { return S->options.testNumbers && S->returnPos >= kTestRecordKey; }

// A settlement or handling bank: its code and both names, when the code is
// non-zero.
void putBank(long code, int digits, Presenting &p, char *codeField, size_t codeWidth, char *fullField, size_t fullWidth,
             char *shortField, size_t shortWidth) {
  // Returning early leaves all three fields as the caller set them, so the caller must blank the
  // record first.
  if (code == 0) return;
  paddedField(codeField, codeWidth, code, digits);
  bankNameFields(p, code, fullField, fullWidth, shortField, shortWidth);
}

// Every bank's names are presented as wide as the owning bank's, so the
// owning bank's presented names serve each of them as they are.
#define QEV_AS_WIDE_AS_OWNER(rec, prefix)                                                               \
  static_assert(sizeof(rec::prefix##FullName) == sizeof(BankRec::OwnerBankFullName) &&                 \
                    sizeof(rec::prefix##ShortName) == sizeof(BankRec::OwnerBankShortName),             \
                #rec " " #prefix);
// Checked at compile time, so widening one bank's name field without the owner's stops the build.
QEV_AS_WIDE_AS_OWNER(BACSRec, SettlementBank)
QEV_AS_WIDE_AS_OWNER(BACSRec, HandlingBank)
QEV_AS_WIDE_AS_OWNER(CHAPSRec, PSettlementBank)
QEV_AS_WIDE_AS_OWNER(CHAPSRec, ESettlementBank)
QEV_AS_WIDE_AS_OWNER(CCCCRec, SettlementBank)
QEV_AS_WIDE_AS_OWNER(FPSRec, SettlementBank)
QEV_AS_WIDE_AS_OWNER(FPSRec, HandlingBank)
#undef QEV_AS_WIDE_AS_OWNER

#define QEV_BANK_FIELDS(rec, prefix) \
  rec->prefix##Code, sizeof rec->prefix##Code, rec->prefix##FullName, sizeof rec->prefix##FullName, \
      rec->prefix##ShortName, sizeof rec->prefix##ShortName

// An FPS connection byte: read as signed, at least two digits, first two
// characters.
void putConnection(char *field, char byte) {
  // A zero byte means no connection and leaves both characters as they were.
  if (byte == 0) return;
  // The cast fixes the sign whatever the platform's plain char is: byte 0xFF is -1 everywhere.
  const long v = static_cast<signed char>(byte);
  // A single digit gets a leading zero, so 7 becomes "07"; negative values go on to the general
  // path.
  if (v > 0 && v < 10) {
    field[0] = '0';
    field[1] = static_cast<char>('0' + v);
    return;
  }
  char text[kNumberTextSize];
  decimalText(v, text);  // two characters at least: "-1" to "-128", "10" to "127"
  // Exactly two characters are copied, without a terminator: 123 gives "12", -5 gives "-5" and
  // -128 gives "-1".
  std::memcpy(field, text, 2);
}

}  // namespace

long presentBACS(Presenting &p, BACSRec *r) {
  const tlsType *S = p.S;
  const CrushRec &C = S->crushed;
  std::memset(r, ' ', sizeof *r);
  // Status has to be written before the settlement section is handled, because that step reads it
  // back from the output.
  decodedField(r->Status, C.bacsStatus);
  dateField(r->LastChange, sizeof r->LastChange, C.bacsLastChange);
  dateField(r->ClosedClearing, sizeof r->ClosedClearing, C.bacsClosedClearing);
  decodedField(r->RedirectedFromFlag, C.bacsRedirectedFromFlag);
  if (C.bacsRedirectToSortCode != 0)
    paddedField(r->RedirectedToSortCode, sizeof r->RedirectedToSortCode, C.bacsRedirectToSortCode,
                shownDigits(BranchField::bacsRedirectToSortCode));
  putBank(C.bacsSettlementBank, shownDigits(BranchField::bacsSettlementBank), p, QEV_BANK_FIELDS(r, SettlementBank));
  // For an Irish branch (status "I") these two numbers are its fax number.
  if ((C.bacsSettlementSection != 0 || C.bacsSettlementSubSection != 0) && r->Status[0] != 'I') {
    // One non-zero number is enough for both to be written, so a zero section or subsection beside
    // it is presented too instead of staying blank.
    paddedField(r->SettlementSection, sizeof r->SettlementSection, C.bacsSettlementSection,
                shownDigits(BranchField::bacsSettlementSection));
    paddedField(r->SettlementSubSection, sizeof r->SettlementSubSection, C.bacsSettlementSubSection,
                shownDigits(BranchField::bacsSettlementSubSection));
  }
  putBank(C.bacsHandlingBank, shownDigits(BranchField::bacsHandlingBank), p, QEV_BANK_FIELDS(r, HandlingBank));
  // Tested apart from the bank code, so a stream is presented even when the handling bank is zero.
  if (C.bacsHandlingBankStream != 0)
    paddedField(r->HandlingBankStream, sizeof r->HandlingBankStream, C.bacsHandlingBankStream,
                shownDigits(BranchField::bacsHandlingBankStream));
  // Only 'Y' gives '1'; every other value, a blank included, gives '0'. The FPS flag differs: it
  // can stay blank.
  r->AccountNumberedFlag[0] = decodedChar(C.bacsAccountNumberedFlag) == 'Y' ? '1' : '0';
  r->DDIVoucherFlag[0] = decodedChar(C.bacsDDIVoucherFlag) == 'Y' ? '1' : '0';
  char allowed[kNumberTextSize];
  constexpr int kAllowed = shownDigits(BranchField::bacsAllowed);
  // Ties the field's digit count to the flags array below, whose loop reads one character for each
  // flag.
  static_assert(kAllowed == 6, "six flags");
  // Negative values take the other branch because the cast to unsigned would turn them into huge
  // numbers with unrelated digits.
  if (C.bacsAllowed >= 0)
    lastDigits(static_cast<unsigned long>(C.bacsAllowed), kAllowed, allowed);
  else
    zeroPadded(C.bacsAllowed, kAllowed, allowed);
  // The order here is the digit order, leftmost first; moving an entry assigns its digit to
  // another flag.
  char *const flags[6] = {r->AllowedDirectDebits,           r->AllowedBankGiroCredits,
                          r->AllowedBuildingSocietyCredits, r->AllowedDividendInterestPayments,
                          r->AllowedDirectDebitInstructions, r->AllowedUnpaidChequeClaims};
  // A stored 101 is "000101" in six digits, which sets AllowedDividendInterestPayments and
  // AllowedUnpaidChequeClaims to '1' and the other four to '0'.
  for (int i = 0; i < 6; ++i) flags[i][0] = allowed[i];

  if (isTestRecord(S)) {
    // Blanking again discards the decoded values, so fields not set below, such as ClosedClearing,
    // are blank in a test record.
    std::memset(r, ' ', sizeof *r);
    putField(r->Status, "M");
    putField(r->LastChange, kTestDate);
    putField(r->SettlementBankCode, "9999");
    putField(r->HandlingBankCode, "9999");
    putField(r->SettlementBankShortName, kTestBankName);
    putField(r->SettlementBankFullName, kTestBankName);
    putField(r->HandlingBankShortName, kTestBankName);
    putField(r->HandlingBankFullName, kTestBankName);
    putField(r->SettlementSection, "99");
    putField(r->SettlementSubSection, "99");
    putField(r->HandlingBankStream, "99");
    putField(r->AccountNumberedFlag, "1");
    putField(r->DDIVoucherFlag, "0");
    // The pointers still point into the same record after the second blanking, so they can be
    // reused.
    for (char *flag : flags) flag[0] = '1';
  }
  return 1;
}

// The P and E halves are filled independently, each with its own status, dates and settlement
// bank.
long presentCHAPS(Presenting &p, CHAPSRec *r) {
  const tlsType *S = p.S;
  const CrushRec &C = S->crushed;
  std::memset(r, ' ', sizeof *r);
  decodedField(r->PStatus, C.chapsPStatus);
  dateField(r->PLastChange, sizeof r->PLastChange, C.chapsPLastChange);
  dateField(r->PClosedClearing, sizeof r->PClosedClearing, C.chapsPClosedClearing);
  putBank(C.chapsPSettlementBank, shownDigits(BranchField::chapsPSettlementBank), p, QEV_BANK_FIELDS(r, PSettlementBank));
  decodedField(r->EStatus, C.chapsEStatus);
  dateField(r->ELastChange, sizeof r->ELastChange, C.chapsELastChange);
  dateField(r->EClosedClearing, sizeof r->EClosedClearing, C.chapsEClosedClearing);
  decodedField(r->EEuroRoutingBICBank, C.chapsEEuroRoutingBICBank);
  decodedField(r->EEuroRoutingBICBranch, C.chapsEEuroRoutingBICBranch);
  // The E half's bank code is the euro settlement member, so the digit count is taken from that
  // field as well.
  putBank(C.chapsEEuroSettlementMember, shownDigits(BranchField::chapsEEuroSettlementMember), p, QEV_BANK_FIELDS(r, ESettlementBank));
  // Copied as stored, with no test for an empty value, so it replaces the blank whatever it holds.
  r->EReturnIndicator = C.chapsEReturnIndicator;

  if (isTestRecord(S)) {
    std::memset(r, ' ', sizeof *r);
    putField(r->PStatus, "I");
    putField(r->PLastChange, kTestDate);
    putField(r->PSettlementBankCode, "999");
    putField(r->PSettlementBankShortName, kTestBankName);
    putField(r->PSettlementBankFullName, kTestBankName);
    putField(r->EStatus, "N");
    // The E half of the test record has a closing date but no last change or bank; the P half is
    // the reverse.
    putField(r->EClosedClearing, "23/09/2008");
  }
  return 1;
}

long presentCCCC(Presenting &p, CCCCRec *r) {
  const tlsType *S = p.S;
  const CrushRec &C = S->crushed;
  std::memset(r, ' ', sizeof *r);
  decodedField(r->Status, C.CCCCStatus);
  dateField(r->LastChange, sizeof r->LastChange, C.CCCCLastChange);
  dateField(r->ClosedClearing, sizeof r->ClosedClearing, C.CCCCClosedClearing);
  putBank(C.CCCCSettlementBank, shownDigits(BranchField::CCCCSettlementBank), p, QEV_BANK_FIELDS(r, SettlementBank));
  if (C.CCCCDebitAgencySortCode != 0)
    paddedField(r->DebitAgencySortCode, sizeof r->DebitAgencySortCode, C.CCCCDebitAgencySortCode,
                shownDigits(BranchField::CCCCDebitAgencySortCode));
  r->ReturnIndicator = C.CCCCReturnIndicator;
  // This indicator is stored in the extension area; without one it stays a space.
  if (hasExtensionArea(S)) r->GBNIIndicator = S->crushed2.ccccGBNIIndicator[0];

  if (isTestRecord(S)) {
    std::memset(r, ' ', sizeof *r);
    putField(r->Status, "M");
    putField(r->LastChange, kTestDate);
    putField(r->SettlementBankCode, "999");
    putField(r->SettlementBankShortName, kTestBankName);
    putField(r->SettlementBankFullName, kTestBankName);
  }
  return 1;
}

long presentFPS(Presenting &p, FPSRec *r) {
  const tlsType *S = p.S;
  const CrushRec2 &E = S->crushed2;
  std::memset(r, ' ', sizeof *r);
  // Without the extension area the record stays all spaces, yet the result is still 1, so the
  // return value does not tell the two cases apart.
  if (hasExtensionArea(S)) {
    r->Status[0] = E.FPSStatus[0];
    dateField(r->LastChange, sizeof r->LastChange, E.FPSLastChange);
    dateField(r->ClosedClearing, sizeof r->ClosedClearing, E.FPSClosedClearing);
    r->RedirectedFromFlag[0] = E.FPSRedirectedFromFlag[0];
    if (E.FPSRedirectToSortCode != 0)
      paddedField(r->RedirectToSortCode, sizeof r->RedirectToSortCode, E.FPSRedirectToSortCode,
                shownDigits(ExtensionField::FPSRedirectToSortCode));
    putConnection(r->SettlementBankConnection, E.FPSSettlementBankConnection);
    // Written out instead of using putBank with QEV_BANK_FIELDS, because that macro expects a code
    // field ending in Code and this one is plain SettlementBank.
    if (E.FPSSettlementBank != 0) {
      paddedField(r->SettlementBank, sizeof r->SettlementBank, E.FPSSettlementBank, shownDigits(ExtensionField::FPSSettlementBank));
      bankNameFields(p, E.FPSSettlementBank, r->SettlementBankFullName, sizeof r->SettlementBankFullName,
                     r->SettlementBankShortName, sizeof r->SettlementBankShortName);
    }
    putConnection(r->HandlingBankConnection, E.FPSHandlingBankConnection);
    if (E.FPSHandlingBank != 0) {
      paddedField(r->HandlingBank, sizeof r->HandlingBank, E.FPSHandlingBank, shownDigits(ExtensionField::FPSHandlingBank));
      bankNameFields(p, E.FPSHandlingBank, r->HandlingBankFullName, sizeof r->HandlingBankFullName,
                     r->HandlingBankShortName, sizeof r->HandlingBankShortName);
    }
    const char numbered = E.FPSAccountNumberedFlag[0];
    // Three outcomes: 'Y' gives '1', 'N' gives '0' and anything else stays a space, keeping
    // unknown apart from no.
    r->AccountNumberedFlag[0] = numbered == 'Y' ? '1' : numbered == 'N' ? '0' : ' ';
    r->AgencyType[0] = E.FPSAgencyType[0];
  }
  // Outside the extension check, so the test record is presented even when there is no extension
  // area.
  if (isTestRecord(S)) {
    std::memset(r, ' ', sizeof *r);
    putField(r->Status, "N");
  }
  return 1;
}

}  // namespace qev
