// A branch record and its extension entry as plain values, and their packed
// stored forms.
#ifndef QEVBUILD_RECORD_WRITER_H
#define QEVBUILD_RECORD_WRITER_H

#include <cstdint>
#include <string>

#include "qevbank.h"

namespace qevbuild {

constexpr size_t kRecordSize = QEV_RECORD_SIZE;
constexpr size_t kExtensionSize = QEV_RECORD2_SIZE;

// The fields of an extension entry.  Its characters are stored raw.
struct BranchExtension {
  int32_t StdCode2 = 0;
  int32_t Phone2 = 0;
  char ccccGBNIIndicator = 0;
  char FPSStatus = 0;
  int32_t FPSLastChange = 0;
  int32_t FPSClosedClearing = 0;
  char FPSRedirectedFromFlag = 0;
  int32_t FPSRedirectToSortCode = 0;
  uint8_t FPSSettlementBankConnection = 0;
  int32_t FPSSettlementBank = 0;
  uint8_t FPSHandlingBankConnection = 0;
  int32_t FPSHandlingBank = 0;
  char FPSAccountNumberedFlag = 0;
  char FPSAgencyType = 0;
};

// The fields of a branch record with plain (not yet crushed) texts; numbers
// are stored values (date numbers, encoded telephone numbers).
struct BranchRecord {
  int32_t sortCode = 0;
  std::string bankBIC, branchBIC;
  int32_t subBranchSuffix = 0;
  std::string shortBranchTitle, centralBankCountryCode, supervisoryBody;
  int32_t deletedDate = 0;
  std::string branchTypeIndicator;
  int32_t mainBranchSortCode = 0;
  std::string majorLocationName, minorLocationName, branchName, branchName2, fullBranchTitle;
  std::string ownerBankShortName, ownerBankFullName;
  int32_t ownerBankCode = 0;
  std::string property, street, locality, town, county, postcode;
  int32_t stdCode = 0;
  int32_t phone = 0;
  std::string bacsStatus;
  int32_t bacsLastChange = 0, bacsClosedClearing = 0;
  std::string bacsRedirectedFromFlag;
  int32_t bacsRedirectToSortCode = 0, bacsSettlementBank = 0, bacsSettlementSection = 0,
          bacsSettlementSubSection = 0, bacsHandlingBank = 0, bacsHandlingBankStream = 0;
  std::string bacsAccountNumberedFlag, bacsDDIVoucherFlag;
  int32_t bacsAllowed = 0;
  std::string chapsPStatus;
  int32_t chapsPLastChange = 0, chapsPClosedClearing = 0, chapsPSettlementBank = 0;
  std::string chapsEStatus;
  int32_t chapsELastChange = 0, chapsEClosedClearing = 0;
  std::string chapsEEuroRoutingBICBank, chapsEEuroRoutingBICBranch;
  int32_t chapsEEuroSettlementMember = 0;
  char chapsEReturnIndicator = 0;
  std::string CCCCStatus;
  int32_t CCCCLastChange = 0, CCCCClosedClearing = 0, CCCCSettlementBank = 0, CCCCDebitAgencySortCode = 0;
  char CCCCReturnIndicator = 0;

  BranchExtension extension;
};

// Packs a record into its 594 stored bytes.  On a text that cannot be stored
// returns false with "field: reason" in *error.
bool packBranchRecord(const BranchRecord &rec, uint8_t *out, std::string *error);

// Packs an extension entry into its 35 stored bytes.
void packBranchExtension(const BranchExtension &ext, uint8_t *out);

// Stores a 32-bit value little-endian.
inline void putLE32(uint8_t *p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// Stored forms of presented values: a date D, M, Y as its date number, and a
// written telephone number or dialling code as its stored value.
int32_t dateNumber(int day, int month, int year);
bool phoneNumberValue(const std::string &written, int32_t *value);
bool diallingCodeValue(const std::string &written, int32_t *value);

}  // namespace qevbuild

#endif
