#include "branch_directory.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "bank_code_index.h"
#include "branch_csv.h"
#include "lock.h"
#include "dataset/registry.h"
#include "engine_limits.h"
#include "qevbank.h"

namespace qevbuild {

bool buildBranchDataset(const std::vector<BranchRecord> &branches, DatasetImage *image, std::string *error) {
  DatasetSource source;
  source.formatVersion = 2000;
  source.withExtension = true;
  source.branches = branches;
  if (!addBankCodeIndex(&source, error)) return false;
  return buildDataset(source, image, error);
}

bool compileBranchDirectory(const std::string &csvPath, DatasetImage *image, std::vector<std::string> *errors) {
  BranchDirectory directory;
  if (!readBranchCsv(csvPath, &directory)) {
    *errors = directory.errors;
    return false;
  }
  std::string error;
  if (!buildBranchDataset(directory.branches, image, &error)) {
    *errors = {csvPath + ": " + error};
    return false;
  }
  errors->clear();
  return true;
}

namespace {

// A presented field without its padding.  A raw character field may hold a
// zero byte; it reads as a space.
std::string fieldText(const char *field, size_t width) {
  std::string s(field, width);
  for (char &c : s)
    if (c == '\0') c = ' ';
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return fieldText(field, N);
}
std::string fieldText(const char &c) { return fieldText(&c, 1); }

struct Presented {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

// The values of a row, by column.
std::unordered_map<std::string, std::string> valuesOf(const Presented &p) {
  const BankRec &b = p.bank;
  const BACSRec &s = p.bacs;
  const CHAPSRec &c = p.chaps;
  const CCCCRec &k = p.cccc;
  const FPSRec &f = p.fps;
#define QEV_COLUMN(name, field) {name, fieldText(field)}
  return {
      QEV_COLUMN("SortCode", b.SortCode),
      QEV_COLUMN("BankBIC", b.BankBIC),
      QEV_COLUMN("BranchBIC", b.BranchBIC),
      QEV_COLUMN("SubBranchSuffix", b.SubBranchSuffix),
      QEV_COLUMN("ShortBranchTitle", b.ShortBranchTitle),
      QEV_COLUMN("CentralBankCountryCode", b.CentralBankCountryCode),
      QEV_COLUMN("SupervisoryBody", b.SupervisoryBody),
      QEV_COLUMN("DeletedDate", b.DeletedDate),
      QEV_COLUMN("BranchTypeIndicator", b.BranchTypeIndicator),
      QEV_COLUMN("MainBranchSortCode", b.MainBranchSortCode),
      QEV_COLUMN("MajorLocationName", b.MajorLocationName),
      QEV_COLUMN("MinorLocationName", b.MinorLocationName),
      QEV_COLUMN("BranchName", b.BranchName),
      QEV_COLUMN("BranchName2", b.BranchName2),
      QEV_COLUMN("FullBranchTitle", b.FullBranchTitle),
      QEV_COLUMN("OwnerBankShortName", b.OwnerBankShortName),
      QEV_COLUMN("OwnerBankFullName", b.OwnerBankFullName),
      QEV_COLUMN("OwnerBankCode", b.OwnerBankCode),
      QEV_COLUMN("Property", b.Property),
      QEV_COLUMN("Street", b.Street),
      QEV_COLUMN("Locality", b.Locality),
      QEV_COLUMN("Town", b.Town),
      QEV_COLUMN("County", b.County),
      QEV_COLUMN("Postcode", b.Postcode),
      QEV_COLUMN("STDCode", b.STDCode),
      QEV_COLUMN("Phone", b.Phone),
      QEV_COLUMN("FaxSTDCode", b.FaxSTDCode),
      QEV_COLUMN("Fax", b.Fax),
      QEV_COLUMN("StdCode2", b.StdCode2),
      QEV_COLUMN("Phone2", b.Phone2),

      QEV_COLUMN("BACSStatus", s.Status),
      QEV_COLUMN("BACSLastChange", s.LastChange),
      QEV_COLUMN("BACSClosedClearing", s.ClosedClearing),
      QEV_COLUMN("BACSRedirectedFromFlag", s.RedirectedFromFlag),
      QEV_COLUMN("BACSRedirectedToSortCode", s.RedirectedToSortCode),
      QEV_COLUMN("BACSSettlementBankCode", s.SettlementBankCode),
      QEV_COLUMN("BACSSettlementBankShortName", s.SettlementBankShortName),
      QEV_COLUMN("BACSSettlementBankFullName", s.SettlementBankFullName),
      QEV_COLUMN("BACSSettlementSection", s.SettlementSection),
      QEV_COLUMN("BACSSettlementSubSection", s.SettlementSubSection),
      QEV_COLUMN("BACSHandlingBankCode", s.HandlingBankCode),
      QEV_COLUMN("BACSHandlingBankShortName", s.HandlingBankShortName),
      QEV_COLUMN("BACSHandlingBankFullName", s.HandlingBankFullName),
      QEV_COLUMN("BACSHandlingBankStream", s.HandlingBankStream),
      QEV_COLUMN("BACSAccountNumberedFlag", s.AccountNumberedFlag),
      QEV_COLUMN("BACSDDIVoucherFlag", s.DDIVoucherFlag),
      QEV_COLUMN("BACSAllowedDirectDebits", s.AllowedDirectDebits),
      QEV_COLUMN("BACSAllowedBankGiroCredits", s.AllowedBankGiroCredits),
      QEV_COLUMN("BACSAllowedBuildingSocietyCredits", s.AllowedBuildingSocietyCredits),
      QEV_COLUMN("BACSAllowedDividendInterestPayments", s.AllowedDividendInterestPayments),
      QEV_COLUMN("BACSAllowedDirectDebitInstructions", s.AllowedDirectDebitInstructions),
      QEV_COLUMN("BACSAllowedUnpaidChequeClaims", s.AllowedUnpaidChequeClaims),

      QEV_COLUMN("CHAPSPStatus", c.PStatus),
      QEV_COLUMN("CHAPSPLastChange", c.PLastChange),
      QEV_COLUMN("CHAPSPClosedClearing", c.PClosedClearing),
      QEV_COLUMN("CHAPSPSettlementBankCode", c.PSettlementBankCode),
      QEV_COLUMN("CHAPSPSettlementBankShortName", c.PSettlementBankShortName),
      QEV_COLUMN("CHAPSPSettlementBankFullName", c.PSettlementBankFullName),
      QEV_COLUMN("CHAPSEStatus", c.EStatus),
      QEV_COLUMN("CHAPSELastChange", c.ELastChange),
      QEV_COLUMN("CHAPSEClosedClearing", c.EClosedClearing),
      QEV_COLUMN("CHAPSEEuroRoutingBICBank", c.EEuroRoutingBICBank),
      QEV_COLUMN("CHAPSEEuroRoutingBICBranch", c.EEuroRoutingBICBranch),
      QEV_COLUMN("CHAPSESettlementBankCode", c.ESettlementBankCode),
      QEV_COLUMN("CHAPSESettlementBankShortName", c.ESettlementBankShortName),
      QEV_COLUMN("CHAPSESettlementBankFullName", c.ESettlementBankFullName),
      QEV_COLUMN("CHAPSEReturnIndicator", c.EReturnIndicator),

      QEV_COLUMN("CCCCStatus", k.Status),
      QEV_COLUMN("CCCCLastChange", k.LastChange),
      QEV_COLUMN("CCCCClosedClearing", k.ClosedClearing),
      QEV_COLUMN("CCCCSettlementBankCode", k.SettlementBankCode),
      QEV_COLUMN("CCCCSettlementBankShortName", k.SettlementBankShortName),
      QEV_COLUMN("CCCCSettlementBankFullName", k.SettlementBankFullName),
      QEV_COLUMN("CCCCDebitAgencySortCode", k.DebitAgencySortCode),
      QEV_COLUMN("CCCCReturnIndicator", k.ReturnIndicator),
      QEV_COLUMN("CCCCGBNIIndicator", k.GBNIIndicator),

      QEV_COLUMN("FPSStatus", f.Status),
      QEV_COLUMN("FPSLastChange", f.LastChange),
      QEV_COLUMN("FPSClosedClearing", f.ClosedClearing),
      QEV_COLUMN("FPSRedirectedFromFlag", f.RedirectedFromFlag),
      QEV_COLUMN("FPSRedirectToSortCode", f.RedirectToSortCode),
      QEV_COLUMN("FPSSettlementBankConnection", f.SettlementBankConnection),
      QEV_COLUMN("FPSSettlementBank", f.SettlementBank),
      QEV_COLUMN("FPSSettlementBankShortName", f.SettlementBankShortName),
      QEV_COLUMN("FPSSettlementBankFullName", f.SettlementBankFullName),
      QEV_COLUMN("FPSHandlingBankConnection", f.HandlingBankConnection),
      QEV_COLUMN("FPSHandlingBank", f.HandlingBank),
      QEV_COLUMN("FPSHandlingBankShortName", f.HandlingBankShortName),
      QEV_COLUMN("FPSHandlingBankFullName", f.HandlingBankFullName),
      QEV_COLUMN("FPSAccountNumberedFlag", f.AccountNumberedFlag),
      QEV_COLUMN("FPSAgencyType", f.AgencyType),
  };
#undef QEV_COLUMN
}

void appendRow(const std::vector<std::string> &fields, std::string *csv) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) *csv += ',';
    *csv += csvQuoted(fields[i]);
  }
  *csv += '\n';
}

