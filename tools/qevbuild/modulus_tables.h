// The modulus weight table and the sort-code substitution table of
// "bacsi.qev", read from their published text formats.
//
// Weight table (valacdos.txt), one row a line, fields separated by spaces:
//
//   sort code from, sort code to (six digits each, inclusive), the check
//   (MOD10, MOD11 or DBLAL), fourteen weights (whole numbers, -32768 to
//   32767), and optionally an exception code (0 to 32767, 0 for none).
//
// Substitution table (scsubtab.txt): a sort code and the sort code that
// replaces it for the check arithmetic, six digits each.
//
// Lines end with LF or CR LF; blank lines are skipped.  Rows keep their file
// order: the engine takes the first row whose range holds a sort code, and a
// sort code with two checks has two rows, the first check first.
#ifndef QEVBUILD_MODULUS_TABLES_H
#define QEVBUILD_MODULUS_TABLES_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

constexpr size_t kWeightRowBytes = qev::kWeightRowSize;
constexpr size_t kSubstitutionRowBytes = qev::kSubstitutionRowSize;

struct WeightRow {
  int32_t sortCodeFrom = 0;
  int32_t sortCodeTo = 0;
  uint8_t algorithm = 0;  // 0 MOD10, 1 MOD11, 2 DBLAL
  std::array<int16_t, 14> weights{};
  int16_t exceptionCode = 0;
};

struct SubstitutionRow {
  int32_t sortCodeFrom = 0;
  int32_t sortCodeTo = 0;
};

// Parse the text of a table; `name` begins every error
// ("name:line:column: rule").
bool parseWeightTable(std::string_view text, const std::string &name, std::vector<WeightRow> *rows,
                      std::string *error);
bool parseSubstitutionTable(std::string_view text, const std::string &name, std::vector<SubstitutionRow> *rows,
                            std::string *error);
bool readWeightTable(const std::string &path, std::vector<WeightRow> *rows, std::string *error);
bool readSubstitutionTable(const std::string &path, std::vector<SubstitutionRow> *rows, std::string *error);

// The stored rows, followed by one more row: the engine examines the row
// numbered start + count as well, so the count given to the header is the
// number of rows and that extra row is made unable to match.  In the weight
// table it is a range whose start lies above its end; in the substitution
// table it repeats the first pair, which the scan always meets first (or,
// for an empty table, pairs a number no sort code reads as).
std::vector<uint8_t> encodeWeightTable(const std::vector<WeightRow> &rows);
std::vector<uint8_t> encodeSubstitutionTable(const std::vector<SubstitutionRow> &rows);

// Adds the table to `source`: its slot pointer (validationCodeStart in
// 39-byte slots / validationRedirectStart in 8-byte slots) and its count
// (validationCodeRecs / validationRedirectRecs) in the header.
void addWeightTable(DatasetSource *source, const std::vector<WeightRow> &rows);
void addSubstitutionTable(DatasetSource *source, const std::vector<SubstitutionRow> &rows);

}  // namespace qevbuild

#endif
