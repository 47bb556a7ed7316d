// The IBAN country table: rows of variable length from byte position
// ibanCountry (counted from 1), each a length byte and that many bytes; a
// length byte of 0 ends the table.
//
// The rows are decoded once per snapshot; a table too large to keep is read
// from the file at each call, still bounded by its size.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "../core/engine_state.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "../text/chars.h"
#include "iban.h"
#include "table_cache.h"

namespace qev {

namespace {

// One decoded row, with the lengths that say how much of it to copy.
struct IbanRow {
  ibanData data;
  size_t nameLength;
  int formats;
};

// Decodes the row at `pos` into *row and moves pos past it.  False at the
// end of the table, and at a row that leaves the file or whose fields do not
// fit inside it (which also ends the table).
bool readRow(const qevDataFile *file, int64_t *pos, IbanRow *row) {
  const uint8_t *lengthByte = fileSpan(file, *pos, 1);
  if (!lengthByte || *lengthByte == 0) return false;
  const size_t length = *lengthByte;
  const uint8_t *p = fileSpan(file, *pos + 1, length);
  if (!p) return false;
  const size_t n = p[0];
  // name length, name, code, ibanLen, formats: 5 + n bytes
  if (n > static_cast<size_t>(kMaxCountryName) || 5 + n > length) return false;
  const size_t k = p[4 + n];
  if (k > static_cast<size_t>(kMaxIbanFormats) || 12 + n + 2 * k > length) return false;
  std::memcpy(row->data.countryName, p + 1, n);
  row->data.countryName[n] = '\0';
  row->data.countryCode[0] = static_cast<char>(p[1 + n]);
  row->data.countryCode[1] = static_cast<char>(p[2 + n]);
  row->data.ibanLen = static_cast<int8_t>(p[3 + n]);
  row->data.formats = static_cast<int8_t>(p[4 + n]);
  for (size_t i = 0; i < k; ++i) {
    row->data.formatType[i] = static_cast<int8_t>(p[5 + n + 2 * i]);
    row->data.formatLen[i] = static_cast<int8_t>(p[6 + n + 2 * i]);
  }
  const uint8_t *tail = p + 5 + n + 2 * k;
  row->data.checkSum = static_cast<int8_t>(tail[0]);
  row->data.sortStart = static_cast<int8_t>(tail[1]);
  row->data.sortLen = static_cast<int8_t>(tail[2]);
  row->data.accountStart = static_cast<int8_t>(tail[3]);
  row->data.accountLen = static_cast<int8_t>(tail[4]);
  row->data.typeStart = static_cast<int8_t>(tail[5]);
  row->data.typeLen = static_cast<int8_t>(tail[6]);
  row->nameLength = n;
  row->formats = static_cast<int>(k);
  *pos += 1 + static_cast<int64_t>(length);
  return true;
}

bool sameCountry(const ibanData &row, const char *iban) {
  if (toUpperChar(row.countryCode[0]) != toUpperChar(iban[0]) || iban[0] == '\0') return false;
  return toUpperChar(row.countryCode[1]) == toUpperChar(iban[1]);
}

// What every row passed over leaves in the caller's record.
void copyNameAndCode(const IbanRow &row, ibanData *out) {
  std::memcpy(out->countryName, row.data.countryName, row.nameLength + 1);
  out->countryCode[0] = row.data.countryCode[0];
  out->countryCode[1] = row.data.countryCode[1];
}

void copyWhole(const IbanRow &row, ibanData *out) {
  copyNameAndCode(row, out);
  out->ibanLen = row.data.ibanLen;
  out->formats = row.data.formats;
  for (int i = 0; i < row.formats; ++i) {
    out->formatType[i] = row.data.formatType[i];
    out->formatLen[i] = row.data.formatLen[i];
  }
  out->checkSum = row.data.checkSum;
  out->sortStart = row.data.sortStart;
  out->sortLen = row.data.sortLen;
  out->accountStart = row.data.accountStart;
  out->accountLen = row.data.accountLen;
  out->typeStart = row.data.typeStart;
  out->typeLen = row.data.typeLen;
}

// Tables of more rows than this are read from the file at each call.
constexpr size_t kMaxCachedIbanRows = 4096;  // fits the uint16_t row numbers below

uint16_t codeKey(char a, char b) {
  return static_cast<uint16_t>(byteOf(toUpperChar(a)) << 8 | byteOf(toUpperChar(b)));
}

// Lays the row's format out by position.  The elements fill the IBAN only
// when none is negative and they end exactly at its length; no IBAN matches
// any other.
IbanCountryRow compiledRow(const IbanRow &row) {
  IbanCountryRow c;
  std::memset(&c, 0, sizeof c);
  c.data = row.data;
  c.nameLength = static_cast<uint8_t>(strnlen(row.data.countryName, row.nameLength));
  c.home = (toUpperChar(row.data.countryCode[0]) == 'G' && toUpperChar(row.data.countryCode[1]) == 'B') ||
           (toUpperChar(row.data.countryCode[0]) == 'I' && toUpperChar(row.data.countryCode[1]) == 'E');
  // Byte by byte first, 0x80 where a position allows only the class.
  uint8_t digits[kIbanFormatWords * 8] = {}, capitals[kIbanFormatWords * 8] = {}, lettersOrDigits[kIbanFormatWords * 8] = {};
  const int length = row.data.ibanLen;
  bool fits = length >= 4;
  int pos = 4;
  for (int e = 0; e < row.formats && fits; ++e) {
    const int n = row.data.formatLen[e];
    if (n < 0 || pos + n > length) {
      fits = false;
      break;
    }
    uint8_t *only = row.data.formatType[e] == 0   ? lettersOrDigits
                    : row.data.formatType[e] == 1 ? capitals
                    : row.data.formatType[e] == 2 ? digits
                                                  : nullptr;  // any character
    if (only) std::memset(only + pos, 0x80, static_cast<size_t>(n));
    pos += n;
  }
  c.formatFits = fits && pos == length;
  if (c.formatFits) {
    c.words = static_cast<uint8_t>((length + 7) / 8);
    for (int w = 0; w < c.words; ++w) {
      std::memcpy(&c.format[w].onlyDigits, digits + 8 * w, 8);
      std::memcpy(&c.format[w].onlyCapitals, capitals + 8 * w, 8);
      std::memcpy(&c.format[w].onlyLettersOrDigits, lettersOrDigits + 8 * w, 8);
    }
  }
  return c;
}

constexpr uint16_t kNoRow = 0xFFFF;

}  // namespace

// The table decoded once in the snapshot, from the position the header
// gives.
struct IbanCountries : Derived {
  int64_t start = 0;  // where it was read from
  bool scanFile = false;
  std::vector<IbanRow> rows;
  // (code, first row with it), sorted by code.
  std::vector<std::pair<uint16_t, uint16_t>> byCode;
  // The rows laid out for the checks, and the first row of each code of two
  // letters (either case), by (first - 'A') * 26 + second - 'A'.
  std::vector<IbanCountryRow> compiled;
  uint16_t rowOfLetters[26 * 26];

