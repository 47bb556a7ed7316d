/*
 * Compares two data sets through their CSV dumps. Each dump becomes a map ordered by sort code,
 * suffix and occurrence number, and diffDumps walks the two maps side by side to sort branches
 * into added, removed and changed. diffDataSets only produces the dumps first, and diffText
 * renders the result. Rows are compared by column position, so both dumps must have the columns of
 * branchColumns() in that order.
 */
#include "data_set_diff.h"

#include <map>
#include <tuple>

#include "branch_csv.h"
#include "branch_directory.h"

namespace qevbuild {

namespace {

// A branch's place: sort code, suffix, and which of the branches with both
// it is (a data set may hold the same pair twice).
using Key = std::tuple<std::string, std::string, int>;

// Row 0 is taken as the header, and only its number of columns is tested, not their names.
bool rowsOf(const std::string &csv, const char *which, std::map<Key, std::vector<std::string>> *rows,
            std::string *error) {
  std::vector<CsvRow> parsed;
  if (!parseCsv(csv, which, &parsed, error)) return false;
  const std::vector<std::string> &columns = branchColumns();
  if (parsed.empty() || parsed[0].fields.size() != columns.size()) {
    *error = std::string(which) + ": not a dump of a data set";
    return false;
  }
  for (size_t i = 1; i < parsed.size(); ++i) {
    if (parsed[i].fields.size() != columns.size()) {
      *error = std::string(which) + ": row " + std::to_string(i) + " does not have every column";
      return false;
    }
    std::vector<std::string> row;
    row.reserve(columns.size());
    for (CsvField &f : parsed[i].fields) row.push_back(std::move(f.text));
    // Numbers repeats in file order: a second 401276/00 gets n = 1. If one of two such rows is
    // dropped from the new dump, the first rows are compared with each other and the old n = 1 is
    // reported as removed.
    int n = 0;
    while (rows->count(Key{row[0], row[3], n})) ++n;
    // The key copies its strings before emplace moves the row, so row[0] and row[3] are still
    // intact when they are read.
    rows->emplace(Key{row[0], row[3], n}, std::move(row));
  }
  return true;
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

size_t column(const char *name) {
  const std::vector<std::string> &c = branchColumns();
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i] == name) return i;
  return 0;
}

}  // namespace

bool diffDumps(const std::string &oldCsv, const std::string &newCsv, DataSetDiff *out, std::string *error) {
  *out = DataSetDiff{};
  std::map<Key, std::vector<std::string>> before, after;
  if (!rowsOf(oldCsv, "old data set", &before, error) || !rowsOf(newCsv, "new data set", &after, error)) return false;
  const std::vector<std::string> &columns = branchColumns();
  auto b = before.begin(), a = after.begin();
  // The smaller key exists on one side only, so only that side advances; equal keys advance both.
  // This needs both maps in the same order, and it leaves each output list in that order too.
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      out->removed.push_back({std::get<0>(b->first), std::get<1>(b->first), b->second, {}});
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      out->added.push_back({std::get<0>(a->first), std::get<1>(a->first), a->second, {}});
      ++a;
    } else {
      // The row stays empty for a changed branch, so diffText must print it from the changes
      // alone.
      BranchDiff d{std::get<0>(a->first), std::get<1>(a->first), {}, {}};
      for (size_t c = 0; c < columns.size(); ++c)
        if (b->second[c] != a->second[c]) d.changes.push_back({columns[c], b->second[c], a->second[c]});
      if (!d.changes.empty()) out->changed.push_back(std::move(d));
      ++a, ++b;
    }
  }
  return true;
}

bool diffDataSets(const std::string &oldDir, const std::string &newDir, DataSetDiff *out, std::string *error) {
  std::string before, after;
  if (!dumpBranchDirectory(oldDir, &before, error) || !dumpBranchDirectory(newDir, &after, error)) return false;
  return diffDumps(before, after, out, error);
}

std::string diffText(const DataSetDiff &diff) {
  // Positions in the row, looked up once per process.
  static const size_t name = column("BranchName"), bank = column("OwnerBankShortName");
  std::string s;
  auto place = [](const BranchDiff &d) { return d.sortCode + "/" + d.suffix + "  "; };
  for (const BranchDiff &d : diff.added) s += "added   " + place(d) + d.row[name] + ", " + d.row[bank] + "\n";
  for (const BranchDiff &d : diff.removed) s += "removed " + place(d) + d.row[name] + ", " + d.row[bank] + "\n";
  for (const BranchDiff &d : diff.changed)
    for (const FieldChange &c : d.changes)
      s += "changed " + place(d) + c.column + ": " + quoted(c.before) + " -> " + quoted(c.after) + "\n";
  s += std::to_string(diff.added.size()) + " added, " + std::to_string(diff.removed.size()) + " removed, " +
       std::to_string(diff.changed.size()) + " changed\n";
  return s;
}

}  // namespace qevbuild
