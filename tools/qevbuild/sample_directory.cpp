/*
 * Builds a small branch directory in memory from literals. The branch helper turns one row of
 * arguments into a BranchRecord, and sampleDirectory collects five such rows in a DatasetSource
 * with its format version. Each row gets the same statuses and date; fields the helper doesn't set
 * keep the defaults of BranchRecord.
 */
#include "sample_directory.h"

namespace qevbuild {

namespace {

BranchRecord branch(int32_t sortCode, const char *bank, const char *bankShort, int32_t bankCode,
                    const char *name, const char *street, const char *town, const char *postcode,
                    const char *std, const char *phone, const char *bic) {
  BranchRecord r;
  r.sortCode = sortCode;
  r.bankBIC = bic;
  r.branchBIC = "XXX";
  r.shortBranchTitle = name;
  r.fullBranchTitle = std::string(bankShort) + " " + name;
  r.centralBankCountryCode = "GB";
  r.branchName = name;
  r.ownerBankFullName = bank;
  r.ownerBankShortName = bankShort;
  r.ownerBankCode = bankCode;
  r.street = street;
  r.town = town;
  r.postcode = postcode;
  // Both converters write only on success, so text they refuse leaves the field at 0. "0113" is
  // stored as 113, and "2440011", having no leading zero, as itself.
  diallingCodeValue(std, &r.stdCode);
  phoneNumberValue(phone, &r.phone);
  r.bacsStatus = "M";
  // Stored as 14 * 100000 + 3 * 1000 + 222 = 1403222.
  r.bacsLastChange = dateNumber(14, 3, 2022);
  r.bacsSettlementBank = bankCode;
  r.bacsHandlingBank = bankCode;
  r.bacsAllowed = 111111;
  r.chapsPStatus = "I";
  r.CCCCStatus = "M";
  r.extension.FPSStatus = 'M';
  r.extension.FPSAccountNumberedFlag = 'Y';
  r.extension.FPSSettlementBank = bankCode;
  return r;
}

}  // namespace

DatasetSource sampleDirectory() {
  DatasetSource s;
  s.formatVersion = 2000;
  // Sort codes are integers: 081122 is written 81122, since a leading zero would make the literal
  // octal. Rows needn't be in order; addSearchTables numbers a sorted copy, making 81122 record 2.
  s.branches = {
      branch(401276, "NORTHERN EXAMPLE BANK PLC", "NORTHERN EXAMPLE", 4012, "LEEDS BRIGGATE",
             "12 BRIGGATE", "LEEDS", "LS1 6HD", "0113", "2440011", "NEXBGB2L"),
      branch(401277, "NORTHERN EXAMPLE BANK PLC", "NORTHERN EXAMPLE", 4012, "YORK PARLIAMENT STREET",
             "3 PARLIAMENT STREET", "YORK", "YO1 8RS", "01904", "612233", "NEXBGB2L"),
      branch(81122, "WESTERN SAMPLE BANK LIMITED", "WESTERN SAMPLE", 812, "CARDIFF QUEEN STREET",
             "40 QUEEN STREET", "CARDIFF", "CF10 2GP", "029", "20345678", "WSMBGB21"),
      branch(206915, "EASTERN DEMO BANK PLC", "EASTERN DEMO", 2069, "NORWICH GENTLEMANS WALK",
             "5 GENTLEMANS WALK", "NORWICH", "NR2 1NA", "01603", "620011", "EDMBGB2N"),
      branch(309634, "HIGHLAND TEST BANK PLC", "HIGHLAND TEST", 3096, "INVERNESS HIGH STREET",
             "21 HIGH STREET", "INVERNESS", "IV1 1JJ", "01463", "710022", "HTBKGB2I"),
  };
  return s;
}

}  // namespace qevbuild