  explicit IbanCountries(const datasetType &set) : start(static_cast<int64_t>(set.ibanCountry) - 1) {
    int64_t pos = start;
    IbanRow row;
    while (readRow(set.bacsiHandle, &pos, &row)) {
      if (rows.size() == kMaxCachedIbanRows) {
        scanFile = true;
        rows.clear();
        return;
      }
      rows.push_back(row);
    }
    for (size_t i = 0; i < rows.size(); ++i)
      byCode.emplace_back(codeKey(rows[i].data.countryCode[0], rows[i].data.countryCode[1]), static_cast<uint16_t>(i));
    std::stable_sort(byCode.begin(), byCode.end(),
                     [](const std::pair<uint16_t, uint16_t> &x, const std::pair<uint16_t, uint16_t> &y) {
                       return x.first < y.first;
                     });
    compiled.reserve(rows.size());
    for (const IbanRow &r : rows) compiled.push_back(compiledRow(r));
    for (uint16_t &r : rowOfLetters) r = kNoRow;
    for (size_t i = byCode.size(); i-- > 0;) {  // from the end: the first row of a code stays
      const int a = (byCode[i].first >> 8) - 'A', b = (byCode[i].first & 0xFF) - 'A';
      if (a >= 0 && a < 26 && b >= 0 && b < 26) rowOfLetters[a * 26 + b] = byCode[i].second;
    }
  }

