/*
 * Reads the tab-separated layout table into a vector of 96 fields, each stored at its own number,
 * so the rows may come in any order. Each row passes through checks that add messages instead of
 * stopping, and a last sweep confirms that both field numberings are complete. Callers should use
 * the layout only when the result is true, as rows read before or after a fault are still stored
 * in it.
 */
#include "directory_layout.h"

#include <algorithm>
#include <cstdlib>

#include "branch_csv.h"

namespace qevbuild {

namespace {

// Serves both directions: the parser looks up by name and conversionName() by value. A new
// conversion needs an entry here, and its name belongs in the parser's "unknown conversion"
// message too.
const struct {
  const char *name;
  Conversion conversion;
} kConversions[] = {
    {"text", Conversion::Text}, {"number", Conversion::Number}, {"sortcode", Conversion::SortCode},
    {"date", Conversion::Date}, {"flag", Conversion::Flag},     {"code", Conversion::Code},
    {"allowed", Conversion::Allowed}, {"ignore", Conversion::Ignore},
};

// Always gives at least one part and keeps empty ones, so a text that ends in a line break yields
// a last empty row, which the parser skips.
std::vector<std::string> split(std::string_view s, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(by, start);
    parts.emplace_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A whole number from 1 to `most`, or 0.
int fieldNumber(const std::string &s, int most) {
  // The limit of three digits keeps atoi within range. "007" reads as 7, while "0" gives the same
  // result as a malformed number, so callers can't tell them apart.
  if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const int n = std::atoi(s.c_str());
  return n <= most ? n : 0;
}

bool knownColumn(const std::string &name) {
  const std::vector<std::string> &c = branchColumns();
  return std::find(c.begin(), c.end(), name) != c.end();
}

}  // namespace

const char *conversionName(Conversion c) {
  for (const auto &k : kConversions)
    if (k.conversion == c) return k.name;
  return "?";
}

bool parseDirectoryLayout(std::string_view text, const std::string &fileName, DirectoryLayout *layout,
                          std::vector<std::string> *errors) {
  errors->clear();
  layout->fields.assign(kDirectoryFields, DirectoryField{});
  // Indexed by the field number itself, hence one entry more than there are fields. Lines count
  // from 1, so 0 means not seen yet.
  std::vector<long> seenAt(kDirectoryFields + 1, 0), oldSeenAt(kOlderDirectoryFields + 1, 0);
  const size_t before = errors->size();
  bool header = true;
  long line = 0;
  for (std::string row : split(text, '\n')) {
    ++line;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.empty() || row[0] == '#') continue;
    const std::string at = fileName + ":" + std::to_string(line) + ": ";
    const std::vector<std::string> cells = split(row, '\t');
    if (cells.size() != 9) {
      errors->push_back(at + "has " + std::to_string(cells.size()) + " cells, the table 9");
      continue;
    }
    // The first row with nine cells is taken as the header and judged by its first cell alone; if
    // it is something else, it is reported and not read as a field.
    if (header) {
      header = false;
      if (cells[0] == "field") continue;
      errors->push_back(at + "the header row (field, old, name, ...) is missing");
      continue;
    }
    const int n = fieldNumber(cells[0], static_cast<int>(kDirectoryFields));
    if (n == 0) {
      errors->push_back(at + "\"" + cells[0] + "\" is not a field number from 1 to 96");
      continue;
    }
    if (seenAt[n] != 0) {
      errors->push_back(at + "field " + cells[0] + " appears twice (first on line " + std::to_string(seenAt[n]) + ")");
      continue;
    }
    // Marked before the other cells are checked, so that a row with a fault further on isn't also
    // reported as having no row.
    seenAt[n] = line;
    DirectoryField f;
    f.field = n;
    if (cells[1] != "-") {
      f.old = fieldNumber(cells[1], static_cast<int>(kOlderDirectoryFields));
      if (f.old == 0)
        errors->push_back(at + "\"" + cells[1] + "\" is not a field number from 1 to 82, nor \"-\"");
      else if (oldSeenAt[f.old] != 0)
        errors->push_back(at + "old field " + cells[1] + " appears twice (first on line " +
                          std::to_string(oldSeenAt[f.old]) + ")");
      else
        oldSeenAt[f.old] = line;
    }
    f.name = cells[2];
    if (f.name.empty()) errors->push_back(at + "the field has no name");
    if (cells[3] != "-") {
      f.size = static_cast<size_t>(fieldNumber(cells[3], 999));
      if (f.size == 0) errors->push_back(at + "\"" + cells[3] + "\" is not a size, nor \"-\"");
    }
    auto conversion = std::find_if(std::begin(kConversions), std::end(kConversions),
                                   [&](const auto &k) { return cells[5] == k.name; });
    if (conversion == std::end(kConversions)) {
      errors->push_back(at + "unknown conversion \"" + cells[5] +
                        "\": text, number, sortcode, date, flag, code, allowed or ignore");
      continue;
    }
    f.conversion = conversion->conversion;
    if (f.conversion == Conversion::Ignore) {
      if (cells[4] != "-") errors->push_back(at + "an ignored field fills no column: \"-\"");
    } else {
      // "A|B" sends the value to A, or to B for an office of Bacs status I; a single name serves
      // both.
      const std::vector<std::string> columns = split(cells[4], '|');
      if (columns.size() > 2) errors->push_back(at + "at most two columns, \"A|B\"");
      for (const std::string &c : columns)
        if (!knownColumn(c)) errors->push_back(at + "unknown branch column \"" + c + "\"");
      f.column = columns[0];
      if (columns.size() == 2) f.irishColumn = columns[1];
    }
    // Empty parts are dropped, so repeated spaces do no harm and an empty cell gives no codes.
    for (const std::string &code : split(cells[6], ' '))
      if (!code.empty()) f.codes.push_back(code);
    const bool listed = f.conversion == Conversion::Code || f.conversion == Conversion::Allowed;
    if (listed && f.codes.empty()) errors->push_back(at + "a " + std::string(conversion->name) + " field lists its codes");
    if (!listed && !f.codes.empty()) errors->push_back(at + "only code and allowed fields list codes");
    if (cells[7] != "known" && cells[7] != "unknown")
      errors->push_back(at + "meaning \"" + cells[7] + "\" is neither known nor unknown");
    f.meaningKnown = cells[7] == "known";
    f.note = cells[8];
    layout->fields[static_cast<size_t>(n - 1)] = std::move(f);
  }
  // Every number of both layouts must be claimed. As old numbers can't repeat, a valid table has
  // exactly 96 - 82 = 14 rows with "-" in the old column.
  for (size_t n = 1; n <= kDirectoryFields; ++n)
    if (seenAt[n] == 0) errors->push_back(fileName + ": field " + std::to_string(n) + " has no row");
  for (size_t n = 1; n <= kOlderDirectoryFields; ++n)
    if (oldSeenAt[n] == 0) errors->push_back(fileName + ": no field is number " + std::to_string(n) + " of the 82-field layout");
  return errors->size() == before;
}

bool readDirectoryLayout(const std::string &path, DirectoryLayout *layout, std::vector<std::string> *errors) {
  std::string text, error;
  if (!readWholeFile(path, &text, &error)) {
    // Replaces any earlier messages, and the layout is left untouched when the file can't be read.
    errors->assign(1, error);
    return false;
  }
  return parseDirectoryLayout(text, path, layout, errors);
}

}  // namespace qevbuild
