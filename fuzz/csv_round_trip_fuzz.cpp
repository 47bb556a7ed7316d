// A branch directory CSV through the compiler, the engine and the dump: when
// the compiler takes a CSV, presenting every record through JumpToRecord and
// the five presentation functions shows every text value as written (in
// capitals or display capitals), the dump of the compiled data set compiles
// again, and to the same two files.  When it refuses, nothing crashes.
//
// The input: a first byte whose lowest bit chooses the form of the rest.
//   0: the rest is the CSV text itself.
//   1: a byte n and n column numbers (into the dump's column list; SortCode
//      is always the first column, repeats are dropped), then rows separated
//      by newlines of fields separated by tabs, each written quoted as the
//      dump quotes it.  This reaches the rules of each kind of value more
//      often than CSV text does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bank_code_index.h"
#include "branch_csv.h"
#include "branch_directory.h"
#include "fuzz_support.h"
#include "qevbank.h"

namespace {

// The structured form stops after this many data rows, whatever input is left.
constexpr size_t kMaxRows = 8;

// A presented text field has a fixed width, so all N characters are taken without stopping at a
// NUL, and only trailing spaces go. For a field of spaces find_last_not_of gives npos, npos + 1
// wraps to 0 and the whole text is erased, leaving "".
template <size_t N>
std::string field(const char (&f)[N]) {
  std::string s(f, N);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
// One-character fields have no array to trim; a lone space stands for the empty value there.
std::string field(char c) { return c == ' ' ? "" : std::string(1, c); }

using Presented = qevbuild::PresentedBranch;

// How a text column is presented: in plain capitals or display capitals.
// Bank names are taken from the bank-code index when the CSV leaves them
// empty, so only a name the CSV gives is compared.
enum class Shown { Capitals, Display, BankName };
// Ties a CSV column, by its header name, to the presented field that must show it and to the form
// in which it is shown.
struct TextColumn {
  const char *name;
  Shown shown;
  std::function<std::string(const Presented &)> value;
};

// The type of the record's member chooses the overload of field: the template for arrays, the
// other for a single char. The lambda captures nothing, so the table can outlive the records it is
// applied to.
#define QEV_TEXT(name, shown, rec, f) \
  TextColumn { name, Shown::shown, [](const Presented &p) { return field(p.rec.f); } }

const std::vector<TextColumn> &textColumns() {
  // Built on the first call and kept for later inputs, since the table depends on no input.
  static const std::vector<TextColumn> columns = {
      QEV_TEXT("BankBIC", Capitals, bank, BankBIC),
      QEV_TEXT("BranchBIC", Capitals, bank, BranchBIC),
      QEV_TEXT("ShortBranchTitle", Display, bank, ShortBranchTitle),
      QEV_TEXT("CentralBankCountryCode", Capitals, bank, CentralBankCountryCode),
      QEV_TEXT("SupervisoryBody", Capitals, bank, SupervisoryBody),
      QEV_TEXT("BranchTypeIndicator", Capitals, bank, BranchTypeIndicator),
      QEV_TEXT("MajorLocationName", Display, bank, MajorLocationName),
      QEV_TEXT("MinorLocationName", Display, bank, MinorLocationName),
      QEV_TEXT("BranchName", Display, bank, BranchName),
      QEV_TEXT("BranchName2", Display, bank, BranchName2),
      QEV_TEXT("FullBranchTitle", Display, bank, FullBranchTitle),
      QEV_TEXT("OwnerBankShortName", Display, bank, OwnerBankShortName),
      QEV_TEXT("OwnerBankFullName", Display, bank, OwnerBankFullName),
      QEV_TEXT("Property", Display, bank, Property),
      QEV_TEXT("Street", Display, bank, Street),
      QEV_TEXT("Locality", Display, bank, Locality),
      QEV_TEXT("Town", Display, bank, Town),
      QEV_TEXT("County", Display, bank, County),
      QEV_TEXT("Postcode", Capitals, bank, Postcode),
      QEV_TEXT("BACSStatus", Capitals, bacs, Status),
      QEV_TEXT("BACSRedirectedFromFlag", Capitals, bacs, RedirectedFromFlag),
      QEV_TEXT("BACSSettlementBankShortName", BankName, bacs, SettlementBankShortName),
      QEV_TEXT("BACSSettlementBankFullName", BankName, bacs, SettlementBankFullName),
      QEV_TEXT("BACSHandlingBankShortName", BankName, bacs, HandlingBankShortName),
      QEV_TEXT("BACSHandlingBankFullName", BankName, bacs, HandlingBankFullName),
      QEV_TEXT("CHAPSPStatus", Capitals, chaps, PStatus),
      QEV_TEXT("CHAPSPSettlementBankShortName", BankName, chaps, PSettlementBankShortName),
      QEV_TEXT("CHAPSPSettlementBankFullName", BankName, chaps, PSettlementBankFullName),
      QEV_TEXT("CHAPSEStatus", Capitals, chaps, EStatus),
      QEV_TEXT("CHAPSEEuroRoutingBICBank", Capitals, chaps, EEuroRoutingBICBank),
      QEV_TEXT("CHAPSEEuroRoutingBICBranch", Capitals, chaps, EEuroRoutingBICBranch),
      QEV_TEXT("CHAPSESettlementBankShortName", BankName, chaps, ESettlementBankShortName),
      QEV_TEXT("CHAPSESettlementBankFullName", BankName, chaps, ESettlementBankFullName),
      QEV_TEXT("CHAPSEReturnIndicator", Capitals, chaps, EReturnIndicator),
      QEV_TEXT("CCCCStatus", Capitals, cccc, Status),
      QEV_TEXT("CCCCSettlementBankShortName", BankName, cccc, SettlementBankShortName),
      QEV_TEXT("CCCCSettlementBankFullName", BankName, cccc, SettlementBankFullName),
      QEV_TEXT("CCCCReturnIndicator", Capitals, cccc, ReturnIndicator),
      QEV_TEXT("CCCCGBNIIndicator", Capitals, cccc, GBNIIndicator),
      QEV_TEXT("FPSStatus", Capitals, fps, Status),
      QEV_TEXT("FPSRedirectedFromFlag", Capitals, fps, RedirectedFromFlag),
      QEV_TEXT("FPSSettlementBankShortName", BankName, fps, SettlementBankShortName),
      QEV_TEXT("FPSSettlementBankFullName", BankName, fps, SettlementBankFullName),
      QEV_TEXT("FPSHandlingBankShortName", BankName, fps, HandlingBankShortName),
      QEV_TEXT("FPSHandlingBankFullName", BankName, fps, HandlingBankFullName),
      QEV_TEXT("FPSAgencyType", Capitals, fps, AgencyType),
  };
  return columns;
}
#undef QEV_TEXT

// Strips spaces only, at both ends; a tab inside a quoted value stays part of it. A value of
// nothing but spaces becomes "", which counts as not given.
std::string trimmed(const std::string &v) {
  const size_t b = v.find_first_not_of(' ');
  return b == std::string::npos ? "" : v.substr(b, v.find_last_not_of(' ') - b + 1);
}

// Changes a to z only and ignores the locale, so bytes above 127 pass through unchanged.
std::string upper(const std::string &s) {
  std::string u = s;
  for (char &c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// What the presentation shows for a CSV value.
std::string expectedShown(Shown shown, const std::string &csv) {
  std::string u = upper(csv);
  if (shown == Shown::Capitals) return u;
  // One byte more than strncpy may fill, so the text stays terminated. At most 255 characters of a
  // display value are compared, and a NUL within the value ends it.
  char buf[256] = {};
  std::strncpy(buf, u.c_str(), sizeof buf - 1);
  // Works in place on the capitals. The expected text comes from the library's own Capitalise, so
  // the comparison asks whether the presentation agrees with that function.
  Capitalise(buf, static_cast<long>(std::strlen(buf)));
  return buf;
}

// The abort is what makes the fuzzer keep the input as a failure; callers rely on it not
// returning.
[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "csv_round_trip: %s\n", why.c_str());
  std::abort();
}

// The CSV of the structured form.
std::string buildCsv(qevfuzz::Input &in) {
  const std::vector<std::string> &all = qevbuild::branchColumns();
  std::vector<size_t> columns = {0};
  // The count is read once, before the column bytes. When the input runs out u8 gives 0, which
  // names the first column, already present, so the remaining turns add nothing.
  for (size_t n = in.u8(), i = 0; i < n; ++i) {
    const size_t c = in.u8() % all.size();
    bool seen = false;
    for (size_t k : columns) seen = seen || k == c;
    if (!seen) columns.push_back(c);
  }
  std::string csv;
  for (size_t i = 0; i < columns.size(); ++i) csv += (i ? "," : "") + all[columns[i]];
  csv += "\n";
  for (size_t r = 0; r < kMaxRows && in.left() > 0; ++r) {
    const std::string line = in.until('\n');
    // Start of the next field in the line. After the last field it is line.size() + 1, which tells
    // an empty last field from no field at all: with "a" and a tab, at becomes 2, equal to the
    // size, so a second, empty field is read, and then 3, past it.
    size_t at = 0;
    // The columns drive the loop, so each row gets one value per column: a short line is filled up
    // with empty values and surplus fields are dropped.
    for (size_t i = 0; i < columns.size(); ++i) {
      std::string value;
      if (at <= line.size()) {
        const size_t tab = line.find('\t', at);
        value = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        at = tab == std::string::npos ? line.size() + 1 : tab + 1;
      }
      csv += (i ? "," : "") + qevbuild::csvQuoted(value);
    }
    csv += "\n";
  }
  return csv;
}

// False means that either stage refused the CSV, with the build's error text dropped. On success
// directory holds the parsed branches and image the two files built from them.
bool compile(const std::string &csv, qevbuild::BranchDirectory *directory, qevbuild::DatasetImage *image) {
  if (!qevbuild::parseBranchCsv(csv, "fuzz.csv", directory)) return false;
  std::string error;
  return qevbuild::buildBranchDataset(directory->branches, image, &error);
}

// Every text column of every row, as presented, against the CSV.
void checkPresented(const std::string &csv, const qevbuild::BranchDirectory &directory) {
  // The CSV is split again into raw fields, so the comparison starts from the text as written and
  // not from the compiler's branches.
  std::vector<qevbuild::CsvRow> rows;
  std::string error;
  if (!qevbuild::parseCsv(csv, "fuzz.csv", &rows, &error)) fail("the CSV the compiler took does not parse: " + error);
  // The extra row is the header. Rows and branches must match one to one, as row i + 1 is compared
  // with branch i below.
  if (rows.size() != directory.branches.size() + 1) fail("the compiler's rows are not the CSV's rows");
  std::map<std::string, size_t> columnOf;
  for (size_t c = 0; c < rows[0].fields.size(); ++c) {
    const std::string &name = rows[0].fields[c].text;
    const size_t b = name.find_first_not_of(" \t");
    // Header names are matched without surrounding spaces and tabs, and blank ones are skipped. If
    // a name occurs twice, the later column is the one compared.
    if (b != std::string::npos) columnOf[name.substr(b, name.find_last_not_of(" \t") - b + 1)] = c;
  }
  const std::vector<int32_t> numbers = qevbuild::recordNumbers(directory.branches);
  for (size_t i = 0; i < directory.branches.size(); ++i) {
    const std::string where = "row " + std::to_string(i + 1) + " (record " + std::to_string(numbers[i]) + ")";
    if (JumpToRecord(numbers[i]) != QEV_OK) fail(where + ": JumpToRecord refused a compiled record");
    Presented p;
    // A field that the engine leaves unwritten keeps its NULs, which field does not strip, so it
    // fails even against an empty CSV value.
    std::memset(&p, 0, sizeof p);
    // GetBankRecord reports success as 0, the four scheme functions as 1.
    if (GetBankRecord(&p.bank) != 0 || GetBACSRecord(&p.bacs) != 1 || GetCHAPSRecord(&p.chaps) != 1 ||
        GetCCCCRecord(&p.cccc) != 1 || GetFPSRecord(&p.fps) != 1)
      fail(where + ": a presentation function failed");
    if (p.bank.RecNo != numbers[i]) fail(where + ": RecNo " + std::to_string(p.bank.RecNo));
    const std::vector<qevbuild::CsvField> &fields = rows[i + 1].fields;
    // A column absent from the header and a row too short to reach it both give "", so such a
    // field is expected to be presented as blank.
    auto csvValue = [&](const std::string &name) {
      auto it = columnOf.find(name);
      return it == columnOf.end() || it->second >= fields.size() ? std::string() : trimmed(fields[it->second].text);
    };
    const std::string sortCode = csvValue("SortCode");
    // Only a value of exactly six characters is compared as written; any other length is passed
    // over.
    if (sortCode.size() == 6 && field(p.bank.SortCode) != sortCode)
      fail(where + ": SortCode \"" + sortCode + "\" presented as \"" + field(p.bank.SortCode) + "\"");
    for (const TextColumn &c : textColumns()) {
      const std::string value = csvValue(c.name);
      if (c.shown == Shown::BankName && value.empty()) continue;
      // BankName differs from Display only in being skipped when empty; a name that is given is
      // expected in display capitals.
      const std::string want = expectedShown(c.shown == Shown::Capitals ? Shown::Capitals : Shown::Display, value);
      const std::string got = c.value(p);
      if (got != want)
        fail(where + ", column " + c.name + ": \"" + value + "\" presented as \"" + got + "\", expected \"" + want +
             "\"");
    }
  }
}

}  // namespace

// Refused input ends the run early without touching the engine. Accepted input is installed,
// presented, dumped and compiled a second time, and any disagreement on the way aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  std::string csv;
  if (in.u8() & 1) {
    csv = buildCsv(in);
  } else {
    const std::vector<uint8_t> rest = in.rest();
    csv.assign(rest.begin(), rest.end());
  }
  qevbuild::BranchDirectory directory;
  qevbuild::DatasetImage image;
  if (!compile(csv, &directory, &image)) return 0;

  // Has to precede checkPresented and the dump: the first asks the engine for records, the second
  // reads the directory these files are written to.
  qevfuzz::installDataset({image.bacs, image.bacsi});
  checkPresented(csv, directory);

  std::string dumped, error;
  if (!qevbuild::dumpBranchDirectory(qevfuzz::scratchDir(), &dumped, &error)) fail("the dump failed: " + error);
  qevbuild::BranchDirectory again;
  qevbuild::DatasetImage image2;
  // Parsed on its own first because compile returns no reason; here the first error can be
  // reported together with the dump.
  if (!qevbuild::parseBranchCsv(dumped, "dump.csv", &again))
    fail("the compiler refuses the dump: " + (again.errors.empty() ? std::string() : again.errors[0]) + "\n" + dumped);
  if (!compile(dumped, &again, &image2)) fail("the dump's branches do not build");
  if (again.branches.size() != directory.branches.size()) fail("the dump holds another number of branches");
  // The files must agree byte for byte, so a value that the dump loses or alters is caught even if
  // no presentation function shows it.
  if (image2.bacs != image.bacs || image2.bacsi != image.bacsi)
    fail("compiling the dump gives other files\nCSV:\n" + csv + "dump:\n" + dumped);
  // Leaves no engine state from this data set for the next input.
  qevfuzz::resetEngine();
  return 0;
}
