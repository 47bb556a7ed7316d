/*
 * Turns the building-society CSV into rows, and rows into the bytes and header values of the
 * stored table. Parsing checks the header row, then each data row field by field, and stops at the
 * first broken rule with a file, line and column message. Encoding lays each row out at fixed
 * offsets, appends a closing row, and hands the bytes to a DatasetSource together with the row
 * count. Results are built in local vectors and moved to the caller at the end, so a failed parse
 * or encode leaves the caller's output as it was.
 */
#include "building_society_table.h"

#include <climits>

#include "branch_csv.h"
#include "crush_writer.h"
#include "record_writer.h"

namespace qevbuild {

namespace {

// The order matters beyond the header check: the parser reads fields by fixed position, so index 2
// is Account1, 7 is Name and 10 is FundsApplied.
const char *const kColumns[] = {"SortCodeFrom", "SortCodeTo", "Account1", "Account2",       "Account3", "Account4",
                                "Account5",     "Name",       "RollNumberRule", "Debits", "FundsApplied"};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

std::string trimmed(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool sortCodeValue(const std::string &s, int32_t *value) {
  std::string digits;
  // Dashes count only in the exact 8-character shape, so "12-34-56" becomes "123456". Any other
  // spelling goes on unchanged and fails the length or digit test below.
  if (s.size() == 8 && s[2] == '-' && s[5] == '-')
    digits = s.substr(0, 2) + s.substr(3, 2) + s.substr(6, 2);
  else
    digits = s;
  if (digits.size() != 6) return false;
  int32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Up to eight digits; all zeros is the account 00000000, stored as -1.
bool accountValue(const std::string &s, int32_t *value) {
  // Eight digits give at most 99999999, which fits an int32_t, so the loop below cannot overflow.
  if (s.empty() || s.size() > 8) return false;
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v == 0 ? -1 : v;
  return true;
}

}  // namespace

bool parseBuildingSocietyCsv(std::string_view text, const std::string &name, std::vector<BuildingSocietyRow> *rows,
                             std::string *error) {
  std::vector<CsvRow> csv;
  if (!parseCsv(text, name, &csv, error)) return false;
  // Returns false so that a caller can report and leave in one statement. The column passed in
  // counts from 1.
  auto fail = [&](long line, size_t column, const std::string &rule) {
    *error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + rule;
    return false;
  };
  if (csv.empty()) return fail(1, 1, "no header row; expected " + std::string(kColumns[0]) + ",...");
  std::string expected = "header row must be ";
  for (size_t i = 0; i < kColumnCount; ++i) expected += (i ? "," : "") + std::string(kColumns[i]);
  const CsvRow &header = csv[0];
  // The field count is settled before any field is indexed; the loop below relies on it.
  if (header.fields.size() != kColumnCount) return fail(header.line, 1, expected);
  for (size_t i = 0; i < kColumnCount; ++i)
    if (trimmed(header.fields[i].text) != kColumns[i])
      return fail(header.fields[i].line, i + 1,
                  expected + "; column " + std::to_string(i + 1) + " is \"" + header.fields[i].text + "\"");

  std::vector<BuildingSocietyRow> out;
  for (size_t r = 1; r < csv.size(); ++r) {
    const CsvRow &row = csv[r];
    if (row.fields.size() != kColumnCount)
      return fail(row.line, 1,
                  std::to_string(row.fields.size()) + " fields; the header names " + std::to_string(kColumnCount));
    auto field = [&](size_t i) { return trimmed(row.fields[i].text); };
    // Takes a column index from 0 and reports it from 1, on the line of that field rather than the
    // line of the row.
    auto at = [&](size_t i, const std::string &rule) {
      return fail(row.fields[i].line, i + 1, std::string(kColumns[i]) + " \"" + field(i) + "\" " + rule);
    };
    BuildingSocietyRow b;
    if (!sortCodeValue(field(0), &b.sortCodeFrom)) return at(0, "is not a sort code (six digits or 12-34-56)");
    if (!sortCodeValue(field(1), &b.sortCodeTo)) return at(1, "is not a sort code (six digits or 12-34-56)");
    if (b.sortCodeFrom > b.sortCodeTo) return at(0, "is above SortCodeTo " + field(1));
    // Once an empty account is seen, a later filled one is refused. With "1234", "", "5678", the
    // first is stored, the second sets gap, and the third fails at column 5. Empty accounts keep
    // the default 0.
    bool gap = false;
    for (size_t i = 0; i < 5; ++i) {
      const std::string a = field(2 + i);
      if (a.empty()) {
        gap = true;
        continue;
      }
      if (gap) return at(2 + i, "follows an empty account; list the accounts from Account1 on");
      if (!accountValue(a, &b.accountNumber[i])) return at(2 + i, "is not an account number of up to eight digits");
    }
    b.name = field(7);
    {
      // A trial run whose bytes are thrown away: a name that cannot be packed is reported here
      // with its place in the CSV, while the encoder could name only a row number.
      uint8_t packed[kSocietyNameBytes];
      std::string why;
      if (!packText(b.name, kSocietyNameBytes, kSocietyNameChars, packed, &why)) return at(7, "cannot be stored: " + why);
    }
    const std::string rule = field(8);
    // Stays -1 unless the text is one or two digits, so the range test below also catches
    // malformed text. The length limit keeps stoi from throwing.
    int32_t r8 = -1;
    if (!rule.empty() && rule.size() <= 2 && rule.find_first_not_of("0123456789") == std::string::npos)
      r8 = std::stoi(rule);
    if (r8 < 0 || r8 > kMaxRollNumberRule) return at(8, "is not a roll-number rule from 0 to 28");
    b.rollNumber = static_cast<uint8_t>(r8);
    const std::string debits = field(9);
    if (debits == "N")
      b.debits = 0;
    else if (debits == "Y")
      b.debits = 1;
    else if (debits == "D")
      b.debits = 2;
    else if (debits == "O")
      b.debits = 3;
    else
      return at(9, "is not N, Y, D or O");
    const std::string applied = field(10);
    if (applied == "3")
      b.applied = 0;
    else if (applied == "3/4")
      b.applied = 1;
    else if (applied == "4")
      b.applied = 2;
    else
      return at(10, "is not 3, 3/4 or 4");
    out.push_back(b);
  }
  *rows = std::move(out);
  return true;
}

bool readBuildingSocietyCsv(const std::string &path, std::vector<BuildingSocietyRow> *rows, std::string *error) {
  std::string text;
  return readWholeFile(path, &text, error) && parseBuildingSocietyCsv(text, path, rows, error);
}

bool encodeBuildingSocietyTable(const std::vector<BuildingSocietyRow> &rows, std::vector<uint8_t> *bytes,
                                std::string *error) {
  // One row more than the input, all zero at first; bytes that are not written below stay zero.
  std::vector<uint8_t> out((rows.size() + 1) * kBuildingRowBytes, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const BuildingSocietyRow &r = rows[i];
    uint8_t *p = &out[i * kBuildingRowBytes];
    // Row layout: range bounds at 0 and 4, five accounts at 8 to 27, the packed name at 28 to 80,
    // then three single bytes at 81 to 83.
    putLE32(p, r.sortCodeFrom);
    putLE32(p + 4, r.sortCodeTo);
    for (size_t k = 0; k < 5; ++k) putLE32(p + 8 + 4 * k, r.accountNumber[k]);
    std::string why;
    if (!packText(r.name, kSocietyNameBytes, kSocietyNameChars, p + 28, &why)) {
      *error = "building society row " + std::to_string(i + 1) + ", Name: " + why;
      return false;
    }
    p[81] = r.rollNumber;
    p[82] = r.debits;
    p[83] = r.applied;
  }
  // The closing row has the highest possible From and the lowest possible To, so no sort code can
  // satisfy both bounds. Left as zeros, it would hold sort code 000000.
  uint8_t *none = &out[rows.size() * kBuildingRowBytes];
  putLE32(none, INT32_MAX);
  putLE32(none + 4, INT32_MIN);
  *bytes = std::move(out);
  return true;
}

bool addBuildingSocietyTable(DatasetSource *source, const std::vector<BuildingSocietyRow> &rows,
                             std::string *error) {
  PlacedTable t;
  if (!encodeBuildingSocietyTable(rows, &t.bytes, error)) return false;
  t.pointers = {{kValidationBuildingStart, kBuildingRowBytes}};
  source->tables.push_back(std::move(t));
  // Counts the real rows only; the closing row is in the bytes but not in this number. It is set
  // after encoding has succeeded, so a failure leaves source untouched.
  source->header.set(kValidationBuildingRecs, static_cast<int32_t>(rows.size()));
  return true;
}

}  // namespace qevbuild
