// Reading a branch directory from CSV: one row per branch, columns named
// after the presented fields (README.md lists them with their rules).
#ifndef QEVBUILD_BRANCH_CSV_H
#define QEVBUILD_BRANCH_CSV_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record_writer.h"

namespace qevbuild {

// A CSV file as read: the header is row 0.  Each field knows the line it
// starts on; its column is its index in the row plus 1.
struct CsvField {
  std::string text;
  long line = 0;
};
struct CsvRow {
  long line = 0;  // line of the row's first field
  std::vector<CsvField> fields;
};

// Splits CSV text into rows (blank lines are skipped; a leading UTF-8 byte
// order mark is ignored).  On malformed quoting returns false with
// "file:line:column: reason" in *error.
bool parseCsv(std::string_view text, const std::string &fileName, std::vector<CsvRow> *rows, std::string *error);

// The whole of a file; false with "file: reason" in *error.
bool readWholeFile(const std::string &path, std::string *contents, std::string *error);

// Quotes a field for CSV output when it needs it.
std::string csvQuoted(const std::string &field);

// The columns of a branch CSV, in the order dump writes them.
const std::vector<std::string> &branchColumns();

// Errors reported at most; further ones are counted in one closing line.
constexpr size_t kMaxReportedErrors = 100;

struct BranchDirectory {
  std::vector<BranchRecord> branches;  // in file order
  std::vector<long> lines;             // the line of each branch
  // "file:line:column: Column: rule", ordered by line and column; empty when
  // the directory can be stored.
  std::vector<std::string> errors;
};

// Reads a branch directory.  Returns false (with out->errors filled, and no
// branches) when any row breaks a rule.
bool parseBranchCsv(std::string_view text, const std::string &fileName, BranchDirectory *out);
bool readBranchCsv(const std::string &path, BranchDirectory *out);

}  // namespace qevbuild

#endif
