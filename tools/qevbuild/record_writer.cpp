#include "record_writer.h"

#include <cstring>

#include "crush_writer.h"

namespace qevbuild {

namespace {

// Writes fields in stored order, remembering the first failure.
struct FieldWriter {
  uint8_t *p;
  std::string *error;
  bool ok = true;

  void number(int32_t v) {
    putLE32(p, v);
    p += 4;
  }
  void text(const char *name, const std::string &value, size_t width, size_t maxChars) {
    std::string why;
    if (!packText(value, width, maxChars, p, &why) && ok) {
      *error = std::string(name) + ": " + why;
      ok = false;
    }
    p += width;
  }
  void raw(char c) { *p++ = static_cast<uint8_t>(c); }
};

}  // namespace

bool packBranchRecord(const BranchRecord &r, uint8_t *out, std::string *error) {
  std::memset(out, 0, kRecordSize);
  FieldWriter w{out, error};
  w.number(r.sortCode);
  w.text("bankBIC", r.bankBIC, 6, 8);
  w.text("branchBIC", r.branchBIC, 3, 3);
  w.number(r.subBranchSuffix);
  w.text("shortBranchTitle", r.shortBranchTitle, 21, 27);
  w.text("centralBankCountryCode", r.centralBankCountryCode, 2, 2);
  w.text("supervisoryBody", r.supervisoryBody, 1, 1);
  w.number(r.deletedDate);
  w.text("branchTypeIndicator", r.branchTypeIndicator, 1, 1);
  w.number(r.mainBranchSortCode);
  w.text("majorLocationName", r.majorLocationName, 23, 30);
  w.text("minorLocationName", r.minorLocationName, 23, 30);
  w.text("branchName", r.branchName, 27, 35);
  w.text("branchName2", r.branchName2, 27, 35);
  w.text("fullBranchTitle", r.fullBranchTitle, 79, 105);
  w.text("ownerBankShortName", r.ownerBankShortName, 15, 20);
  w.text("ownerBankFullName", r.ownerBankFullName, 53, 70);
  w.number(r.ownerBankCode);
  w.text("property", r.property, 49, 65);
  w.text("street", r.street, 45, 60);
  w.text("locality", r.locality, 45, 60);
  w.text("town", r.town, 23, 30);
  w.text("county", r.county, 23, 30);
  w.text("postcode", r.postcode, 6, 8);
  w.number(r.stdCode);
  w.number(r.phone);
  w.text("bacsStatus", r.bacsStatus, 1, 1);
  w.number(r.bacsLastChange);
  w.number(r.bacsClosedClearing);
  w.text("bacsRedirectedFromFlag", r.bacsRedirectedFromFlag, 1, 1);
  w.number(r.bacsRedirectToSortCode);
  w.number(r.bacsSettlementBank);
  w.number(r.bacsSettlementSection);
  w.number(r.bacsSettlementSubSection);
  w.number(r.bacsHandlingBank);
  w.number(r.bacsHandlingBankStream);
  w.text("bacsAccountNumberedFlag", r.bacsAccountNumberedFlag, 1, 1);
  w.text("bacsDDIVoucherFlag", r.bacsDDIVoucherFlag, 1, 1);
  w.number(r.bacsAllowed);
  w.text("chapsPStatus", r.chapsPStatus, 1, 1);
  w.number(r.chapsPLastChange);
  w.number(r.chapsPClosedClearing);
  w.number(r.chapsPSettlementBank);
  w.text("chapsEStatus", r.chapsEStatus, 1, 1);
  w.number(r.chapsELastChange);
  w.number(r.chapsEClosedClearing);
  w.text("chapsEEuroRoutingBICBank", r.chapsEEuroRoutingBICBank, 6, 8);
  w.text("chapsEEuroRoutingBICBranch", r.chapsEEuroRoutingBICBranch, 3, 3);
  w.number(r.chapsEEuroSettlementMember);
  w.raw(r.chapsEReturnIndicator);
  w.text("CCCCStatus", r.CCCCStatus, 1, 1);
  w.number(r.CCCCLastChange);
  w.number(r.CCCCClosedClearing);
  w.number(r.CCCCSettlementBank);
  w.number(r.CCCCDebitAgencySortCode);
  w.raw(r.CCCCReturnIndicator);
  return w.ok;
}

void packBranchExtension(const BranchExtension &e, uint8_t *out) {
  std::memset(out, 0, kExtensionSize);
  std::string unused;
  FieldWriter w{out, &unused};
  w.number(e.StdCode2);
  w.number(e.Phone2);
  w.raw(e.ccccGBNIIndicator);
  w.raw(e.FPSStatus);
  w.number(e.FPSLastChange);
  w.number(e.FPSClosedClearing);
  w.raw(e.FPSRedirectedFromFlag);
  w.number(e.FPSRedirectToSortCode);
  w.raw(static_cast<char>(e.FPSSettlementBankConnection));
  w.number(e.FPSSettlementBank);
  w.raw(static_cast<char>(e.FPSHandlingBankConnection));
  w.number(e.FPSHandlingBank);
  w.raw(e.FPSAccountNumberedFlag);
  w.raw(e.FPSAgencyType);
}

int32_t dateNumber(int day, int month, int year) { return day * 100000 + month * 1000 + (year - 1800); }

namespace {
bool allDigits(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

bool phoneNumberValue(const std::string &written, int32_t *value) {
  // A number without a leading zero is stored as itself; one that begins with
  // zeros keeps them behind a leading 1, stored negative.
  if (!allDigits(written) || written.size() > 9) return false;
  if (written[0] != '0') {
    *value = static_cast<int32_t>(std::stol(written));
    return true;
  }
  *value = -static_cast<int32_t>(std::stol("1" + written));
  return true;
}

bool diallingCodeValue(const std::string &written, int32_t *value) {
  // "0" and digits is stored as the digits; a code without its leading zero
  // is stored negative.
  if (!allDigits(written) || written.size() > 10) return false;
  if (written[0] == '0') {
    // A second leading zero has no stored form.
    if (written.size() == 1 || written[1] == '0') return false;
    *value = static_cast<int32_t>(std::stol(written.substr(1)));
    return true;
  }
  if (written.size() > 9) return false;
  *value = -static_cast<int32_t>(std::stol(written));
  return true;
}

}  // namespace qevbuild
