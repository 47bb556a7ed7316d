// What changed between two data sets, branch by branch: a publisher's review
// of a new issue before it is packed.  Branches are matched by sort code and
// sub-branch suffix, and compared by every presented field, as `dump` shows
// them.
#ifndef QEVBUILD_DATA_SET_DIFF_H
#define QEVBUILD_DATA_SET_DIFF_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevbuild {

struct FieldChange {
  std::string column, before, after;
};

struct BranchDiff {
  std::string sortCode, suffix;
  std::vector<std::string> row;        // added or removed: every column (branchColumns() order)
  std::vector<FieldChange> changes;    // changed: the columns that differ
};

// A table of table_rows.h that differs: the rows one holds and the other
// does not (as many times as they are there more), and whether the rows
// both hold come in another order (the first row that matches decides, so
// order matters).
struct TableDiff {
  std::string table;
  bool oldPresent = false, newPresent = false;
  std::vector<std::string> added, removed;
  bool reordered = false;
};

struct DataSetDiff {
  std::vector<BranchDiff> added, removed, changed;  // each in sort-code order
  std::vector<TableDiff> tables;                    // the tables that differ, in table_rows.h order
  // The release recorded beside each data set ("vqrelease.qev"; 0 for
  // none) and the format version of each.
  long oldRelease = 0, newRelease = 0;
  long oldFormat = 0, newFormat = 0;
  bool branchesSame() const { return added.empty() && removed.empty() && changed.empty(); }
  bool same() const {
    return branchesSame() && tables.empty() && oldRelease == newRelease && oldFormat == newFormat;
  }
};

// Opens both data sets through the engine, one after the other, and compares
// their branches; then reads both pairs and compares their tables, release
// and format.  False with *error when either cannot be read.
bool diffDataSets(const std::string &oldDir, const std::string &newDir, DataSetDiff *out, std::string *error);

// Compares two dumps (branch CSV texts, header first, as dump writes them).
bool diffDumps(const std::string &oldCsv, const std::string &newCsv, DataSetDiff *out, std::string *error);

// Compares the tables of two pairs (table_rows.h) into out->tables.
void diffTables(const std::vector<uint8_t> &oldBacs, const std::vector<uint8_t> &oldBacsi,
                const std::vector<uint8_t> &newBacs, const std::vector<uint8_t> &newBacsi, DataSetDiff *out);

// The difference as text, a line per branch added or removed and per field
// changed, a line per table row added or removed, then a count:
//   added   401276/00  LEEDS BRIGGATE, NORTHERN EXAMPLE
//   removed 401277/00  ...
//   changed 401278/00  Phone: "4960123" -> "4960124"
//   added   weight table: 080000 080999 MOD11 0 0 0 0 0 0 8 7 6 5 4 3 2 1
//   changed card table: the rows both hold are in another order
//   changed release: none -> 8
//   1 added, 1 removed, 1 changed; tables: 1 row added, 0 removed, 1 table reordered; release changed
// (the part after the branches' count only where something there differs).
std::string diffText(const DataSetDiff &diff);

}  // namespace qevbuild

#endif
