// The card number range table of "bacsi.qev".
//
// From byte position validationBINRanges (counted from 1): groups, each a
// 2-byte card type, 2-byte lengths ended by -1 and 4-byte from/to pairs
// ended by a -1 in the from position; a card type of -1 ends the table.
#ifndef QEV_CARDS_CARD_TABLE_H
#define QEV_CARDS_CARD_TABLE_H

#include <cstddef>
#include <cstdint>

#include "../format/records.h"
#include "../engine_limits.h"
#include "qevbank.h"

namespace qev {

constexpr int kMaxCardLengths = 9;         // lengths a group holds
constexpr int16_t kFirstCardType = QEV_CARD_CHARITIES_AID_FOUNDATION;     // a table that starts otherwise is absent
constexpr int32_t kNoCardTableBelow = 100; // positions of 99 and less mean no table
// kCardTableCacheBytes (engine_limits.h): larger tables are scanned from the file.

// One card-type group: its code and permitted lengths (0 = any length).
struct CardGroup {
  int16_t cardType;
  uint8_t lengthCount;
  int16_t lengths[kMaxCardLengths];
};

// Whether `set` has a card table: a position above 99 whose first word, read
// from the file, is card type 12.
bool cardTablePresent(const datasetType *set);

// Finds the group of the first range, in file order, that holds `bin`.
// False when none does before the end word.  The scan also ends, as if the
// table ended there, at a read that would leave the file and at a group with
// more than nine lengths.
bool findCardRange(const datasetType *set, int32_t bin, CardGroup *group);

// The table of `set` decoded and kept in its snapshot, when it has one that
// begins as a table must; null otherwise (no table, a data set record
// without a snapshot, a table too large to keep, the switch
// tuning.cardIntervals off): cardTablePresent and findCardRange then read
// the file.
struct CardTable;
const CardTable *keptCardTable(const datasetType *set);

// findCardRange over a kept table: the group of the first range, in file
// order, that holds `bin`; null when none does.
const CardGroup *keptCardGroup(const CardTable *table, int32_t bin);

// A statistic of the engine, not exported: how many times a table was
// decoded into the cache.
unsigned long cardTableDecodes();

}  // namespace qev

#endif
