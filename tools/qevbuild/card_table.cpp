/*
 * Builds the card number range table from CSV text and encodes it as a stream of groups with -1 as
 * the end marker at every level. The parser merges consecutive rows that share card type and
 * lengths into one group, keeping file order. The encoder applies the same limits again through
 * groupRule, so groups built in code rather than read from CSV are held to them too. Both fill a
 * local vector first and change the caller's output only on success. The finished bytes are then
 * wrapped as a PlacedTable for the dataset writer.
 */
#include "card_table.h"

#include "branch_csv.h"

namespace qevbuild {

namespace {

// Low byte first. Going through uint32_t makes the shifts well defined for negative values, so -1
// is written as FF FF.
void put16(std::vector<uint8_t> *b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  b->push_back(static_cast<uint8_t>(u));
  b->push_back(static_cast<uint8_t>(u >> 8));
}

// The four-byte counterpart of put16, used for range bounds and for the marker that ends them; -1
// becomes FF FF FF FF.
void put32(std::vector<uint8_t> *b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The rule a group breaks, or empty.
std::string groupRule(const CardTypeGroup &g, bool first) {
  // Rules are tried in order and the first one broken is returned. Codes, lengths and bounds must
  // not be negative, because -1 marks the end of the groups, of a length list and of a range list.
  if (g.cardType < 1 || g.cardType > kMaxCardTypeCode)
    return "card type " + std::to_string(g.cardType) + " is not 1 to 32767";
  if (first && g.cardType != kFirstCardTypeCode)
    return "the first group has card type " + std::to_string(g.cardType) +
           "; it must be 12, or the engine treats the table as absent";
  if (g.lengths.empty()) return "no permitted length (0 permits any length)";
  if (g.lengths.size() > kMaxCardLengths)
    return std::to_string(g.lengths.size()) + " lengths; a group holds at most nine";
  for (int32_t length : g.lengths)
    if (length < 0 || length > kMaxCardLength)
      return "length " + std::to_string(length) + " is not 0 to 30 (card numbers are read to 30 characters)";
  for (const CardRange &r : g.ranges) {
    if (r.from < 0 || r.from > kMaxCardBIN || r.to < 0 || r.to > kMaxCardBIN)
      return "range " + std::to_string(r.from) + "-" + std::to_string(r.to) +
             " has a bound outside 0 to 999999 (ranges bound the first six digits)";
    if (r.from > r.to)
      return "range " + std::to_string(r.from) + "-" + std::to_string(r.to) + " has From above To";
  }
  return "";
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && isBlank(s[a])) ++a;
  while (b > a && isBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A whole number from `min` to `max`, digits only.
bool readNumber(const std::string &s, int32_t min, int32_t max, int32_t *value) {
  // Nine digits at most, so the value stays far below the int64_t limit and every number that
  // passes the range test fits an int32_t. Signs are refused by the digit test.
  if (s.empty() || s.size() > 9) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

const char *const kColumns[] = {"CardType", "Lengths", "From", "To", "Note"};

}  // namespace

bool encodeCardTable(const std::vector<CardTypeGroup> &groups, std::vector<uint8_t> *bytes, std::string *error) {
  if (groups.empty()) {
    *error = "the table has no groups; it must start with a group of card type 12";
    return false;
  }
  // A group of type 12 with length 0 and no ranges is written as 0C 00, 00 00, FF FF, FF FF FF FF.
  // With the final FF FF, a table of that single group takes 12 bytes.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < groups.size(); ++i) {
    const CardTypeGroup &g = groups[i];
    const std::string rule = groupRule(g, i == 0);
    if (!rule.empty()) {
      *error = "group " + std::to_string(i + 1) + " (card type " + std::to_string(g.cardType) + "): " + rule;
      return false;
    }
    put16(&out, g.cardType);
    for (int32_t length : g.lengths) put16(&out, length);
    // Ends the lengths. It is two bytes wide like a length, so a reader taking lengths one by one
    // meets it in step.
    put16(&out, -1);
    for (const CardRange &r : g.ranges) {
      put32(&out, r.from);
      put32(&out, r.to);
    }
    // Ends the ranges and is written even when there are none. It takes the place of a From bound,
    // hence four bytes, with no To after it.
    put32(&out, -1);
  }
  // Ends the table, standing where the next group's card type would be.
  put16(&out, -1);
  *bytes = std::move(out);
  return true;
}

bool parseCardTableCsv(const std::string &text, const std::string &name, std::vector<CardTypeGroup> *groups,
                       std::string *error) {
  auto fail = [&](long line, size_t column, const std::string &rule) {
    *error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + rule;
    return false;
  };
  std::vector<CsvRow> rows;
  if (!parseCsv(text, name, &rows, error)) return false;
  if (rows.empty()) return fail(1, 1, "no header row; expected CardType,Lengths,From,To");

  const CsvRow &header = rows[0];
  const std::string expected = "header row must be CardType,Lengths,From,To (optionally followed by Note)";
  const size_t columns = header.fields.size();
  // The optional Note column is settled by the header: every data row must then have the same
  // number of fields, and the text of a note is not read.
  if (columns != 4 && columns != 5) return fail(header.line, 1, expected);
  for (size_t i = 0; i < columns; ++i) {
    const std::string field = trimmed(header.fields[i].text);
    if (field != kColumns[i])
      return fail(header.fields[i].line, i + 1,
                  expected + "; column " + std::to_string(i + 1) + " is \"" + field + "\"");
  }

  std::vector<CardTypeGroup> out;
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow &csvRow = rows[r];
    if (csvRow.fields.size() != columns)
      return fail(csvRow.line, 1,
                  std::to_string(csvRow.fields.size()) + " fields; the header names " + std::to_string(columns));
    const std::string type = trimmed(csvRow.fields[0].text), lengths = trimmed(csvRow.fields[1].text),
                      from = trimmed(csvRow.fields[2].text), to = trimmed(csvRow.fields[3].text);
    // Takes the column number from 1, as fail does, and gives the line on which that field stands.
    auto at = [&](size_t column) { return csvRow.fields[column - 1].line; };

    CardTypeGroup row;
    if (!readNumber(type, 1, kMaxCardTypeCode, &row.cardType))
      return fail(at(1), 1, "CardType \"" + type + "\" is not a whole number from 1 to 32767");

    // Lengths, separated by ";".
    size_t pos = 0;
    for (;;) {
      // With "13;16;19" the items start at positions 0, 3 and 6, and the last one runs to the end
      // of the text. A trailing ";" leaves an empty last item, which is refused, as is an entirely
      // empty Lengths field.
      size_t semi = lengths.find(';', pos);
      if (semi == std::string::npos) semi = lengths.size();
      const std::string item = trimmed(lengths.substr(pos, semi - pos));
      const std::string nth = "length " + std::to_string(row.lengths.size() + 1);
      int32_t length = 0;
      if (item.empty()) return fail(at(2), 2, "Lengths: " + nth + " is empty (0 permits any length)");
      if (!readNumber(item, 0, kMaxCardLength, &length))
        return fail(at(2), 2,
                    "Lengths: " + nth + ", \"" + item +
                        "\", is not a whole number from 0 to 30 (card numbers are read to 30 characters; 0 "
                        "permits any length)");
      // Tested before the push, so nine lengths pass and a tenth is refused.
      if (row.lengths.size() == kMaxCardLengths)
        return fail(at(2), 2, "Lengths: more than nine lengths; a group holds at most nine");
      row.lengths.push_back(length);
      if (semi == lengths.size()) break;
      pos = semi + 1;
    }

    // True when exactly one bound is given; the error points at the empty one.
    if (from.empty() != to.empty())
      return fail(at(from.empty() ? 3 : 4), from.empty() ? 3 : 4,
                  "From and To must both be given, or both be empty for a group without ranges");
    CardRange range;
    if (!from.empty()) {
      if (!readNumber(from, 0, kMaxCardBIN, &range.from))
        return fail(at(3), 3, "From \"" + from + "\" is not a whole number from 0 to 999999 (first six digits)");
      if (!readNumber(to, 0, kMaxCardBIN, &range.to))
        return fail(at(4), 4, "To \"" + to + "\" is not a whole number from 0 to 999999 (first six digits)");
      if (range.from > range.to) return fail(at(3), 3, "From " + from + " is above To " + to);
    }

    // out is empty only while the first data row is handled, so the rule binds that row alone and
    // later groups may have any valid type.
    if (out.empty() && row.cardType != kFirstCardTypeCode)
      return fail(at(1), 1,
                  "the first group has card type " + type + "; it must be 12, or the engine treats the table as "
                                                            "absent");
    // Only the latest group is compared, so a type that returns after another one starts a new
    // group. Lengths are compared in order: "13;16" and "16;13" do not merge.
    if (out.empty() || out.back().cardType != row.cardType || out.back().lengths != row.lengths)
      out.push_back(row);
    // A row without bounds still opens a group if it differs from the last one; if it matches, it
    // adds nothing.
    if (!from.empty()) out.back().ranges.push_back(range);
  }

  if (out.empty()) return fail(header.line + 1, 1, "no card-type groups; the table must start with card type 12");
  *groups = std::move(out);
  return true;
}

bool readCardTableCsv(const std::string &path, std::vector<CardTypeGroup> *groups, std::string *error) {
  std::string text;
  if (!readWholeFile(path, &text, error)) return false;
  return parseCardTableCsv(text, path, groups, error);
}
PlacedTable cardTablePlacement(std::vector<uint8_t> bytes) {
  PlacedTable t;
  t.bytes = std::move(bytes);
  // The unit of 1 makes the header pointer count single bytes, since groups vary in size and the
  // table has no fixed row width.
  t.pointers = {{kValidationBINRanges, 1}};
  return t;
}

}  // namespace qevbuild
