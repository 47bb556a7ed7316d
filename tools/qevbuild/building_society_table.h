// The building-society table of "bacsi.qev": for ranges of sort codes, the
// society, the account numbers it holds at the bank, its roll-number rule
// and two payment attributes.
//
// CSV source, one society range a row, with this header row:
//
//   SortCodeFrom,SortCodeTo,Account1,Account2,Account3,Account4,Account5,Name,RollNumberRule,Debits,FundsApplied
//
//   SortCodeFrom, SortCodeTo  six digits (or 12-34-56), inclusive, From not
//                             above To
//   Account1..Account5        empty, or up to eight digits; the listed
//                             account numbers fill from Account1 (the engine
//                             reads an empty Account1 as "lists none")
//   Name                      up to 70 characters (space, punctuation,
//                             digits, letters); empty presents the owning
//                             bank's name
//   RollNumberRule            0 no roll numbers, 1 roll numbers without a
//                             format rule, 2 to 28 a format rule
//   Debits                    N, Y, D or O
//   FundsApplied              3, 3/4 or 4
//
// Rows keep their file order; the first row whose range holds a sort code
// decides.
#ifndef QEVBUILD_BUILDING_SOCIETY_TABLE_H
#define QEVBUILD_BUILDING_SOCIETY_TABLE_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

constexpr size_t kBuildingRowBytes = qev::kBuildingRowSize;
constexpr size_t kSocietyNameBytes = 53;
constexpr size_t kSocietyNameChars = 70;
constexpr int32_t kMaxRollNumberRule = 28;

struct BuildingSocietyRow {
  int32_t sortCodeFrom = 0;
  int32_t sortCodeTo = 0;
  // Stored values: 0 an empty entry, -1 the account 00000000, else the
  // account number.
  std::array<int32_t, 5> accountNumber{};
  std::string name;
  uint8_t rollNumber = 0;  // the rule, 0 to 28
  uint8_t debits = 0;      // 0 N, 1 Y, 2 D, 3 O
  uint8_t applied = 0;     // 0 "3", 1 "3/4", 2 "4"
};

bool parseBuildingSocietyCsv(std::string_view text, const std::string &name, std::vector<BuildingSocietyRow> *rows,
                             std::string *error);
bool readBuildingSocietyCsv(const std::string &path, std::vector<BuildingSocietyRow> *rows, std::string *error);

// The stored rows and one row after them whose range holds nothing.  Fails
// (row number and rule in *error) on a name that cannot be packed.
bool encodeBuildingSocietyTable(const std::vector<BuildingSocietyRow> &rows, std::vector<uint8_t> *bytes,
                                std::string *error);

// Adds the table to `source`: validationBuildingStart in 84-byte slots and
// validationBuildingRecs, the number of rows.
bool addBuildingSocietyTable(DatasetSource *source, const std::vector<BuildingSocietyRow> &rows,
                             std::string *error);

}  // namespace qevbuild

#endif
