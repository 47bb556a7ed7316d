/*
 * Compares two data set folders and renders the result as text. Branches are compared through CSV
 * dumps, keyed and merged in sorted order; the other tables are compared as counted rows of text,
 * with a separate test for a changed order. diffDataSets runs both and adds the release and format
 * numbers. diffDumps must come first, because it resets the whole result that the later steps fill
 * in. diffText only reads the finished result.
 */
#include "data_set_diff.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "branch_csv.h"
#include "branch_directory.h"
#include "format/datafiles.h"
#include "format/reader.h"
#include "input_file.h"
#include "input_limits.h"
#include "table_rows.h"

namespace qevbuild {

namespace {

// A branch's place: sort code, suffix, and which of the branches with both
// it is (a data set may hold the same pair twice).
using Key = std::tuple<std::string, std::string, int>;

// Maps each dumped row by its key. Rows are refused unless they have the full column count, which
// lets later code index them by column without checking.
bool rowsOf(const std::string &csv, const char *which, std::map<Key, std::vector<std::string>> *rows,
            std::string *error) {
  std::vector<CsvRow> parsed;
  if (!parseCsv(csv, which, &parsed, error)) return false;
  const std::vector<std::string> &columns = branchColumns();
  // The first row is the header; only its width is compared, not its names.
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
    // Takes the first free number for this pair, so repeats are numbered in file order: the third
    // branch with the same sort code and suffix gets 2. Repeats are therefore matched between the
    // data sets by position.
    int n = 0;
    while (rows->count(Key{row[0], row[3], n})) ++n;
    // The key copies its two strings before emplace moves the row, since std::move by itself moves
    // nothing.
    rows->emplace(Key{row[0], row[3], n}, std::move(row));
  }
  return true;
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

std::string inFolder(const std::string &dir, const char *name) {
  return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name;
}

// Zero is what recordedRelease gives for a folder without a usable release.
std::string releaseText(long release) { return release ? std::to_string(release) : "none"; }

std::string plural(size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An unknown name yields 0, the first column, so the result can still index a row.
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
  // Walks both sorted maps together; the smaller key is missing from the other side. With old keys
  // A, C and new keys B, C, A is removed, B is added, and the two C rows are compared field by
  // field.
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      out->removed.push_back({std::get<0>(b->first), std::get<1>(b->first), b->second, {}});
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      out->added.push_back({std::get<0>(a->first), std::get<1>(a->first), a->second, {}});
      ++a;
    } else {
      // A changed branch carries no full row, only its differing fields; added and removed ones
      // carry the row, which diffText prints from.
      BranchDiff d{std::get<0>(a->first), std::get<1>(a->first), {}, {}};
      for (size_t c = 0; c < columns.size(); ++c)
        if (b->second[c] != a->second[c]) d.changes.push_back({columns[c], b->second[c], a->second[c]});
      if (!d.changes.empty()) out->changed.push_back(std::move(d));
      ++a, ++b;
    }
  }
  return true;
}

namespace {

// The rows both sides hold, each as often as the side with fewer holds it
// (its first occurrences), in the order of `rows`.
std::vector<std::string> sharedInOrder(const std::vector<std::string> &rows, const std::map<std::string, long> &inOld,
                                       const std::map<std::string, long> &inNew) {
  // How many copies of each row may still be passed on.
  std::map<std::string, long> left;
  for (const auto &r : inOld) {
    const auto other = inNew.find(r.first);
    if (other != inNew.end()) left[r.first] = std::min(r.second, other->second);
  }
  std::vector<std::string> out;
  for (const std::string &r : rows) {
    auto it = left.find(r);
    // Counts down per copy: if one side holds a row twice and the other once, the first copy is
    // kept and the second dropped.
    if (it != left.end() && it->second-- > 0) out.push_back(r);
  }
  return out;
}

}  // namespace

void diffTables(const std::vector<uint8_t> &oldBacs, const std::vector<uint8_t> &oldBacsi,
                const std::vector<uint8_t> &newBacs, const std::vector<uint8_t> &newBacsi, DataSetDiff *out) {
  out->tables.clear();
  const std::vector<TableRows> before = tableRows(oldBacs, oldBacsi), after = tableRows(newBacs, newBacsi);
  // Tables are paired by position in the two lists, not by name.
  for (size_t t = 0; t < before.size() && t < after.size(); ++t) {
    const TableRows &b = before[t], &a = after[t];
    TableDiff d;
    d.table = b.table;
    d.oldPresent = b.present;
    d.newPresent = a.present;
    std::map<std::string, long> inOld, inNew;
    for (const std::string &r : b.rows) ++inOld[r];
    for (const std::string &r : a.rows) ++inNew[r];
    // What one side holds more of is added or removed.
    std::map<std::string, long> extra = inOld;
    // With three copies in the old table and one in the new, the tests are 3 > 1, 2 > 1 and 1 > 1,
    // so two are removed. Looking up an absent row inserts a count of zero, which sharedInOrder
    // then treats as no shared copies.
    for (const std::string &r : b.rows)
      if (extra[r]-- > inNew[r]) d.removed.push_back(r);
    extra = inNew;
    for (const std::string &r : a.rows)
      if (extra[r]-- > inOld[r]) d.added.push_back(r);
    // Additions and removals are taken out before the orders are compared, so going from a, b to
    // a, x, b is an addition and not a reordering.
    d.reordered = sharedInOrder(b.rows, inOld, inNew) != sharedInOrder(a.rows, inOld, inNew);
    if (d.oldPresent != d.newPresent || !d.added.empty() || !d.removed.empty() || d.reordered)
      out->tables.push_back(std::move(d));
  }
}