std::string withSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

bool dumpBranchDirectory(const std::string &dir, std::string *csv, std::string *error) {
  const std::string path = withSeparator(dir);
  if (path.size() >= sizeof VQDir) {
    *error = dir + ": the path is longer than the engine's " + std::to_string(sizeof VQDir - 1) + " characters";
    return false;
  }
  closeData();
  SetDataPath(path.c_str());
  csv->clear();
  appendRow(branchColumns(), csv);
  // Keys above 100000 address another data set, so record numbers stop below.
  for (long n = 2;; ++n) {
    if (n > qev::kMaxRecords) {
      *error = dir + ": more branch records than record keys can address";
      closeData();
      return false;
    }
    const long rc = JumpToRecord(n);
    if (rc == QEV_ERR_OPENING_FILES) {
      *error = dir + ": holds no data set the engine can open";
      closeData();
      return false;
    }
    if (rc != QEV_OK) break;
    {
      qev::EngineLock lock;
      tlsType *S = nullptr;
      qev::getTls(&S);
      if (S->crushed.sortCode == kEndMarkerSortCode) break;
    }
    Presented p;
    GetBankRecord(&p.bank);
    GetBACSRecord(&p.bacs);
    GetCHAPSRecord(&p.chaps);
    GetCCCCRecord(&p.cccc);
    GetFPSRecord(&p.fps);
    const std::unordered_map<std::string, std::string> values = valuesOf(p);
    std::vector<std::string> row;
    for (const std::string &column : branchColumns()) {
      auto it = values.find(column);
      if (it == values.end()) {
        std::fprintf(stderr, "qevbuild: internal error: dump has no column %s\n", column.c_str());
        std::abort();
      }
      row.push_back(it->second);
    }
    appendRow(row, csv);
  }
  closeData();
  return true;
}

}  // namespace qevbuild
