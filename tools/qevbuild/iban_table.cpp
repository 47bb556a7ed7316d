/*
 * Turns a tab-separated table of countries into the packed IBAN table of a data set.
 * parseIbanCountries() checks the text row by row and stops at the first fault, encodeIbanTable()
 * writes each country as a row that starts with its length, and addIbanTable() queues those bytes
 * in a DatasetSource for the writer to place. Lengths, offsets and counts each take one byte and
 * are held to 127, which is why that limit recurs in both the parser and the encoder. Outputs are
 * replaced only on success, apart from the error text.
 */
#include "iban_table.h"

#include "branch_csv.h"

namespace qevbuild {

namespace {

// Pairs each field with its byte position in the line, counted from 1, for use in messages: "GB",
// a tab and "X" give positions 1 and 4. A tab at the end yields a last empty field.
std::vector<std::pair<std::string_view, size_t>> tabFields(std::string_view line) {
  std::vector<std::pair<std::string_view, size_t>> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) tab = line.size();
    fields.emplace_back(line.substr(start, tab - start), start + 1);
    if (tab == line.size()) break;
    start = tab + 1;
  }
  return fields;
}

// Four digits at most keep the sum far from overflow, and leading zeros are accepted. The value is
// written only on success.
bool smallNumber(std::string_view s, int32_t max, int32_t *value) {
  if (s.empty() || s.size() > 4) return false;
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  *value = v;
  return true;
}

// "offset,length", or empty for none.
bool offsetAndLength(std::string_view s, int32_t *offset, int32_t *length) {
  if (s.empty()) {
    *offset = *length = 0;
    return true;
  }
  const size_t comma = s.find(',');
  // A second comma fails as well, since the rest after the first must be digits only. The offset
  // may already be written when the length turns out to be bad.
  return comma != std::string_view::npos && smallNumber(s.substr(0, comma), 127, offset) &&
         smallNumber(s.substr(comma + 1), 127, length);
}

// Elements "<count>!<class>"; the rule broken, or empty.
std::string parseStructure(std::string_view s, std::vector<std::pair<uint8_t, uint8_t>> *format) {
  // Adjacent elements of one class are merged as they are read: "4!a6!n8!n" becomes 4 capitals and
  // 14 digits, two elements instead of three.
  format->clear();
  size_t i = 0;
  if (s.empty()) return "is empty";
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    int32_t count = 0;
    if (j == i || !smallNumber(s.substr(i, j - i), 127, &count) || count == 0)
      return "has no element count at character " + std::to_string(i + 1);
    if (j >= s.size() || s[j] != '!')
      return "has an element of variable length at character " + std::to_string(i + 1) +
             "; only fixed lengths (\"" + std::to_string(count) + "!\") can be checked";
    ++j;
    if (j >= s.size()) return "ends without an element class";
    uint8_t cls;
    switch (s[j]) {
      case 'n': cls = kIbanDigit; break;
      case 'a': cls = kIbanCapital; break;
      case 'c': cls = kIbanLetterOrDigit; break;
      case 'e': cls = kIbanAny; break;
      default:
        return "has the element class '" + std::string(1, s[j]) + "' at character " + std::to_string(j + 1) +
               "; classes are n, a, c and e";
    }
    // Merging stops where the sum would pass 127, and a new element begins instead. The total
    // length is the same either way.
    if (!format->empty() && format->back().first == cls && format->back().second + count <= 127)
      format->back().second = static_cast<uint8_t>(format->back().second + count);
    else
      format->emplace_back(cls, static_cast<uint8_t>(count));
    i = j + 1;
  }
  // Checked after merging, so a structure written with more than ten elements can still pass.
  if (format->size() > kMaxIbanElements)
    return "has " + std::to_string(format->size()) + " elements; a country holds at most ten";
  return "";
}

}  // namespace