namespace {

// The release recorded in `dir`: 0 when there is none, or no 4-byte one.
long recordedRelease(const std::string &dir) {
  std::vector<uint8_t> bytes;
  std::string error;
  // The read error is dropped on purpose of the result: a folder without a release is still
  // comparable.
  if (!qevtools::readInputFile(inFolder(dir, "vqrelease.qev"), 64, &bytes, &error) || bytes.size() != 4) return 0;
  return qev::le32(bytes.data());
}

bool readPair(const std::string &dir, std::vector<uint8_t> *bacs, std::vector<uint8_t> *bacsi, std::string *error) {
  return qevtools::readInputFile(inFolder(dir, qev::kBacsName), kMaxDataFileBytes, bacs, error) &&
         qevtools::readInputFile(inFolder(dir, qev::kBacsiName), kMaxDataFileBytes, bacsi, error);
}

}  // namespace

bool diffDataSets(const std::string &oldDir, const std::string &newDir, DataSetDiff *out, std::string *error) {
  std::string before, after;
  if (!dumpBranchDirectory(oldDir, &before, error) || !dumpBranchDirectory(newDir, &after, error)) return false;
  if (!diffDumps(before, after, out, error)) return false;
  // The dumps hold only branches as text; the table rows and the format number come from the raw
  // files.
  std::vector<uint8_t> oldBacs, oldBacsi, newBacs, newBacsi;
  if (!readPair(oldDir, &oldBacs, &oldBacsi, error) || !readPair(newDir, &newBacs, &newBacsi, error)) return false;
  diffTables(oldBacs, oldBacsi, newBacs, newBacsi, out);
  out->oldRelease = recordedRelease(oldDir);
  out->newRelease = recordedRelease(newDir);
  // The format is the first four bytes of the file, little-endian; a shorter file counts as 0.
  out->oldFormat = oldBacs.size() >= 4 ? qev::le32(oldBacs.data()) : 0;
  out->newFormat = newBacs.size() >= 4 ? qev::le32(newBacs.data()) : 0;
  return true;
}

std::string diffText(const DataSetDiff &diff) {
  // Looked up once, on the first call, and kept for later ones.
  static const size_t name = column("BranchName"), bank = column("OwnerBankShortName");
  std::string s;
  auto place = [](const BranchDiff &d) { return d.sortCode + "/" + d.suffix + "  "; };
  for (const BranchDiff &d : diff.added) s += "added   " + place(d) + d.row[name] + ", " + d.row[bank] + "\n";
  for (const BranchDiff &d : diff.removed) s += "removed " + place(d) + d.row[name] + ", " + d.row[bank] + "\n";
  // One line per changed field, while the summary counts branches: a branch with three changes
  // gives three lines and counts once.
  for (const BranchDiff &d : diff.changed)
    for (const FieldChange &c : d.changes)
      s += "changed " + place(d) + c.column + ": " + quoted(c.before) + " -> " + quoted(c.after) + "\n";
  size_t rowsAdded = 0, rowsRemoved = 0, reordered = 0;
  for (const TableDiff &t : diff.tables) {
    // A table present on one side only is put in a single line instead of listing its rows, though
    // they still count in the totals below.
    if (t.oldPresent && !t.newPresent) {
      s += "removed " + t.table + ": the whole table, " + plural(t.removed.size(), "row", "rows") + "\n";
    } else if (!t.oldPresent && t.newPresent) {
      s += "added   " + t.table + ": the whole table, " + plural(t.added.size(), "row", "rows") + "\n";
    } else {
      for (const std::string &r : t.removed) s += "removed " + t.table + ": " + r + "\n";
      for (const std::string &r : t.added) s += "added   " + t.table + ": " + r + "\n";
    }
    if (t.reordered) s += "changed " + t.table + ": the rows both hold are in another order\n";
    rowsAdded += t.added.size();
    rowsRemoved += t.removed.size();
    // The flag adds 0 or 1, so this counts tables, not rows.
    reordered += t.reordered;
  }
  if (diff.oldFormat != diff.newFormat)
    s += "changed format: " + std::to_string(diff.oldFormat) + " -> " + std::to_string(diff.newFormat) + "\n";
  if (diff.oldRelease != diff.newRelease)
    s += "changed release: " + releaseText(diff.oldRelease) + " -> " + releaseText(diff.newRelease) + "\n";
  // The summary is written even when nothing differs, as "0 added, 0 removed, 0 changed"; the
  // parts after it appear only when they apply.
  s += std::to_string(diff.added.size()) + " added, " + std::to_string(diff.removed.size()) + " removed, " +
       std::to_string(diff.changed.size()) + " changed";
  if (!diff.tables.empty()) {
    s += "; tables: " + plural(rowsAdded, "row", "rows") + " added, " + std::to_string(rowsRemoved) + " removed";
    if (reordered) s += ", " + plural(reordered, "table", "tables") + " reordered";
  }
  if (diff.oldFormat != diff.newFormat) s += "; format changed";
  if (diff.oldRelease != diff.newRelease) s += "; release changed";
  return s + "\n";
}

}  // namespace qevbuild
