/*
 * Turns the text of the two sort-code tables into the bytes stored in "bacsi.qev". Text is cut
 * into lines and words, each line is checked field by field into a row, and the first bad field
 * stops the parse with its line and column. The encoders lay the rows out at fixed sizes and close
 * them with one extra row; the add functions then queue those bytes with their pointer and put the
 * row count in the header.
 */
#include "modulus_tables.h"

#include <climits>

#include "branch_csv.h"
#include "record_writer.h"

namespace qevbuild {

namespace {

// A word of a line and the column (from 1) where it starts.
struct Word {
  // A view into the parsed text, not a copy, so that text must outlive the word.
  std::string_view text;
  size_t column;
};

// A run of blanks counts as one separator and no word is empty, so a blank line gives an empty
// list. " 12 MOD10" gives "12" at column 2 and "MOD10" at column 5.
std::vector<Word> wordsOf(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(Word{line.substr(start, i - start), start + 1});
  }
  return words;
}

// Calls `row(lineNo, words)` for each non-blank line; stops at the first
// false.
template <class Row>
bool eachLine(std::string_view text, Row row) {
  size_t start = 0, lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // On a last line without a line feed, end is the text's size, so start moves past it and the
    // loop ends.
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<Word> words = wordsOf(line);
    if (words.empty()) continue;
    if (!row(lineNo, words)) return false;
  }
  return true;
}

// Takes exactly six digits and no sign: "012345" gives 12345 and "12345" fails. *value is left
// alone on failure.
bool sixDigits(std::string_view s, int32_t *value) {
  if (s.size() != 6) return false;
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Accepts an optional sign and one to nine digits. The limit of nine, leading zeros included,
// keeps v far from overflow before the range test. "-32768" builds 32768, is negated and then
// passes a minimum of -32768.
bool wholeNumber(std::string_view s, int64_t min, int64_t max, int64_t *value) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == s.size() || s.size() - i > 9) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

// Low byte first. The step through uint32_t keeps the two's complement bits of a negative value,
// so -2 is stored as FE FF.
void put16(uint8_t *p, int32_t v) {
  p[0] = static_cast<uint8_t>(static_cast<uint32_t>(v));
  p[1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}

// The 39 bytes are the two sort codes at 0 and 4, the check at 8, fourteen two-byte weights from 9
// to 36 and the exception code at 37. Placing each field by hand keeps the struct's padding out of
// the stored row.
void appendWeightRow(std::vector<uint8_t> *out, const WeightRow &r) {
  uint8_t row[kWeightRowBytes];
  putLE32(row, r.sortCodeFrom);
  putLE32(row + 4, r.sortCodeTo);
  row[8] = r.algorithm;
  for (size_t i = 0; i < 14; ++i) put16(row + 9 + 2 * i, r.weights[i]);
  put16(row + 37, r.exceptionCode);
  out->insert(out->end(), row, row + kWeightRowBytes);
}

void appendSubstitutionRow(std::vector<uint8_t> *out, const SubstitutionRow &r) {
  uint8_t row[kSubstitutionRowBytes];
  putLE32(row, r.sortCodeFrom);
  putLE32(row + 4, r.sortCodeTo);
  out->insert(out->end(), row, row + kSubstitutionRowBytes);
}

}  // namespace

bool parseWeightTable(std::string_view text, const std::string &name, std::vector<WeightRow> *rows,
                      std::string *error) {
  // Rows gather here and are moved out at the end, so an error leaves the caller's rows unchanged.
  std::vector<WeightRow> out;
  auto fail = [&](size_t line, size_t column, const std::string &rule) {
    *error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + rule;
    return false;
  };
  const bool ok = eachLine(text, [&](size_t line, const std::vector<Word> &w) {
    if (w.size() != 17 && w.size() != 18)
      return fail(line, w[0].column,
                  std::to_string(w.size()) +
                      " fields; a row has sort code from, sort code to, the check, fourteen weights and an "
                      "optional exception code");
    WeightRow r;
    if (!sixDigits(w[0].text, &r.sortCodeFrom))
      return fail(line, w[0].column, "sort code from \"" + std::string(w[0].text) + "\" is not six digits");
    if (!sixDigits(w[1].text, &r.sortCodeTo))
      return fail(line, w[1].column, "sort code to \"" + std::string(w[1].text) + "\" is not six digits");
    if (r.sortCodeFrom > r.sortCodeTo)
      return fail(line, w[0].column,
                  "sort code from " + std::string(w[0].text) + " is above sort code to " + std::string(w[1].text));
    if (w[2].text == "MOD10")
      r.algorithm = 0;
    else if (w[2].text == "MOD11")
      r.algorithm = 1;
    else if (w[2].text == "DBLAL")
      r.algorithm = 2;
    else
      return fail(line, w[2].column, "check \"" + std::string(w[2].text) + "\" is not MOD10, MOD11 or DBLAL");
    for (size_t i = 0; i < 14; ++i) {
      int64_t v = 0;
      if (!wholeNumber(w[3 + i].text, INT16_MIN, INT16_MAX, &v))
        return fail(line, w[3 + i].column,
                    "weight " + std::to_string(i + 1) + " \"" + std::string(w[3 + i].text) +
                        "\" is not a whole number from -32768 to 32767");
      r.weights[i] = static_cast<int16_t>(v);
    }
    // With 17 fields the exception code keeps its default of 0.
    if (w.size() == 18) {
      int64_t v = 0;
      if (!wholeNumber(w[17].text, 0, INT16_MAX, &v))
        return fail(line, w[17].column,
                    "exception code \"" + std::string(w[17].text) + "\" is not a whole number from 0 to 32767");
      r.exceptionCode = static_cast<int16_t>(v);
    }
    out.push_back(r);
    return true;
  });
  if (!ok) return false;
  *rows = std::move(out);
  return true;
}

