/*
 * Turns the text of a branch directory into branch records, or into a sorted list of what is wrong
 * with it and where. Control runs from readBranchCsv through parseBranchCsv, which splits the text
 * with parseCsv, maps the header's columns and passes the rows of the right width to
 * readBranchRows. There a RowReader for each row checks and converts its fields, and checkBanks
 * then compares bank names across the rows. Readers add to one shared problem list and carry on,
 * so a single run can report many mistakes. One problem is enough for parseBranchCsv to return no
 * branches.
 */
#include "branch_csv.h"

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "crush_writer.h"
#include "input_file.h"
#include "input_limits.h"
#include "search/search.h"

namespace qevbuild {

// ---------------------------------------------------------------------------
// CSV text

namespace {

// Line breaks inside a (quoted) field: LF, CR LF or a lone CR.
long breaksIn(const std::string &s) {
  // A CR LF pair is counted once, at its LF: "a\r\nb\rc" holds two breaks.
  long count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n')
      ++count;
    else if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))
      ++count;
  }
  return count;
}

// What the two parser callbacks share, passed to them as a void pointer: fields gather in
// `current` until the row ends and is moved to *rows.
struct ParseState {
  std::vector<CsvRow> *rows;
  CsvRow current;
  long line = 1;  // the line being fed to the parser
};

void onField(void *data, size_t len, void *state) {
  auto *s = static_cast<ParseState *>(state);
  CsvField f;
  // A null pointer from the parser leaves the text empty.
  if (data) f.text.assign(static_cast<const char *>(data), len);
  // The parser reports a field when it reaches its end, on the line being fed.
  f.line = s->line - breaksIn(f.text);
  if (s->current.fields.empty()) s->current.line = f.line;
  s->current.fields.push_back(std::move(f));
}

void onRowEnd(int, void *state) {
  auto *s = static_cast<ParseState *>(state);
  s->rows->push_back(std::move(s->current));
  // A moved-from row has no promised contents, so a fresh one is put in its place before the next
  // field arrives.
  s->current = CsvRow{};
}

}  // namespace

// On failure *rows is empty and *error holds the file name, line and field number of the place the
// parser stopped.
bool parseCsv(std::string_view text, const std::string &fileName, std::vector<CsvRow> *rows, std::string *error) {
  rows->clear();
  // A UTF-8 byte order mark would otherwise become part of the first column's name, and the header
  // would not be recognised.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  csv_parser parser;
  // The strict options make a misplaced quote an error while parsing, and a quoted field still
  // open at the end of the text an error in csv_fini.
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    *error = fileName + ": the CSV reader could not start";
    return false;
  }
  ParseState state{rows, {}, 1};
  // The way out for a failure once the parser is started: the message is taken from the parser
  // before it is freed, and rows already gathered are dropped. The column is the number of
  // finished fields in the current row plus one.
  auto fail = [&]() {
    *error = fileName + ":" + std::to_string(state.line) + ":" + std::to_string(state.current.fields.size() + 1) +
             ": malformed CSV: " + csv_strerror(csv_error(&parser));
    csv_free(&parser);
    rows->clear();
    return false;
  };
  // Fed one line at a time, so that each field knows its line.
  size_t pos = 0;
  while (pos < text.size()) {
    // Finds the end of the line, break included. CR LF is taken as one break, so that it advances
    // the line count by one; a last line without a break ends with the text.
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    // The parser reports an error by consuming fewer bytes than it was given.
    if (csv_parse(&parser, text.data() + pos, end - pos, onField, onRowEnd, &state) != end - pos) return fail();
    pos = end;
    ++state.line;
  }
  // The loop has counted one past the last line fed. A last row without a line break is only
  // delivered by csv_fini, and its fields must get the line they are on.
  --state.line;
  if (csv_fini(&parser, onField, onRowEnd, &state) != 0) return fail();
  csv_free(&parser);
  return true;
}

bool readWholeFile(const std::string &path, std::string *contents, std::string *error) {
  return qevtools::readInputFile(path, kMaxSourceFileBytes, contents, error);
}

// Quotes a field that holds a comma, quote or line break, and also one with a blank at either end,
// which a CSV reader may trim when it is not quoted.
std::string csvQuoted(const std::string &field) {
  const bool plain = field.find_first_of(",\"\r\n") == std::string::npos &&
                     (field.empty() || (field.front() != ' ' && field.front() != '\t' && field.back() != ' ' &&
                                        field.back() != '\t'));
  if (plain) return field;
  // Room for the worst case, every character a quote to be doubled, plus the two enclosing quotes;
  // csv_write returns the length used. For a\"b the buffer is 8 bytes and the result 6.
  std::string out(field.size() * 2 + 2, '\0');
  out.resize(csv_write(&out[0], out.size(), field.data(), field.size()));
  return out;
}