bool parseIbanCountries(std::string_view text, const std::string &name, std::vector<IbanCountry> *countries,
                        std::string *error) {
  auto fail = [&](size_t line, size_t column, const std::string &rule) {
    *error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + rule;
    return false;
  };
  const char *const wanted[] = {"country_code",
                                "country_name",
                                "iban_length",
                                "bban_structure",
                                "sort_or_bank_code_offset_and_length",
                                "account_offset_and_length",
                                "account_type_offset_and_length"};
  constexpr size_t kWanted = sizeof wanted / sizeof wanted[0];
  size_t index[kWanted];
  bool haveHeader = false;
  std::vector<IbanCountry> out;
  size_t start = 0, lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const auto fields = tabFields(line);
    if (!haveHeader) {
      // Columns are found by name, so their order is free and extra ones are ignored; if a name is
      // repeated, the last one counts. An index equal to the number of fields means not found.
      for (size_t w = 0; w < kWanted; ++w) {
        index[w] = fields.size();
        for (size_t f = 0; f < fields.size(); ++f)
          if (fields[f].first == wanted[w]) index[w] = f;
        if (index[w] == fields.size())
          return fail(lineNo, 1, "the header row has no column " + std::string(wanted[w]));
      }
      haveHeader = true;
      continue;
    }
    // A row may be shorter than the header. A missing field reads as empty, placed just past the
    // end of the line, so the three optional offset columns can be left off while a missing
    // required one fails its own check.
    auto field = [&](size_t w) -> std::pair<std::string_view, size_t> {
      return index[w] < fields.size() ? fields[index[w]] : std::make_pair(std::string_view(), line.size() + 1);
    };
    IbanCountry c;
    const auto code = field(0);
    if (code.first.size() != 2 || code.first[0] < 'A' || code.first[0] > 'Z' || code.first[1] < 'A' ||
        code.first[1] > 'Z')
      return fail(lineNo, code.second, "country_code \"" + std::string(code.first) + "\" is not two capital letters");
    c.code = std::string(code.first);
    const auto country = field(1);
    if (country.first.empty() || country.first.size() > kMaxCountryNameChars)
      return fail(lineNo, country.second, "country_name must have 1 to 99 characters");
    c.name = std::string(country.first);
    const auto length = field(2);
    // Five is the smallest length that leaves a character after the country code and check digits.
    if (!smallNumber(length.first, 127, &c.ibanLength) || c.ibanLength < 5)
      return fail(lineNo, length.second, "iban_length \"" + std::string(length.first) + "\" is not 5 to 127");
    const auto structure = field(3);
    const std::string rule = parseStructure(structure.first, &c.format);
    if (!rule.empty()) return fail(lineNo, structure.second, "bban_structure " + rule);
    // Starts at 4 for the country code and check digits. A structure of "4!a14!n" gives 4 + 4 + 14
    // = 22, which iban_length must match.
    int32_t total = 4;
    for (const auto &e : c.format) total += e.second;
    if (total != c.ibanLength)
      return fail(lineNo, structure.second,
                  "bban_structure gives an IBAN of " + std::to_string(total) + " characters; iban_length says " +
                      std::to_string(c.ibanLength));
    struct Part {
      size_t w;
      int32_t *offset, *len;
    } parts[] = {{4, &c.sortStart, &c.sortLength}, {5, &c.accountStart, &c.accountLength},
                 {6, &c.typeStart, &c.typeLength}};
    for (const Part &p : parts) {
      const auto f = field(p.w);
      if (!offsetAndLength(f.first, p.offset, p.len))
        return fail(lineNo, f.second, std::string(wanted[p.w]) + " \"" + std::string(f.first) +
                                          "\" is not offset,length (or empty)");
      // Offsets count from 0 at the start of the IBAN, so 4 is the first position after the check
      // digits. At length 22, "8,6" ends at 14 and passes, while "16,8" ends at 24 and fails. An
      // empty field leaves both values 0 and must skip this test.
      if (!f.first.empty() && (*p.offset < 4 || *p.len < 1 || *p.offset + *p.len > c.ibanLength))
        return fail(lineNo, f.second,
                    std::string(wanted[p.w]) + " \"" + std::string(f.first) +
                        "\" does not lie after the check digits and inside the IBAN");
    }
    // Must agree with the encoder's formula. The 12 covers the name length, two code letters, IBAN
    // length, element count, checksum byte and six offsets and lengths, but not the row length
    // byte itself. A 14-character name with two elements gives 12 + 14 + 4 = 30, and the row takes
    // 31 bytes.
    const size_t rowLength = 12 + c.name.size() + 2 * c.format.size();
    if (rowLength > kMaxIbanRowLength)
      return fail(lineNo, country.second,
                  "the country's row would be " + std::to_string(rowLength) +
                      " bytes; name and format elements must fit 127 (shorten country_name)");
    out.push_back(std::move(c));
  }
  // Reached for an empty or blank text. A header with no rows below it is accepted and gives an
  // empty list.
  if (!haveHeader) return fail(1, 1, "no header row");
  *countries = std::move(out);
  return true;
}

