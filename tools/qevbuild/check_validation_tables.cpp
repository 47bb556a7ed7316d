// The validation tables: weights, substitutions, building societies, the
// IBAN table and the card table.
#include "checker.h"

namespace qevbuild {
namespace check_detail {

// Decides in one place whether an absent or empty table is a note or a fault, so that the option
// acts alike on all the validation tables. `checks` names what the engine then leaves unchecked
// and appears only in the fault.
void Checker::validationTableMissing(const char *table, bool empty, const char *checks) {
  const std::string what = empty ? "holds no rows" : "not in the data set";
  if (options_.validationTablesOptional)
    r_.notes.push_back(std::string(table) + ": " + what);
  else
    fault(table, "", what + ": the engine checks no " + checks + " by it");
}

// Whether a table located by a first row and a row count can be walked: a
// first row of 0 means the data set has none, a first row below 1 or a
// negative count is a fault.  A table of no rows is walked (its row past the
// count is checked) but reported as missing.
bool Checker::rowTableWalkable(const char *table, int64_t start, int64_t recs, const char *checks) {
  if (start == 0) {
    validationTableMissing(table, false, checks);
    return false;
  }
  if (start < 1) {
    fault(table, "header", "first row " + num(start) + " lies before the start of bacsi.qev");
    return false;
  }
  if (recs < 0) {
    fault(table, "header", "row count " + num(recs) + " is below 0");
    return false;
  }
  if (recs == 0) validationTableMissing(table, true, checks);
  return true;
}

void Checker::checkWeights() {
  const char *table = "weight table";
  const int64_t start = set_.validationCodeStart, recs = set_.validationCodeRecs;
  if (!rowTableWalkable(table, start, recs, "account")) return;
  // Lies below every sort code, so the first row cannot be out of order.
  int64_t previousFrom = -1;
  walkCountedRows(table, start, recs, kWeightRow, [&](int64_t, const std::string &where, const uint8_t *row, bool past) {
    const int64_t from = qev::le32(row), to = qev::le32(row + 4);
    const int algorithm = row[8];
    if (past) {
      // The row past the count is harmless only if its range is empty or lies wholly outside the
      // sort codes. A row of zeros would match sort code 000000 and is a fault, while 1 to 0
      // matches nothing and passes.
      if (from <= to && to >= 0 && from <= kMaxSortCode)
        fault(table, where,
              "the row past the count holds sort codes " + num(from) + " to " + num(to) +
                  ": the lookup examines it too, so it must match none");
      return;
    }
    if (!isSortCode(from) || !isSortCode(to))
      fault(table, where, "range " + num(from) + " to " + num(to) + " is not of sort codes");
    else if (from > to)
      fault(table, where, "range " + sixDigits(from) + " to " + sixDigits(to) + " starts above its end");
    // A start that is not a sort code is left out of the order test, so one bad row does not bring
    // faults on the rows after it. The highest start so far is kept: with starts 100, 50 and 70,
    // both 50 and 70 are reported against 100. Equal starts are allowed.
    if (isSortCode(from)) {
      if (from < previousFrom)
        fault(table, where,
              "range from " + sixDigits(from) + " lies before the previous row's " + sixDigits(previousFrom) +
                  ": rows are in sort-code order");
      previousFrom = std::max(previousFrom, from);
    }
    if (algorithm > 2 && (algorithm < 20 || algorithm > 22))
      fault(table, where, "algorithm code " + num(algorithm) + " is not 0, 1, 2, 20, 21 or 22");
    if (qev::le16(row + 37) < 0) fault(table, where, "exception code " + num(qev::le16(row + 37)) + " is negative");
  });
}

void Checker::checkSubstitutions() {
  const char *table = "substitution table";
  const int64_t start = set_.validationRedirectStart, recs = set_.validationRedirectRecs;
  if (!rowTableWalkable(table, start, recs, "account")) return;
  // Keeps the first row of each sort code, so later repeats all name that row: with the same code
  // in rows 4, 9 and 12, both 9 and 12 refer to row 4.
  std::map<int64_t, int64_t> seen;  // sort code -> row
  walkCountedRows(table, start, recs, kSubstitutionRow, [&](int64_t n, const std::string &where, const uint8_t *row,
                                                            bool past) {
    const int64_t from = qev::le32(row), to = qev::le32(row + 4);
    if (past) {
      // If an earlier row already replaces this sort code, that row is used first and the one past
      // the count has no effect, so only a new sort code is a fault.
      if (isSortCode(from) && !seen.count(from))
        fault(table, where,
              "the row past the count replaces sort code " + sixDigits(from) +
                  ": the lookup examines it too, so it must replace none");
      return;
    }
    if (!isSortCode(from) || !isSortCode(to))
      fault(table, where, "pair " + num(from) + " -> " + num(to) + " is not of sort codes");
    auto it = seen.find(from);
    if (it != seen.end())
      fault(table, where, "sort code " + sixDigits(from) + " repeats row " + num(it->second) + "'s: this row is never used");
    else
      seen.emplace(from, n);
  });
}

void Checker::checkBuildingSocieties() {
  const char *table = "building-society table";
  const int64_t start = set_.validationBuildingStart, recs = set_.validationBuildingRecs;
  if (!rowTableWalkable(table, start, recs, "building-society account")) return;
  // Rows are numbered in slots of the row size from the start of the file, counted from 1. With
  // 84-byte rows, a first row of 501 lies at byte 42000. The sum is made in 64 bits, so large
  // header values cannot overflow it.
  for (int64_t n = start; n < start + recs; ++n) {
    const std::string where = "row " + num(n);
    const uint8_t *row = rowAt((n - 1) * kBuildingRow, kBuildingRow);
    // Rows further on would lie still deeper past the readable bytes, so the first miss ends the
    // walk. The table is then not registered for the overlap check.
    if (!row) {
      fault(table, where, "the row " + missWhat_);
      return;
    }
    const int64_t from = qev::le32(row), to = qev::le32(row + 4);
    if (!isSortCode(from) || !isSortCode(to))
      fault(table, where, "range " + num(from) + " to " + num(to) + " is not of sort codes");
    else if (from > to)
      fault(table, where, "range " + sixDigits(from) + " to " + sixDigits(to) + " starts above its end");
    for (int a = 0; a < 5; ++a) {
      // The five accounts fill bytes 8 to 27. The lower bound is -1 because that value stores
      // account 00000000, 0 being taken by the empty entry.
      const int64_t account = qev::le32(row + 8 + 4 * a);
      if (account < -1 || account > 99999999)
        fault(table, where, "account " + num(a + 1) + " holds " + num(account) + ", not an account number");
    }
    // The three one-byte attributes follow the name, which takes 53 bytes from byte 28 and so ends
    // at byte 80.
    if (row[81] > 28) fault(table, where, "roll-number rule " + num(row[81]) + " is not 0 to 28");
    if (row[82] > 3) fault(table, where, "debits code " + num(row[82]) + " is not 0 to 3");
    if (row[83] > 2) fault(table, where, "funds-applied code " + num(row[83]) + " is not 0 to 2");
  }
  extent(table, (start - 1) * kBuildingRow, (start - 1 + recs) * kBuildingRow);
}

void Checker::checkIbanTable() {
  const char *table = "IBAN table";
  if (version_ < qev::kTailFormatVersion || tailStart_ == bacsi_.size() || set_.ibanCountry == 0) {
    validationTableMissing(table, false, "IBAN");
    return;
  }
  int64_t pos = static_cast<int64_t>(set_.ibanCountry) - 1;
  // A position over the header or the direct index is a fault, yet the rows there can still be
  // read and checked. Only a position before the file leaves nothing to walk.
  if (pos < kDirectIndexEnd) {
    fault(table, "tail", "position " + num(set_.ibanCountry) + " lies over the header or the direct index");
    if (pos < 0) return;
  }
  std::map<std::string, int64_t> seen;
  // The table must end before this byte. A limit below the tail's start is reported as the
  // extension area, otherwise as the tail.
  const int64_t limit = limitAfter(pos);
  const std::string beyond = limit < tailStart_ ? "into the extension area" : "into the tail";
  for (int64_t row = 1;; ++row) {
    const std::string where = "row " + num(row) + " (byte " + num(pos) + ")";
    const uint8_t *lengthByte = bacsi_.span(pos, 1);
    if (!lengthByte || pos >= limit) {
      fault(table, where, "the table runs " + beyond + " or past the end of bacsi.qev without its ending zero byte");
      return;
    }
    const int64_t length = *lengthByte;
    // The zero length byte that ends the table belongs to it, so the extent reaches one byte past
    // `pos`. A zero in the very first row means a table without rows.
    if (length == 0) {
      if (row == 1) validationTableMissing(table, true, "IBAN");
      extent(table, static_cast<int64_t>(set_.ibanCountry) - 1, pos + 1);
      return;
    }
    const uint8_t *p = bacsi_.span(pos + 1, length);
    if (!p || pos + 1 + length > limit) {
      fault(table, where,
            "row length " + num(length) + " runs past the end of the table, " + beyond +
                " or past the end of bacsi.qev");
      return;
    }
    // A row holds the name length, the name, two letters of country code, the IBAN length, the
    // number of format elements, two bytes for each element and seven closing bytes. That makes 12
    // + n + 2k: a name of 14 and three elements take 32 bytes.
    const int64_t n = p[0];
    // This must hold before the element count at p[4 + n] is read, and the test on k in turn
    // covers all the reads after it. Either failure ends the walk, since the row cannot be trusted
    // to be a row.
    if (n > 99 || 5 + n > length) {
      fault(table, where, "name length " + num(n) + " does not fit the row length " + num(length) + " (at most 99)");
      return;
    }
    const int64_t k = p[4 + n];
    if (k > 10 || 12 + n + 2 * k > length) {
      fault(table, where,
            num(k) + " format elements do not fit the row length " + num(length) + " (at most ten)");
      return;
    }
    // Only a row longer than its contents gets this far. The walk can go on, because the next row
    // is found by the length byte and not by this sum.
    if (12 + n + 2 * k != length)
      fault(table, where,
            "row length " + num(length) + ", but a name of " + num(n) + " and " + num(k) + " elements make " +
                num(12 + n + 2 * k));
    const std::string code(reinterpret_cast<const char *>(p + 1 + n), 2);
    if (code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z')
      fault(table, where, "country code " + quoted(code) + " is not two capital letters");
    auto it = seen.find(code);
    if (it != seen.end())
      fault(table, where, "country " + code + " repeats row " + num(it->second) + "'s: this row is never used");
    else
      seen.emplace(code, row);
    const int64_t ibanLen = p[3 + n];
    // Starts at 4 for the country code and the check digits, which no element describes. The
    // second byte of each element is its number of characters: elements of 4, 6 and 8 make 22, the
    // length of a United Kingdom IBAN.
    int64_t total = 4;
    for (int64_t e = 0; e < k; ++e) total += p[6 + n + 2 * e];
    if (total != ibanLen)
      fault(table, where,
            "country " + code + ": the format elements make " + num(total) + " characters, the IBAN length is " +
                num(ibanLen));
    const uint8_t *t = p + 5 + n + 2 * k;
    const char *parts[3] = {"sort code", "account number", "account type"};
    for (int part = 0; part < 3; ++part) {
      // The three parts are pairs of start and length in bytes 1 to 6 of the closing seven. A
      // start of 0 means that the country does not have the part. Starts count from 0, so 4 is the
      // first place after the check digits, and a part at 14 of length 8 just fits an IBAN of 22.
      const int64_t start = t[1 + 2 * part], len = t[2 + 2 * part];
      if (start == 0) continue;
      if (start < 4 || len < 1 || start + len > ibanLen)
        fault(table, where,
              "country " + code + ": " + parts[part] + " at " + num(start) + ", length " + num(len) +
                  ", does not lie after the check digits and inside the IBAN of " + num(ibanLen));
    }
    pos += 1 + length;
  }
}

void Checker::checkCardTable() {
  const char *table = "card table";
  if (set_.validationBINRanges < qev::kNoCardTableBelow) {
    validationTableMissing(table, false, "card");
    return;
  }
  int64_t pos = static_cast<int64_t>(set_.validationBINRanges) - 1;
  if (pos < kDirectIndexEnd) fault(table, "header", "position " + num(set_.validationBINRanges) + " lies over the direct index");
  const int64_t limit = limitAfter(pos);
  // Reads one signed number and fails if it would cross the limit. It does not move `pos`, so each
  // caller steps over the number itself. The sign matters, because the end words are compared with
  // -1.
  auto word = [&](int64_t at, int64_t width, int64_t *out) {
    const uint8_t *p = bacsi_.span(at, width);
    if (!p || at + width > limit) return false;
    *out = width == 2 ? qev::le16(p) : qev::le32(p);
    return true;
  };
  // Callers return with it, so a table without its end word is reported once and is not registered
  // for the overlap check.
  auto noEnd = [&](int64_t group, int64_t at) {
    fault(table, "group " + num(group) + " (byte " + num(at) + ")",
          std::string("runs ") + (limit < bacsi_.size() ? (limit < tailStart_ ? "into the extension area" : "into the tail") : "past the end of bacsi.qev") +
              ": the table has no end word");
  };
  // A group is a 2-byte card type, 2-byte lengths closed by -1, then pairs of 4-byte bounds closed
  // by a 4-byte -1. Three lengths and one range make 2 + 8 + 12 = 22 bytes. A -1 in place of a
  // card type ends the table, and the limit ends the walk if that word never comes.
  for (int64_t group = 1;; ++group) {
    int64_t type = 0;
    if (!word(pos, 2, &type)) return noEnd(group, pos);
    const std::string where = "group " + num(group) + " (byte " + num(pos) + ")";
    pos += 2;
    if (type == -1) {
      if (group == 1) fault(table, where, "the table ends before its first group (card type 12)");
      extent(table, static_cast<int64_t>(set_.validationBINRanges) - 1, pos);
      return;
    }
    if (group == 1 && type != QEV_CARD_CHARITIES_AID_FOUNDATION)
      fault(table, where, "the first card type is " + num(type) + ", not 12: the engine takes the table as absent");
    else if (type < 1)
      fault(table, where, "card type " + num(type) + " is not a card-type code");
    int64_t lengths = 0, length = 0;
    for (;;) {
      if (!word(pos, 2, &length)) return noEnd(group, pos);
      pos += 2;
      if (length == -1) break;
      ++lengths;
      if (length < 0 || length > 30)
        fault(table, where, "length " + num(length) + " is not 0 (any) or a card-number length up to 30");
    }
    // A group that takes any length still has an entry, the value 0, so a count of zero is a real
    // gap.
    if (lengths == 0) fault(table, where, "the group permits no length");
    // Tested after the whole list has been read, so that `pos` stands at the ranges however many
    // lengths there are.
    if (lengths > 9) fault(table, where, num(lengths) + " lengths: a group holds at most nine");
    for (;;) {
      int64_t from = 0, to = 0;
      if (!word(pos, 4, &from)) return noEnd(group, pos);
      pos += 4;
      // The range list closes with a single word in the place of From. It must be tested before To
      // is read, or the next group's first bytes would be taken as a bound.
      if (from == -1) break;
      if (!word(pos, 4, &to)) return noEnd(group, pos);
      pos += 4;
      if (from < 0 || to > kMaxSortCode)
        fault(table, where, "range " + num(from) + " to " + num(to) + " does not bound six digits");
      else if (from > to)
        fault(table, where, "range " + num(from) + " to " + num(to) + " starts above its end");
    }
  }
}

}  // namespace check_detail
}  // namespace qevbuild
