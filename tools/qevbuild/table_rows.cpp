/*
 * Turns the tables stored beside the branches into lines of text. The header of bacsi, and for the
 * IBAN table its tail, give each table's position; one reader per table then walks the raw bytes
 * from there and renders row by row. The readers share the Bytes view, whose null result ends a
 * walk while the rows already gathered are kept. Stored positions count from 1, so each reader
 * subtracts one before it forms a byte offset.
 */
#include "table_rows.h"

#include <algorithm>
#include <cstdio>

#include "cards/card_table.h"
#include "format/codec.h"
#include "format/datafiles.h"
#include "format/format.h"
#include "format/reader.h"

namespace qevbuild {

namespace {

// Bounds-checked reads of one file.
struct Bytes {
  const std::vector<uint8_t> &b;
  // Compares n with the bytes left after offset instead of adding the two, so a huge stored length
  // cannot overflow the sum. The pointer returned is into the vector, which must outlive it.
  const uint8_t *at(int64_t offset, int64_t n) const {
    if (offset < 0 || n < 0 || offset > static_cast<int64_t>(b.size()) || n > static_cast<int64_t>(b.size()) - offset)
      return nullptr;
    return b.data() + offset;
  }
};

// Pads only values that fit six digits: 1234 gives 001234, while a negative or longer value prints
// as it is, so a damaged field stays visible.
std::string six(int64_t v) {
  char out[24];
  std::snprintf(out, sizeof out, v >= 0 && v <= 999999 ? "%06lld" : "%lld", static_cast<long long>(v));
  return out;
}

std::string text(const uint8_t *crushed, size_t width) {
  char out[qev::kUncrushMax];
  qev::uncrush(crushed, out, static_cast<long>(width));
  return out;
}

// Rows numbered from 1 in units of `rowSize`: `recs` of them from `start`.
template <class Render>
TableRows countedRows(const char *name, const Bytes &f, int64_t start, int64_t recs, int64_t rowSize, Render render) {
  // A positive start with a count of zero is a table that is present but empty; a start of zero or
  // less is an absent one.
  TableRows t{name, start > 0 && recs >= 0, {}};
  if (!t.present) return t;
  for (int64_t n = start; n < start + recs; ++n) {
    // Row 3 of a table with 6-byte rows begins at byte 12.
    const uint8_t *row = f.at((n - 1) * rowSize, rowSize);
    if (!row) break;
    t.rows.push_back(render(row));
  }
  return t;
}

std::string weightRow(const uint8_t *r) {
  static const char *const kChecks[] = {"MOD10", "MOD11", "DBLAL"};
  std::string s = six(qev::le32(r)) + " " + six(qev::le32(r + 4)) + " " +
                  (r[8] < 3 ? std::string(kChecks[r[8]]) : "check " + std::to_string(r[8]));
  // The fourteen 16-bit weights fill bytes 9 to 36; the value at 37 is printed only when it is not
  // zero.
  for (int i = 0; i < 14; ++i) s += " " + std::to_string(qev::le16(r + 9 + 2 * i));
  if (qev::le16(r + 37) != 0) s += " " + std::to_string(qev::le16(r + 37));
  return s;
}

std::string buildingSocietyRow(const uint8_t *r) {
  static const char *const kDebits[] = {"N", "Y", "D", "O"};
  static const char *const kApplied[] = {"3", "3/4", "4"};
  std::string s = six(qev::le32(r)) + "," + six(qev::le32(r + 4));
  for (int a = 0; a < 5; ++a) {
    // Two stored values are special: 0 leaves the column empty, and -1 stands for account zero,
    // printed as 00000000.
    const int32_t account = qev::le32(r + 8 + 4 * a);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%08ld", static_cast<long>(account == -1 ? 0 : account));
    s += "," + (account == 0 ? std::string() : std::string(digits));
  }
  s += "," + text(r + 28, 53) + "," + std::to_string(r[81]) + "," +
       (r[82] < 4 ? kDebits[r[82]] : std::to_string(r[82])) + "," +
       (r[83] < 3 ? kApplied[r[83]] : std::to_string(r[83]));
  return s;
}

TableRows ibanRows(const Bytes &f, int64_t position) {
  TableRows t{"IBAN table", position > 0, {}};
  static const char kClasses[] = "cane";  // letter or digit, capital, digit, any (as iban/countries.tsv writes them)
  // Each entry is a length byte and that many bytes: the name's length n, the name, a two-letter
  // code, the character count, the number k of parts, k pairs of type and count, then seven tail
  // bytes. A zero length byte ends the table.
  for (int64_t pos = position - 1;;) {
    const uint8_t *lengthByte = f.at(pos, 1);
    if (!lengthByte || *lengthByte == 0) break;
    const int64_t length = *lengthByte;
    const uint8_t *p = f.at(pos + 1, length);
    if (!p) break;
    const int64_t n = p[0];
    // The part count at p[4 + n] may be read only once the entry is known to hold 5 + n bytes.
    if (5 + n > length) break;
    const int64_t k = p[4 + n];
    // With a 7-byte name and 3 parts the entry needs 12 + 7 + 6 = 25 bytes; a shorter one ends the
    // walk before its pairs and tail are read.
    if (12 + n + 2 * k > length) break;
    std::string s = std::string(reinterpret_cast<const char *>(p + 1 + n), 2) + " " +
                    std::string(reinterpret_cast<const char *>(p + 1), static_cast<size_t>(n)) + ", " +
                    std::to_string(p[3 + n]) + " characters, ";
    for (int64_t e = 0; e < k; ++e) {
      const uint8_t type = p[5 + n + 2 * e];
      s += std::to_string(p[6 + n + 2 * e]) + "!" + (type < 4 ? kClasses[type] : '?');
    }
    const uint8_t *tail = p + 5 + n + 2 * k;
    const char *parts[3] = {"sort code", "account", "account type"};
    for (int part = 0; part < 3; ++part)
      if (tail[1 + 2 * part] != 0)
        s += std::string(", ") + parts[part] + " " + std::to_string(tail[1 + 2 * part]) + "," +
             std::to_string(tail[2 + 2 * part]);
    t.rows.push_back(s);
    // Steps by the stored length, not by the bytes used, so spare bytes at the end of an entry are
    // skipped.
    pos += 1 + length;
  }
  return t;
}

TableRows cardRows(const Bytes &f, int64_t position) {
  TableRows t{"card table", position >= qev::kNoCardTableBelow, {}};
  if (!t.present) return t;
  int64_t pos = position - 1;
  // Reads one value and moves pos past it; at the end of the file it returns false and leaves pos
  // alone.
  auto word = [&](int64_t width, int64_t *out) {
    const uint8_t *p = f.at(pos, width);
    if (!p) return false;
    *out = width == 2 ? qev::le16(p) : qev::le32(p);
    pos += width;
    return true;
  };
  // A group is a 16-bit type, 16-bit lengths up to a -1, then 32-bit from and to pairs up to a -1
  // in the place of a from. A -1 in the place of a type ends the table.
  for (;;) {
    int64_t type = 0, length = 0, from = 0, to = 0;
    if (!word(2, &type) || type == -1) return t;
    std::string group = "type " + std::to_string(type) + ", lengths ";
    for (int n = 0;; ++n) {
      if (!word(2, &length)) return t;
      if (length == -1) break;
      group += (n ? ";" : "") + std::to_string(length);
    }
    bool any = false;
    for (;;) {
      if (!word(4, &from)) return t;
      if (from == -1) break;
      if (!word(4, &to)) return t;
      t.rows.push_back(group + ": " + six(from) + " to " + six(to));
      any = true;
    }
    // Keeps a group without ranges visible, since otherwise its type and lengths would leave no
    // row.
    if (!any) t.rows.push_back(group + ": no range");
  }
}

// Group rows (a four-digit prefix and the slot of its first target), a
// trailing row, and target rows (the last two digits and the target).
TableRows redirectRows(const Bytes &f, int64_t head, int64_t last) {
  constexpr int64_t kRow = qev::kRunRowSize;
  TableRows t{"redirect index", head != 0 || last != 0, {}};
  // The header names the slot before the first group, and last is the final group's slot. With
  // head 101 and two groups, the groups are in slots 102 and 103, the trailing row in 104 and the
  // targets from 105.
  for (int64_t s = head + 1; s >= 1 && s <= last; ++s) {
    const uint8_t *group = f.at((s - 1) * kRow, kRow), *next = f.at(s * kRow, kRow);
    if (!group || !next) break;
    // A group stores only where its targets begin; they end where the next row's begin, which for
    // the last group is the trailing row.
    const int64_t prefix = qev::le16(group), first = qev::le32(group + 2), end = qev::le32(next + 2);
    for (int64_t target = std::max<int64_t>(first, 1); target < end; ++target) {
      const uint8_t *row = f.at((target - 1) * kRow, kRow);
      // Groups of a damaged index may name the same targets: no more rows
      // than the file holds.
      if (!row || t.rows.size() >= f.b.size() / kRow) return t;
      // Prefix 2010 with a stored 16 gives sort code 201016.
      t.rows.push_back(six(prefix * 100 + qev::le16(row)) + " -> " + six(qev::le32(row + 2)));
    }
  }
  return t;
}

// The first-letter rows (each the slot of the letter's first alias), then
// the alias rows: the replaced postcode and its replacement.
TableRows aliasRows(const Bytes &f, int64_t head, int64_t last) {
  TableRows t{"postcode aliases", head != 0, {}};
  if (!t.present) return t;
  int64_t first = INT64_MAX;
  for (int c = 0; c < 26; ++c) {
    // Row A lies two rows before the header's slot number taken as a zero-based index: head 12
    // puts A at row 10, byte 60, and Z at row 35.
    const uint8_t *row = f.at((head + c - 2) * qev::kRunRowSize, qev::kRunRowSize);
    if (!row) return t;
    // Takes the lowest slot over all the letters, so the start does not depend on the order of the
    // letter rows.
    first = std::min<int64_t>(first, qev::le32(row + 2));
  }
  for (int64_t s = std::max<int64_t>(first, 1); s <= last; ++s) {
    // Alias slots count in units of kBICRowSize, unlike the letter rows above, so the two kinds of
    // slot number must not be mixed.
    const uint8_t *row = f.at((s - 1) * qev::kBICRowSize, qev::kBICRowSize);
    if (!row) break;
    t.rows.push_back(text(row, 6) + " -> " + text(row + 6, 6));
  }
  return t;
}

}  // namespace

std::vector<TableRows> tableRows(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi) {
  const Bytes f{bacsi};
  datasetType set{};
  // A bacsi shorter than the header leaves set as initialised, and the readers below work from
  // those values.
  if (const uint8_t *header = f.at(0, qev::kHeaderSize)) qev::decodeHeader(header, &set);
  const uint8_t *versionLong = Bytes{bacs}.at(0, 4);
  const long version = versionLong ? qev::le32(versionLong) : 0;
  int64_t ibanPosition = 0;
  // The version comes from the first four bytes of bacs but the position from the tail of bacsi.
  // The size test keeps the tail's offset from going negative; when either test fails, position 0
  // marks the IBAN table absent.
  if (version >= qev::kTailFormatVersion && bacsi.size() >= static_cast<size_t>(qev::kTailSize))
    ibanPosition = qev::le32(f.at(static_cast<int64_t>(bacsi.size()) - qev::kTailSize + qev::kTailIbanPos, 4));
  std::vector<TableRows> tables;
  tables.push_back(countedRows("weight table", f, set.validationCodeStart, set.validationCodeRecs,
                               qev::kWeightRowSize, weightRow));
  tables.push_back(countedRows("substitution table", f, set.validationRedirectStart, set.validationRedirectRecs,
                               qev::kSubstitutionRowSize, [](const uint8_t *r) {
                                 return six(qev::le32(r)) + " " + six(qev::le32(r + 4));
                               }));
  tables.push_back(countedRows("building-society table", f, set.validationBuildingStart,
                               set.validationBuildingRecs, qev::kBuildingRowSize, buildingSocietyRow));
  tables.push_back(ibanRows(f, ibanPosition));
  tables.push_back(cardRows(f, set.validationBINRanges));
  tables.push_back(redirectRows(f, set.redirectIndex, set.redirectIndexEnd));
  tables.push_back(aliasRows(f, set.aliasPcodeIndex, set.aliasPcodeIndexEnd));
  return tables;
}

}  // namespace qevbuild
