// The card number range table of "bacsi.qev": card-type groups, their
// stored form, and the CSV source they are compiled from.
//
// CSV source: a header row "CardType,Lengths,From,To" (optionally followed by
// ",Note"), then one range per row:
//
//   CardType,Lengths,From,To,Note
//   12,0,,,Charities Aid Foundation: a group without ranges
//   2,13;16;19,400000,499999,Visa
//
// Lengths are separated by ";" (0 = any length).  From and To bound the
// first six digits of a card number, inclusive; both empty gives a group
// with no range.  Consecutive rows with the same CardType and the same
// Lengths form one group; any change starts the next group.  Rows are
// scanned in file order and the first range that holds a number decides, so
// narrow ranges come before the broad ones that contain them.  The first
// group must have card type 12.
#ifndef QEVBUILD_CARD_TABLE_H
#define QEVBUILD_CARD_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

constexpr int32_t kFirstCardTypeCode = 12;  // the engine ignores a table that starts otherwise
constexpr size_t kMaxCardLengths = 9;       // the engine keeps nine lengths a group
constexpr int32_t kMaxCardLength = 30;      // the engine reads 30 characters of a number
constexpr int32_t kMaxCardTypeCode = 32767; // a 2-byte code; -1 would end the table
constexpr int32_t kMaxCardBIN = 999999;     // ranges bound six digits

struct CardRange {
  int32_t from = 0;
  int32_t to = 0;
};

// One card-type group: its code, its permitted lengths and its ranges in
// scan order.
struct CardTypeGroup {
  int32_t cardType = 0;
  std::vector<int32_t> lengths;   // 0 = any length; one to nine of them
  std::vector<CardRange> ranges;  // may be empty
};

// Encodes `groups` into the table's bytes.  Refuses, with the group and the
// rule in *error: no groups, a first group other than card type 12, a card
// type outside 1 to 32767, no length or more than nine, a length outside 0 to
// 30, a bound outside 0 to 999999, a range with From above To.
bool encodeCardTable(const std::vector<CardTypeGroup> &groups, std::vector<uint8_t> *bytes,
                     std::string *error);

// Reads groups from CSV text; `name` is the file name errors begin with
// ("name:line:column: rule", the column being the field's number from 1).
// Fields are trimmed of spaces and tabs; blank lines are skipped.
bool parseCardTableCsv(const std::string &text, const std::string &name, std::vector<CardTypeGroup> *groups,
                       std::string *error);

// Reads groups from a CSV file.
bool readCardTableCsv(const std::string &path, std::vector<CardTypeGroup> *groups, std::string *error);

// The table as the writer places it: the header's validationBINRanges
// receives its byte position counted from 1.
PlacedTable cardTablePlacement(std::vector<uint8_t> bytes);

}  // namespace qevbuild

#endif