bool readIbanCountries(const std::string &path, std::vector<IbanCountry> *countries, std::string *error) {
  std::string text;
  return readWholeFile(path, &text, error) && parseIbanCountries(text, path, countries, error);
}

// Repeats the size and range checks because the countries need not come from the parser, and a
// value outside them would be cut when cast to a byte.
bool encodeIbanTable(const std::vector<IbanCountry> &countries, std::vector<uint8_t> *bytes, std::string *error) {
  std::vector<uint8_t> out;
  for (const IbanCountry &c : countries) {
    const size_t rowLength = 12 + c.name.size() + 2 * c.format.size();
    auto fail = [&](const std::string &rule) {
      *error = "IBAN country " + c.code + ": " + rule;
      return false;
    };
    if (c.code.size() != 2) return fail("the code is not two characters");
    if (c.name.size() > kMaxCountryNameChars) return fail("the name is longer than 99 characters");
    if (c.format.size() > kMaxIbanElements) return fail("more than ten format elements");
    if (rowLength > kMaxIbanRowLength) return fail("the row is longer than 127 bytes");
    const int32_t numbers[] = {c.ibanLength, c.sortStart,  c.sortLength, c.accountStart,
                               c.accountLength, c.typeStart, c.typeLength};
    for (int32_t v : numbers)
      if (v < 0 || v > 127) return fail("a length or offset is outside 0 to 127");
    out.push_back(static_cast<uint8_t>(rowLength));
    out.push_back(static_cast<uint8_t>(c.name.size()));
    out.insert(out.end(), c.name.begin(), c.name.end());
    out.push_back(static_cast<uint8_t>(c.code[0]));
    out.push_back(static_cast<uint8_t>(c.code[1]));
    out.push_back(static_cast<uint8_t>(c.ibanLength));
    out.push_back(static_cast<uint8_t>(c.format.size()));
    for (const auto &e : c.format) {
      out.push_back(e.first);
      out.push_back(e.second);
    }
    out.push_back(0);  // checkSum: kept by the engine, used by no check
    for (int32_t v : {c.sortStart, c.sortLength, c.accountStart, c.accountLength, c.typeStart, c.typeLength})
      out.push_back(static_cast<uint8_t>(v));
  }
  // A zero where a row length would stand ends the table. No row can be mistaken for it, as the
  // shortest has length 12; with no countries the table is this one byte.
  out.push_back(0);
  *bytes = std::move(out);
  return true;
}

bool addIbanTable(DatasetSource *source, const std::vector<IbanCountry> &countries, std::string *error) {
  if (source->formatVersion < 1001) {
    *error = "the IBAN table needs a data set of format 1001 or later (format " +
             std::to_string(source->formatVersion) + " has no tail to point at it)";
    return false;
  }
  PlacedTable t;
  if (!encodeIbanTable(countries, &t.bytes, error)) return false;
  // The table is named through the tail, so it has no header pointers to fill in.
  t.ibanCountry = true;
  // Queued only after encoding succeeded, so a failure leaves the source as it was.
  source->tables.push_back(std::move(t));
  return true;
}

}  // namespace qevbuild
