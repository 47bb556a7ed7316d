/*
 * Loads two-column CSV files into vectors and reports each broken rule as text with its file, line
 * and column. Both public readers pass their header names and a lambda to readPairs, which reads
 * the file, checks the header, trims the fields and places the errors. The lambda judges one pair
 * of values and appends it to the caller's vector. Good rows are appended even when other rows
 * fail, so a false result can leave the vector partly filled.
 */
#include "search_sources.h"

#include "branch_csv.h"

namespace qevbuild {

namespace {

// Strips spaces only: a tab stays part of the field. A field of nothing but spaces becomes empty.
std::string trimmed(const std::string &s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Reads a two-column CSV with the given header; each data row's two fields
// go to `take`, which returns an empty string or the rule broken by a field
// (with its column, 1 or 2, in *column).
template <typename Take>
bool readPairs(const std::string &path, const char *first, const char *second, std::vector<std::string> *errors,
               Take take) {
  std::string text, error;
  std::vector<CsvRow> rows;
  if (!readWholeFile(path, &text, &error) || !parseCsv(text, path, &rows, &error)) {
    errors->push_back(error);
    return false;
  }
  if (rows.empty() || rows[0].fields.size() != 2 || trimmed(rows[0].fields[0].text) != first ||
      trimmed(rows[0].fields[1].text) != second) {
    errors->push_back(path + ":1:1: the header row must be " + first + "," + second);
    return false;
  }
  // The caller's list may already hold errors from another file, so success means that this call
  // added none, not that the list is empty.
  const size_t before = errors->size();
  for (size_t i = 1; i < rows.size(); ++i) {
    const CsvRow &row = rows[i];
    if (row.fields.size() != 2) {
      errors->push_back(path + ":" + std::to_string(row.line) + ":1: a row has two fields");
      continue;
    }
    int column = 1;
    const std::string rule = take(trimmed(row.fields[0].text), trimmed(row.fields[1].text), &column);
    // The column starts at 1, so column - 1 is a valid index even when a rule leaves it unset. It
    // counts fields, not characters.
    if (!rule.empty())
      errors->push_back(path + ":" + std::to_string(row.fields[column - 1].line) + ":" + std::to_string(column) +
                        ": " + rule);
  }
  return errors->size() == before;
}

bool isSortCode(const std::string &s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool readPostcodeAliasesCsv(const std::string &path, std::vector<PostcodeAlias> *aliases,
                            std::vector<std::string> *errors) {
  return readPairs(path, "OldPostcode", "NewPostcode", errors,
                   [aliases](const std::string &from, const std::string &to, int *column) -> std::string {
                     // The old postcode is checked first, so a row with both values wrong reports
                     // column 1 only. Length is the only rule applied.
                     for (int c = 1; c <= 2; ++c) {
                       const std::string &p = c == 1 ? from : to;
                       if (p.empty() || p.size() > 8) {
                         *column = c;
                         return "a postcode has 1 to 8 characters";
                       }
                     }
                     aliases->push_back({from, to});
                     return "";
                   });
}

bool readRedirectsCsv(const std::string &path, std::vector<SortCodeRedirect> *redirects,
                      std::vector<std::string> *errors) {
  return readPairs(path, "SortCode", "RedirectTo", errors,
                   [redirects](const std::string &from, const std::string &to, int *column) -> std::string {
                     if (!isSortCode(from) || !isSortCode(to)) {
                       *column = isSortCode(from) ? 2 : 1;
                       return "a sort code is six digits";
                     }
                     // Six digits give at most 999999, so stoi cannot throw here. Leading zeros
                     // are dropped: "012345" becomes 12345.
                     redirects->push_back({std::stoi(from), std::stoi(to)});
                     return "";
                   });
}

}  // namespace qevbuild
