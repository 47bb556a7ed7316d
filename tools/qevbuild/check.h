// The publisher's verifier of a data set: reads "bacs.qev" and "bacsi.qev"
// as the engine would and reports every pointer, bound, order and table rule
// that the pair breaks.
//
// Every read is bounds-checked against the bytes given and every walk is
// bounded by the size of the file it walks, so a hostile data set can neither
// crash the checker nor keep it busy without end.
#ifndef QEVBUILD_CHECK_H
#define QEVBUILD_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevbuild {

// One fault: the table it lies in ("header", "postcode index", ...), where in
// it ("slot 6712", "record 40", "row 3"; empty for the table as a whole) and
// what is wrong.
struct CheckFault {
  std::string table;
  std::string where;
  std::string what;
};

struct CheckReport {
  std::vector<CheckFault> faults;
  // What the publisher may want to know without it being a fault (search
  // tables the data set does not carry, records a sort-code search cannot
  // reach).
  std::vector<std::string> notes;
  int64_t records = 0;  // whole records in "bacs.qev", version and end marker included

  bool clean() const { return faults.empty(); }
};

struct CheckOptions {
  // The validation tables (weights, substitutions, building societies, IBAN
  // and card tables) may be missing or empty: a note then, not a fault.
  bool validationTablesOptional = false;
};

// "table, where: what" (or "table: what" without a place).
std::string formatFault(const CheckFault &fault);

// Checks the pair held in memory.
CheckReport checkDataset(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                         const CheckOptions &options = CheckOptions());

// Reads the pair from `dir` and checks it.  False, with the reason in
// *error, when the folder holds no data set (either file is missing or
// cannot be read); the report is then empty.
bool checkDatasetFolder(const std::string &dir, CheckReport *report, std::string *error,
                        const CheckOptions &options = CheckOptions());

}  // namespace qevbuild

#endif