// ---------------------------------------------------------------------------
// Branch columns

const std::vector<std::string> &branchColumns() {
#define QEVBUILD_COLUMN_NAME(column, record, field) #column,
  // Built once from the column list. A name's position here is also its index in the fileColumn
  // vectors, so the two must keep the same order.
  static const std::vector<std::string> columns = {QEVBUILD_BRANCH_COLUMNS(QEVBUILD_COLUMN_NAME)};
#undef QEVBUILD_COLUMN_NAME
  return columns;
}

namespace {

// Looked up for every field a row reads: by view, so that a name is not
// copied for each look-up.
size_t columnIndex(std::string_view name) {
  // The keys are views of the strings in branchColumns(), which is static and never changed, so
  // they stay valid as long as the map does.
  static const std::unordered_map<std::string_view, size_t> index = [] {
    std::unordered_map<std::string_view, size_t> m;
    for (size_t i = 0; i < branchColumns().size(); ++i) m.emplace(branchColumns()[i], i);
    return m;
  }();
  auto it = index.find(name);
  // Names come from this program's own calls and not from the file, so an unknown one is a
  // programming mistake and stops the run.
  if (it == index.end()) {
    std::fprintf(stderr, "qevbuild: internal error: no column %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return it->second;
}

using Problem = BranchProblem;

// False for an empty text, so callers that allow an empty field must test for that first.
bool allDigits(const std::string &s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

// Padded to four digits for messages: 45 is shown as "0045".
std::string bankCodeText(int32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(code));
  return buf;
}

// 2000 is a leap year, 1900 is not.
bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A settlement or handling bank of a row, with the names the row gives it.
struct NamedBank {
  // The column names are not copied; the pointers must stay valid until checkBanks has run, as the
  // literals in readRow do. A code of 0 means that the row gives none.
  const char *codeColumn, *shortColumn, *fullColumn;
  int32_t code;
};

// The fields of one row, read column by column into a BranchRecord.
class RowReader {
 public:
  // The row, the column map and the problem list are referred to and not copied, so they must
  // outlive the reader, which checkBanks still uses after all rows have been read.
  RowReader(const CsvRow &row, const std::vector<long> &fileColumn, std::vector<Problem> *problems)
      : row_(row), fileColumn_(fileColumn), problems_(problems) {}

  // The trimmed text of a column; empty when the file has no such column.
  std::string value(const char *name) const {
    // The map holds file columns counted from 1, with 0 for a column the file lacks, so column 3
    // is fields[2]. The index is not checked here: the row must have as many fields as the header,
    // which parseBranchCsv sees to.
    const long c = fileColumn_[columnIndex(name)];
    if (c == 0) return std::string();
    const std::string &s = row_.fields[static_cast<size_t>(c - 1)].text;
    // Only spaces and tabs are trimmed, and a field of nothing else counts as empty. In "  12 "
    // the text starts at 2 and ends at 3, giving two characters.
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
  }
  bool present(const char *name) const { return !value(name).empty(); }

  // Where a column's field lies: its line and column in the file (the row's
  // line and column 1 when the file has no such column).
  long lineOf(const char *name) const {
    const long c = fileColumn_[columnIndex(name)];
    return c == 0 ? row_.line : row_.fields[static_cast<size_t>(c - 1)].line;
  }
  long columnOf(const char *name) const {
    const long c = fileColumn_[columnIndex(name)];
    return c == 0 ? 1 : c;
  }

  // Records the problem and lets the reading go on, so one row can report several. checkBanks
  // calls this too, after the row has been read.
  void fail(const char *name, const std::string &rule) {
    ok_ = false;
    problems_->push_back({lineOf(name), columnOf(name), name, rule});
  }
  bool ok() const { return ok_; }

  // An empty field is allowed and leaves 0, as does a refused one. Leading zeros count towards the
  // six digits but not the value: "001234" becomes 1234.
  void sortCode(const char *name, int32_t *out) {
    const std::string v = value(name);
    *out = 0;
    if (v.empty()) return;
    if (v.size() != 6 || !allDigits(v)) return fail(name, quoted(v) + " is not a sort code of six digits");
    *out = std::atoi(v.c_str());
  }

  void branchSortCode(const char *name, int32_t *out) {
    // Tested first, because sortCode takes an empty field without complaint and leaves the same 0
    // as "000000", which has its own message.
    if (!present(name)) return fail(name, "a sort code is required");
    sortCode(name, out);
    // ok_ covers the whole row, so this shows whether sortCode failed only because the sort code
    // is the first field read. After an earlier failure the two checks below would be skipped.
    if (!ok_) return;
    if (*out == 0) return fail(name, "000000 is not the sort code of a branch");
    if (*out >= 100 && *out <= 2699) return fail(name, "sort codes 000100 to 002699 cannot be indexed");
  }

  void text(const char *name, size_t width, size_t chars, std::string *out) {
    const std::string v = value(name);
    uint8_t scratch[128];
    std::string why;
    // Packing is tried only to learn whether the text fits its stored field; the bytes in scratch
    // are not used. The record keeps the trimmed text as given, and a refused text leaves *out
    // untouched.
    if (!packText(v, width, chars, scratch, &why)) return fail(name, why);
    *out = v;
  }

  // A crushed field of the record, stored and presented as the field table
  // says.
  void text(const char *name, qev::BranchField f, std::string *out) {
    text(name, qev::fieldInfo(f).width, qev::fieldInfo(f).shown, out);
  }

  // A postcode must read back as the search reads a typed one: a text the
  // search would repair (a zero for an O, missing space) could never be found.
  void postcode(const char *name, std::string *out) {
    text(name, qev::BranchField::postcode, out);
    // Either no postcode was given or text() has already refused it, and then there is nothing
    // more to report.
    if (out->empty()) return;
    std::string upper = crushNormalised(*out);
    char searched[16] = {};
    qev::searchPostcode(upper.c_str(), searched);
    // The comparison is with the normalised text, so a difference that normalising removes is not
    // held against the postcode.
    if (upper != searched)
      return fail(name, quoted(*out) + " is not a postcode in its written form; a search reads it as " +
                            quoted(searched));
  }

  void rawChar(const char *name, char *out) {
    const std::string v = value(name);
    *out = ' ';
    if (v.empty()) return;
    // As an unsigned value, a byte above 127 is seen as too large and not as negative. A character
    // of several bytes is already refused by its length.
    const unsigned char c = static_cast<unsigned char>(v[0]);
    if (v.size() != 1 || c < 33 || c > 126) return fail(name, quoted(v) + " is not a single printable character");
    *out = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }

  void date(const char *name, int32_t *out) {
    const std::string v = value(name);
    *out = 0;
    if (v.empty()) return;
    // The length is tested first, so that the indexes and substrings after it stay inside the
    // text, and atoi below is given nothing but digits.
    if (v.size() != 10 || v[2] != '/' || v[5] != '/' || !allDigits(v.substr(0, 2)) || !allDigits(v.substr(3, 2)) ||
        !allDigits(v.substr(6, 4)))
      return fail(name, quoted(v) + " is not a date written DD/MM/YYYY");
    const int d = std::atoi(v.substr(0, 2).c_str()), m = std::atoi(v.substr(3, 2).c_str()),
              y = std::atoi(v.substr(6, 4).c_str());
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index into the table. 29/02/2000 passes, since
    // February then has 28 + 1 days; 29/02/1900 is refused.
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0))
      return fail(name, quoted(v) + " is not a real date");
    // The stored year has three digits counted from 1800.
    if (y < 1800 || y > 2799) return fail(name, quoted(v) + " lies outside the years 1800 to 2799");
    *out = dateNumber(d, m, y);
  }

  // False when the value is not a number of up to `digits` digits.
  bool number(const char *name, size_t digits, int32_t *out) {
    // An empty field is a valid 0 and returns true. The limit counts characters, leading zeros
    // included, so "007" is refused where two digits are allowed.
    const std::string v = value(name);
    *out = 0;
    if (v.empty()) return true;
    if (!allDigits(v) || v.size() > digits) {
      fail(name, quoted(v) + " is not a number of up to " + std::to_string(digits) +
                     (digits == 1 ? " digit" : " digits"));
      return false;
    }
    *out = std::atoi(v.c_str());
    return true;
  }

  // A number of the record, up to the digits of its presented field.
  bool number(const char *name, qev::BranchField f, int32_t *out) { return number(name, qev::fieldInfo(f).shown, out); }
  bool number(const char *name, qev::ExtensionField f, int32_t *out) { return number(name, qev::fieldInfo(f).shown, out); }

  // Presented at most 8 characters wide.
  void phone(const char *name, int32_t *out) {
    const std::string v = value(name);
    *out = 0;
    if (v.empty()) return;
    // A number that phoneNumberValue cannot convert gets the same message as one that is too long
    // or not all digits.
    if (!allDigits(v) || v.size() > 8 || !phoneNumberValue(v, out))
      return fail(name, quoted(v) + " is not a telephone number of up to 8 digits");
  }

  // Presented at most 5 characters wide.
  void dialling(const char *name, int32_t *out) {
    const std::string v = value(name);
    *out = 0;
    if (v.empty()) return;
    if (!allDigits(v) || v.size() > 5) return fail(name, quoted(v) + " is not a dialling code of up to 5 digits");
    // This and the next check come before diallingCodeValue so that these two cases get a message
    // saying what is wrong. "0131" passes both: its second digit is not 0.
    if (v == "0") return fail(name, "\"0\" has no stored form: a dialling code needs a digit after its 0");
    if (v.size() > 1 && v[0] == '0' && v[1] == '0')
      return fail(name, quoted(v) + " has no stored form: a dialling code cannot begin with two zeros");
    if (!diallingCodeValue(v, out)) return fail(name, quoted(v) + " has no stored form");
  }

  // A fax number is presented as a plain number, so a leading zero would be
  // lost.
  void faxNumber(const char *name, int32_t *out) {
    const std::string v = value(name);
    *out = 0;
    if (v.empty()) return;
    // Eight digits stay below 100000000, so the value fits the 32-bit field.
    if (!allDigits(v) || v.size() > 8) return fail(name, quoted(v) + " is not a fax number of up to 8 digits");
    if (v[0] == '0') return fail(name, quoted(v) + " has no stored form: a fax number cannot begin with 0");
    *out = std::atoi(v.c_str());
  }

  // A crushed flag: "Y" when set, nothing otherwise.
  void flag(const char *name, std::string *out) {
    bool set = false;
    // An empty field counts as not set; after a bad value *out is left as it was.
    if (yesNo(name, &set)) *out = set ? "Y" : "";
  }

  // A raw flag: 'Y', 'N' or a space.
  void rawFlag(const char *name, char *out) {
    bool set = false;
    *out = ' ';
    // Empty must be told apart from no here: yesNo reads both as false, so without the test for
    // presence an empty field would be stored as 'N' and not as a space.
    if (present(name) && yesNo(name, &set)) *out = set ? 'Y' : 'N';
  }

  // A settlement or handling bank: its code, and its names for the check
  // against the owning bank of that code.
  void bank(const char *codeColumn, qev::BranchField f, const char *shortColumn, const char *fullColumn, int32_t *out) {
    bank(codeColumn, qev::fieldInfo(f).shown, shortColumn, fullColumn, out);
  }
  void bank(const char *codeColumn, qev::ExtensionField f, const char *shortColumn, const char *fullColumn, int32_t *out) {
    bank(codeColumn, qev::fieldInfo(f).shown, shortColumn, fullColumn, out);
  }
  // An empty code is listed as well, with the value 0, so that checkBanks can refuse a name that
  // comes without its code.
  void bank(const char *codeColumn, size_t digits, const char *shortColumn, const char *fullColumn, int32_t *out) {
    // A code that cannot be read is reported once, not again for its names.
    if (number(codeColumn, digits, out)) banks.push_back({codeColumn, shortColumn, fullColumn, *out});
  }

  // Filled while the row is read and used by checkBanks once all rows are known.
  std::vector<NamedBank> banks;

 private:
  // Letter case is ignored, but only the single letters count: "y" is taken and "yes" refused.
  bool yesNo(const char *name, bool *set) {
    std::string v = value(name);
    for (char &c : v)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (v == "1" || v == "Y") {
      *set = true;
      return true;
    }
    if (v.empty() || v == "0" || v == "N") {
      *set = false;
      return true;
    }
    // The value is read again because v has been changed to capitals, and the message should quote
    // what the file says.
    fail(name, quoted(value(name)) + " is not a flag: 1, 0, Y, N or empty");
    return false;
  }

  const CsvRow &row_;
  const std::vector<long> &fileColumn_;
  std::vector<Problem> *problems_;
  bool ok_ = true;
};

// Moves one row into its record. SortCode has to stay first, because branchSortCode relies on
// nothing having failed before it. The order of the rest does not affect the report, which is
// sorted by place. A column missing from the file reads as an empty field.
void readRow(RowReader &in, BranchRecord *r) {
  using F = qev::BranchField;
  in.branchSortCode("SortCode", &r->sortCode);
  in.text("BankBIC", F::bankBIC, &r->bankBIC);
  in.text("BranchBIC", F::branchBIC, &r->branchBIC);
  in.number("SubBranchSuffix", F::subBranchSuffix, &r->subBranchSuffix);
  in.text("ShortBranchTitle", F::shortBranchTitle, &r->shortBranchTitle);
  in.text("CentralBankCountryCode", F::centralBankCountryCode, &r->centralBankCountryCode);
  in.text("SupervisoryBody", F::supervisoryBody, &r->supervisoryBody);
  in.date("DeletedDate", &r->deletedDate);
  in.text("BranchTypeIndicator", F::branchTypeIndicator, &r->branchTypeIndicator);
  in.sortCode("MainBranchSortCode", &r->mainBranchSortCode);
  in.text("MajorLocationName", F::majorLocationName, &r->majorLocationName);
  in.text("MinorLocationName", F::minorLocationName, &r->minorLocationName);
  in.text("BranchName", F::branchName, &r->branchName);
  in.text("BranchName2", F::branchName2, &r->branchName2);
  in.text("FullBranchTitle", F::fullBranchTitle, &r->fullBranchTitle);
  in.text("OwnerBankShortName", F::ownerBankShortName, &r->ownerBankShortName);
  in.text("OwnerBankFullName", F::ownerBankFullName, &r->ownerBankFullName);
  in.number("OwnerBankCode", F::ownerBankCode, &r->ownerBankCode);
  in.text("Property", F::property, &r->property);
  in.text("Street", F::street, &r->street);
  in.text("Locality", F::locality, &r->locality);
  in.text("Town", F::town, &r->town);
  in.text("County", F::county, &r->county);
  in.postcode("Postcode", &r->postcode);
  in.dialling("STDCode", &r->stdCode);
  in.phone("Phone", &r->phone);
  in.dialling("StdCode2", &r->extension.StdCode2);
  in.phone("Phone2", &r->extension.Phone2);

  in.text("BACSStatus", F::bacsStatus, &r->bacsStatus);
  in.date("BACSLastChange", &r->bacsLastChange);
  in.date("BACSClosedClearing", &r->bacsClosedClearing);
  in.text("BACSRedirectedFromFlag", F::bacsRedirectedFromFlag, &r->bacsRedirectedFromFlag);
  in.sortCode("BACSRedirectedToSortCode", &r->bacsRedirectToSortCode);
  in.bank("BACSSettlementBankCode", F::bacsSettlementBank, "BACSSettlementBankShortName", "BACSSettlementBankFullName",
          &r->bacsSettlementBank);
  // An Irish branch (BACS status I) keeps its fax in the settlement section
  // and sub-section.
  const std::string status = crushNormalised(in.value("BACSStatus"));
  // Fax and settlement numbers share two fields of the record, so the status decides which pair of
  // columns may fill them, and a value in the other pair is refused rather than silently lost.
  if (!status.empty() && status[0] == 'I') {
    for (const char *name : {"BACSSettlementSection", "BACSSettlementSubSection"})
      if (in.present(name)) in.fail(name, "must be empty for a branch of BACS status I, whose fax is stored there");
    in.dialling("FaxSTDCode", &r->bacsSettlementSection);
    in.faxNumber("Fax", &r->bacsSettlementSubSection);
  } else {
    for (const char *name : {"FaxSTDCode", "Fax"})
      if (in.present(name)) in.fail(name, "only a branch of BACS status I has a fax number");
    in.number("BACSSettlementSection", F::bacsSettlementSection, &r->bacsSettlementSection);
    in.number("BACSSettlementSubSection", F::bacsSettlementSubSection, &r->bacsSettlementSubSection);
  }
  in.bank("BACSHandlingBankCode", F::bacsHandlingBank, "BACSHandlingBankShortName", "BACSHandlingBankFullName", &r->bacsHandlingBank);
  in.number("BACSHandlingBankStream", F::bacsHandlingBankStream, &r->bacsHandlingBankStream);
  in.flag("BACSAccountNumberedFlag", &r->bacsAccountNumberedFlag);
  in.flag("BACSDDIVoucherFlag", &r->bacsDDIVoucherFlag);
  // Six one-digit flags make the six decimal digits of one number.
  r->bacsAllowed = 0;
  for (const char *name : {"BACSAllowedDirectDebits", "BACSAllowedBankGiroCredits",
                           "BACSAllowedBuildingSocietyCredits", "BACSAllowedDividendInterestPayments",
                           "BACSAllowedDirectDebitInstructions", "BACSAllowedUnpaidChequeClaims"}) {
    // Starts at 0 for each column, so an empty or refused flag still takes up its decimal place
    // and the others keep theirs. Flags 1, 0, 1, 0, 0, 0 build 1, 10, 101, 1010, 10100 and at last
    // 101000.
    int32_t digit = 0;
    in.number(name, 1, &digit);
    r->bacsAllowed = r->bacsAllowed * 10 + digit;
  }

  in.text("CHAPSPStatus", F::chapsPStatus, &r->chapsPStatus);
  in.date("CHAPSPLastChange", &r->chapsPLastChange);
  in.date("CHAPSPClosedClearing", &r->chapsPClosedClearing);
  in.bank("CHAPSPSettlementBankCode", F::chapsPSettlementBank, "CHAPSPSettlementBankShortName", "CHAPSPSettlementBankFullName",
          &r->chapsPSettlementBank);
  in.text("CHAPSEStatus", F::chapsEStatus, &r->chapsEStatus);
  in.date("CHAPSELastChange", &r->chapsELastChange);
  in.date("CHAPSEClosedClearing", &r->chapsEClosedClearing);
  in.text("CHAPSEEuroRoutingBICBank", F::chapsEEuroRoutingBICBank, &r->chapsEEuroRoutingBICBank);
  in.text("CHAPSEEuroRoutingBICBranch", F::chapsEEuroRoutingBICBranch, &r->chapsEEuroRoutingBICBranch);
  in.bank("CHAPSESettlementBankCode", F::chapsEEuroSettlementMember, "CHAPSESettlementBankShortName", "CHAPSESettlementBankFullName",
          &r->chapsEEuroSettlementMember);
  in.rawChar("CHAPSEReturnIndicator", &r->chapsEReturnIndicator);

  in.text("CCCCStatus", F::CCCCStatus, &r->CCCCStatus);
  in.date("CCCCLastChange", &r->CCCCLastChange);
  in.date("CCCCClosedClearing", &r->CCCCClosedClearing);
  in.bank("CCCCSettlementBankCode", F::CCCCSettlementBank, "CCCCSettlementBankShortName", "CCCCSettlementBankFullName",
          &r->CCCCSettlementBank);
  in.sortCode("CCCCDebitAgencySortCode", &r->CCCCDebitAgencySortCode);
  in.rawChar("CCCCReturnIndicator", &r->CCCCReturnIndicator);
  in.rawChar("CCCCGBNIIndicator", &r->extension.ccccGBNIIndicator);

  using E = qev::ExtensionField;
  BranchExtension &e = r->extension;
  in.rawChar("FPSStatus", &e.FPSStatus);
  in.date("FPSLastChange", &e.FPSLastChange);
  in.date("FPSClosedClearing", &e.FPSClosedClearing);
  in.rawChar("FPSRedirectedFromFlag", &e.FPSRedirectedFromFlag);
  in.sortCode("FPSRedirectToSortCode", &e.FPSRedirectToSortCode);
  // A connection is presented as two digits.
  int32_t connection = 0;
  // Read into an int first, because the record's field is a single byte; two digits, at most 99,
  // fit it. number() sets its output to 0 before reading, so nothing carries over to the handling
  // bank's connection.
  in.number("FPSSettlementBankConnection", E::FPSSettlementBankConnection, &connection);
  e.FPSSettlementBankConnection = static_cast<uint8_t>(connection);
  in.bank("FPSSettlementBank", E::FPSSettlementBank, "FPSSettlementBankShortName", "FPSSettlementBankFullName", &e.FPSSettlementBank);
  in.number("FPSHandlingBankConnection", E::FPSHandlingBankConnection, &connection);
  e.FPSHandlingBankConnection = static_cast<uint8_t>(connection);
  in.bank("FPSHandlingBank", E::FPSHandlingBank, "FPSHandlingBankShortName", "FPSHandlingBankFullName", &e.FPSHandlingBank);
  in.rawFlag("FPSAccountNumberedFlag", &e.FPSAccountNumberedFlag);
  in.rawChar("FPSAgencyType", &e.FPSAgencyType);
}

// The owning bank of a code: its names as stored, and the row that first
// gave them.
struct Owner {
  // The names are kept in normalised form, the form in which checkBanks compares them.
  std::string shortName, fullName;
  long line;
};

// Every branch of one owning bank code carries the same names, and every
// settlement or handling bank named in a row agrees with the owning bank of
// its code: the data set stores only the code and presents the owning bank's
// names beside it.
void checkBanks(const std::vector<BranchRecord> &records, std::vector<RowReader> &readers) {
  // Needs records[i] and readers[i] to be the same row. Owners are gathered from all rows before
  // any settlement or handling bank is checked, since the row that owns a bank may come later in
  // the file than one that names it.
  std::map<int32_t, Owner> owners;
  for (size_t i = 0; i < records.size(); ++i) {
    const BranchRecord &r = records[i];
    // Code 0 stands for no owning bank, so such a row neither defines names nor is compared.
    if (r.ownerBankCode == 0) continue;
    Owner mine{crushNormalised(r.ownerBankShortName), crushNormalised(r.ownerBankFullName),
               readers[i].lineOf("SortCode")};
    auto found = owners.emplace(r.ownerBankCode, mine);
    if (found.second) continue;
    const Owner &first = found.first->second;
    const std::string code = bankCodeText(r.ownerBankCode);
    if (mine.shortName != first.shortName)
      readers[i].fail("OwnerBankShortName", "bank " + code + " has the short name " + quoted(first.shortName) +
                                                " on line " + std::to_string(first.line));
    if (mine.fullName != first.fullName)
      readers[i].fail("OwnerBankFullName", "bank " + code + " has the full name " + quoted(first.fullName) +
                                               " on line " + std::to_string(first.line));
  }
  for (RowReader &in : readers) {
    for (const NamedBank &b : in.banks) {
      // Pairs each name column with the Owner member it must match, so that one loop checks both
      // the short and the full name.
      const struct {
        const char *column;
        const char *what;
        std::string Owner::*name;
      } names[] = {{b.shortColumn, "short", &Owner::shortName}, {b.fullColumn, "full", &Owner::fullName}};
      for (const auto &n : names) {
        const std::string given = crushNormalised(in.value(n.column));
        // Names are optional: the code alone is enough, and only a name that is given has to
        // agree.
        if (given.empty()) continue;
        if (b.code == 0) {
          in.fail(n.column, std::string("a bank name needs its bank code in ") + b.codeColumn);
          continue;
        }
        auto owner = owners.find(b.code);
        // The data set finds a bank's name through a branch that bank owns, so without such a
        // branch the name would have nowhere to come from.
        if (owner == owners.end()) {
          in.fail(n.column, "bank " + bankCodeText(b.code) + " owns no branch in the directory, so its name cannot be stored");
          continue;
        }
        const std::string &expected = owner->second.*(n.name);
        if (given != expected)
          in.fail(n.column, quoted(given) + " is not the " + n.what + " name of bank " + bankCodeText(b.code) +
                                ", " + quoted(expected) + " (line " + std::to_string(owner->second.line) + ")");
      }
    }
  }
}

std::vector<std::string> reportOf(const std::string &fileName, std::vector<Problem> problems) {
  // Sorted before the list is cut, so the errors shown are the earliest in the file. Being stable,
  // the sort keeps problems of the same field in the order they were found.
  std::stable_sort(problems.begin(), problems.end(), [](const Problem &a, const Problem &b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  std::vector<std::string> out;
  for (size_t i = 0; i < problems.size() && i < kMaxReportedErrors; ++i)
    out.push_back(fileName + ":" + std::to_string(problems[i].line) + ":" + std::to_string(problems[i].column) +
                  ": " + (problems[i].columnName.empty() ? "" : problems[i].columnName + ": ") + problems[i].rule);
  // The remainder is given as a count: three problems over the maximum add one line saying that 3
  // more are not shown.
  if (problems.size() > kMaxReportedErrors)
    out.push_back(fileName + ": " + std::to_string(problems.size() - kMaxReportedErrors) + " more errors not shown");
  return out;
}

}  // namespace

// *out is emptied first, so after a failure it holds errors only. Malformed CSV and header
// problems end the parse at once; problems in the rows are gathered and reported together.
bool parseBranchCsv(std::string_view text, const std::string &fileName, BranchDirectory *out) {
  *out = BranchDirectory{};
  std::vector<CsvRow> rows;
  std::string error;
  if (!parseCsv(text, fileName, &rows, &error)) {
    out->errors.push_back(error);
    return false;
  }
  std::vector<Problem> problems;
  if (rows.empty()) {
    out->errors = reportOf(fileName, {{1, 1, "", "no header row"}});
    return false;
  }

  // The header: each known column once; SortCode is required.
  const std::vector<std::string> &columns = branchColumns();
  // For each known column, its place in the file counted from 1, or 0 while it has not been seen.
  // The header "Town,SortCode" puts 1 in Town's slot and 2 in SortCode's.
  std::vector<long> fileColumn(columns.size(), 0);
  const CsvRow &header = rows[0];
  for (size_t c = 0; c < header.fields.size(); ++c) {
    std::string name = header.fields[c].text;
    const size_t b = name.find_first_not_of(" \t");
    // A blank heading becomes an empty name and is then reported as an unknown column.
    name = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(" \t") - b + 1);
    const long at = static_cast<long>(c) + 1;
    auto known = std::find(columns.begin(), columns.end(), name);
    if (known == columns.end()) {
      problems.push_back({header.fields[c].line, at, "", "unknown column " + quoted(name)});
      continue;
    }
    long &slot = fileColumn[static_cast<size_t>(known - columns.begin())];
    // The first appearance keeps the slot, so a third copy of a column is also reported against
    // the first.
    if (slot != 0) {
      problems.push_back(
          {header.fields[c].line, at, "", "column " + quoted(name) + " appears twice (first as column " + std::to_string(slot) + ")"});
      continue;
    }
    slot = at;
  }
  if (fileColumn[columnIndex("SortCode")] == 0) problems.push_back({header.line, 1, "", "the column SortCode is missing"});
  // Rows are not read until the header is right, because every field is found through this map.
  if (!problems.empty()) {
    out->errors = reportOf(fileName, std::move(problems));
    return false;
  }

  std::vector<const CsvRow *> branchRows;
  for (size_t i = 1; i < rows.size(); ++i) {
    const CsvRow &row = rows[i];
    // RowReader indexes fields by the header's columns without a check, so a row of another width
    // must not reach it. The remaining rows are still read, and their problems join the same
    // report.
    if (row.fields.size() != header.fields.size()) {
      const size_t n = row.fields.size();
      // Points at the first field missing or too many. With five header columns, a row of three is
      // reported at column 4 on the row's line, and a row of seven at column 6 on the line of that
      // field.
      problems.push_back({n < header.fields.size() || n == 0 ? row.line : row.fields[header.fields.size()].line,
                          static_cast<long>(std::min(n, header.fields.size())) + 1, "",
                          "the row has " + std::to_string(n) + (n == 1 ? " field" : " fields") + ", the header " +
                              std::to_string(header.fields.size())});
      continue;
    }
    // Points into `rows`, which must not change until readBranchRows is done.
    branchRows.push_back(&row);
  }
  std::vector<BranchRecord> records;
  std::vector<long> lines;
  readBranchRows(branchRows, fileColumn, &records, &lines, &problems);
  if (!problems.empty()) {
    out->errors = reportOf(fileName, std::move(problems));
    return false;
  }
  out->lines = std::move(lines);
  out->branches = std::move(records);
  return true;
}

// Fills *records and *lines in step, one entry per row given. Both are filled even when there are
// problems, so a caller has to look at *problems before using them.
void readBranchRows(const std::vector<const CsvRow *> &rows, const std::vector<long> &fileColumn,
                    std::vector<BranchRecord> *records, std::vector<long> *lines, std::vector<BranchProblem> *problems) {
  records->clear();
  lines->clear();
  std::vector<RowReader> readers;
  // All readers are kept, not just the current one, because checkBanks needs each row's named
  // banks and reports through its reader.
  readers.reserve(rows.size());
  records->reserve(rows.size());
  for (const CsvRow *row : rows) {
    readers.emplace_back(*row, fileColumn, problems);
    records->emplace_back();
    readRow(readers.back(), &records->back());
  }
  checkBanks(*records, readers);
  // The line of the SortCode field, which is not the row's first line when a quoted field before
  // it contains line breaks.
  for (const RowReader &in : readers) lines->push_back(in.lineOf("SortCode"));
}

bool readBranchCsv(const std::string &path, BranchDirectory *out) {
  *out = BranchDirectory{};
  std::string text, error;
  if (!readWholeFile(path, &text, &error)) {
    out->errors.push_back(error);
    return false;
  }
  // The path serves as the file name at the start of the messages.
  return parseBranchCsv(text, path, out);
}

}  // namespace qevbuild
