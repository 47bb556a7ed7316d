// The tables of a data set beside its branches, a line of text for each row
// as a publisher reads it: what `diff` compares besides the branches.  The
// weight and substitution rows as in their published text files, the
// building societies as in their CSV, an IBAN country, a card range, a
// redirect, a postcode alias.
#ifndef QEVBUILD_TABLE_ROWS_H
#define QEVBUILD_TABLE_ROWS_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevbuild {

struct TableRows {
  std::string table;  // "weight table", ...
  bool present = false;
  std::vector<std::string> rows;  // in stored order
};

// The weight, substitution, building-society, IBAN and card tables, the
// redirect index and the postcode aliases of the pair, in that order (each
// there, present or not).  Every read is bounds-checked: a damaged table
// gives the rows read before the damage.
std::vector<TableRows> tableRows(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi);

}  // namespace qevbuild

#endif