  // The first row whose code is a, b ignoring case, or null.
  const IbanCountryRow *rowOf(char a, char b) const {
    const unsigned x = static_cast<unsigned>(byteOf(toUpperChar(a))) - 'A';
    const unsigned y = static_cast<unsigned>(byteOf(toUpperChar(b))) - 'A';
    if (x < 26 && y < 26) {
      const uint16_t r = rowOfLetters[x * 26 + y];
      return r == kNoRow ? nullptr : &compiled[r];
    }
    const uint16_t key = codeKey(a, b);
    auto it = std::lower_bound(byCode.begin(), byCode.end(), key,
                               [](const std::pair<uint16_t, uint16_t> &e, uint16_t k) { return e.first < k; });
    return it != byCode.end() && it->first == key ? &compiled[it->second] : nullptr;
  }
};

namespace {

// The decoded table when it was read from `start`, or null: read the file.
const IbanCountries *decoded(const datasetType *set, int64_t start) {
  const IbanCountries *t = derivedPart<IbanCountries>(set, DerivedPart::IbanTable);
  return t && !t->scanFile && t->start == start ? t : nullptr;
}

}  // namespace

const IbanCountries *keptIbanCountries(const tlsType *S) {
  const datasetType *set = S ? currentDataset(S) : nullptr;
  if (!set || set->ibanCountry == 0) return nullptr;
  return decoded(set, static_cast<int64_t>(set->ibanCountry) - 1);
}

const IbanCountryRow *keptIbanCountry(const IbanCountries *table, char a, char b) {
  return a == '\0' ? nullptr : table->rowOf(a, b);
}

long findIbanRecord(const char *iban, ibanData *ibanRec, const tlsType *tls) {
  const datasetType *set = tls ? currentDataset(tls) : nullptr;
  if (!set || set->ibanCountry == 0) return QEV_ERR_OPENING_FILES;
  if (!iban) iban = "";
  ibanData scratch;
  if (!ibanRec) ibanRec = &scratch;
  const int64_t start = static_cast<int64_t>(set->ibanCountry) - 1;

  if (const IbanCountries *table = decoded(set, start)) {
    if (iban[0] != '\0') {
      const uint16_t key = codeKey(iban[0], iban[1]);
      auto it = std::lower_bound(table->byCode.begin(), table->byCode.end(), key,
                                 [](const std::pair<uint16_t, uint16_t> &e, uint16_t k) { return e.first < k; });
      if (it != table->byCode.end() && it->first == key) {
        copyWhole(table->rows[it->second], ibanRec);
        return 1;
      }
    }
    if (!table->rows.empty()) copyNameAndCode(table->rows.back(), ibanRec);
    return QEV_ERR_NO_MATCH;
  }
  // Every row read is at least two bytes further on, so the walk ends
  // within the file.
  int64_t pos = start;
  IbanRow row;
  while (readRow(set->bacsiHandle, &pos, &row)) {
    copyNameAndCode(row, ibanRec);
    if (sameCountry(row.data, iban)) {
      copyWhole(row, ibanRec);
      return 1;
    }
  }
  return QEV_ERR_NO_MATCH;
}

}  // namespace qev