// Unlike a weight row, the two codes here are a pair and not a range, so the first may be above
// the second.
bool parseSubstitutionTable(std::string_view text, const std::string &name, std::vector<SubstitutionRow> *rows,
                            std::string *error) {
  std::vector<SubstitutionRow> out;
  auto fail = [&](size_t line, size_t column, const std::string &rule) {
    *error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + rule;
    return false;
  };
  const bool ok = eachLine(text, [&](size_t line, const std::vector<Word> &w) {
    if (w.size() != 2)
      return fail(line, w[0].column,
                  std::to_string(w.size()) + " fields; a row has a sort code and the sort code that replaces it");
    SubstitutionRow r;
    if (!sixDigits(w[0].text, &r.sortCodeFrom))
      return fail(line, w[0].column, "sort code \"" + std::string(w[0].text) + "\" is not six digits");
    if (!sixDigits(w[1].text, &r.sortCodeTo))
      return fail(line, w[1].column, "substitute sort code \"" + std::string(w[1].text) + "\" is not six digits");
    out.push_back(r);
    return true;
  });
  if (!ok) return false;
  *rows = std::move(out);
  return true;
}

// && stops at a file that cannot be read, before any parsing; otherwise the path serves as the
// name that begins each parse error.
bool readWeightTable(const std::string &path, std::vector<WeightRow> *rows, std::string *error) {
  std::string text;
  return readWholeFile(path, &text, error) && parseWeightTable(text, path, rows, error);
}

bool readSubstitutionTable(const std::string &path, std::vector<SubstitutionRow> *rows, std::string *error) {
  std::string text;
  return readWholeFile(path, &text, error) && parseSubstitutionTable(text, path, rows, error);
}

std::vector<uint8_t> encodeWeightTable(const std::vector<WeightRow> &rows) {
  std::vector<uint8_t> out;
  out.reserve((rows.size() + 1) * kWeightRowBytes);
  for (const WeightRow &r : rows) appendWeightRow(&out, r);
  // No number is both at least INT32_MAX and at most INT32_MIN, so this row's range is empty. Two
  // rows thus encode to 3 * 39 = 117 bytes.
  WeightRow none;
  none.sortCodeFrom = INT32_MAX;
  none.sortCodeTo = INT32_MIN;
  appendWeightRow(&out, none);
  return out;
}

std::vector<uint8_t> encodeSubstitutionTable(const std::vector<SubstitutionRow> &rows) {
  std::vector<uint8_t> out;
  out.reserve((rows.size() + 1) * kSubstitutionRowBytes);
  for (const SubstitutionRow &r : rows) appendSubstitutionRow(&out, r);
  SubstitutionRow none;
  if (!rows.empty()) {
    none = rows.front();
  } else {
    // Six-digit sort codes read as 0 to 999999, so INT32_MIN cannot equal one. The default of 0
    // would not do, because "000000" reads as 0.
    none.sortCodeFrom = INT32_MIN;
    none.sortCodeTo = INT32_MIN;
  }
  appendSubstitutionRow(&out, none);
  return out;
}

void addWeightTable(DatasetSource *source, const std::vector<WeightRow> &rows) {
  PlacedTable t;
  t.bytes = encodeWeightTable(rows);
  t.pointers = {{kValidationCodeStart, kWeightRowBytes}};
  source->tables.push_back(std::move(t));
  source->header.set(kValidationCodeRecs, static_cast<int32_t>(rows.size()));
}

void addSubstitutionTable(DatasetSource *source, const std::vector<SubstitutionRow> &rows) {
  PlacedTable t;
  t.bytes = encodeSubstitutionTable(rows);
  t.pointers = {{kValidationRedirectStart, kSubstitutionRowBytes}};
  source->tables.push_back(std::move(t));
  // The count leaves out the extra row: an empty table stores eight bytes and still counts 0.
  source->header.set(kValidationRedirectRecs, static_cast<int32_t>(rows.size()));
}

}  // namespace qevbuild
