// What changed between two data sets, branch by branch: a publisher's review
// of a new issue before it is packed.  Branches are matched by sort code and
// sub-branch suffix, and compared by every presented field, as `dump` shows
// them.
#ifndef QEVBUILD_DATA_SET_DIFF_H
#define QEVBUILD_DATA_SET_DIFF_H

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

struct DataSetDiff {
  std::vector<BranchDiff> added, removed, changed;  // each in sort-code order
  bool same() const { return added.empty() && removed.empty() && changed.empty(); }
};

// Opens both data sets through the engine, one after the other, and compares
// their branches.  False with *error when either cannot be read.
bool diffDataSets(const std::string &oldDir, const std::string &newDir, DataSetDiff *out, std::string *error);

// Compares two dumps (branch CSV texts, header first, as dump writes them).
bool diffDumps(const std::string &oldCsv, const std::string &newCsv, DataSetDiff *out, std::string *error);

// The difference as text, a line per branch added or removed and per field
// changed, then a count:
//   added   401276/00  LEEDS BRIGGATE, NORTHERN EXAMPLE
//   removed 401277/00  ...
//   changed 401278/00  Phone: "4960123" -> "4960124"
//   1 added, 1 removed, 1 changed
std::string diffText(const DataSetDiff &diff);

}  // namespace qevbuild

#endif
