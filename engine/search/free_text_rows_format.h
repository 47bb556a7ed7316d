// The candidate texts of a pair in its search index: the section
// IndexSectionId::FreeTextRows, what its reader (candidate.cpp) and its
// builder (qevbuild) agree on.
//
// Every comparison key the match filter reads of a record, and the joined
// dialling code and number the free text is tried on, is one of the
// index's sorted texts (search_index.h), or empty.  The section names it by
// its place among them, its id, so that the filter reads a key where the
// index keeps it, and a plain pattern, which matches exactly the texts of
// one range of ids, is tested by comparing ids.
//
// Layout (little-endian u32 unless said):
//   0   format (1)          4   records of "bacs.qev"
//   8   texts of the index  12  bytes of a row R
//   16  slots K (kFreeTextSlots)   20  where the rows begin
//   24  K slot descriptors of 12 bytes: u8 width (0 to 3), u8 kind
//       (kSlotByDictionary or kSlotById), u16 where the slot lies in a
//       row, u32 where its dictionary begins, u32 its entries
//   then the dictionaries, u32 ids each, and the rows: R bytes a record,
//   record n's at rows + (n - 1) R.
// A slot's value in a row is `width` bytes, low byte first.  In a slot by
// id it is the id itself (kValueEmpty: the key is empty, kValueNotKept: the
// reader decodes it from the record); in a slot by dictionary it is an
// entry of the slot's dictionary (width 0: entry 0), whose u32 is the id
// (kIdEmpty, kIdNotKept likewise).  The dictionaries ascend.  The rows of
// the records the index leaves to the scan (the version record, the end
// markers) are never read.
#ifndef QEV_SEARCH_FREE_TEXT_ROWS_FORMAT_H
#define QEV_SEARCH_FREE_TEXT_ROWS_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "candidate.h"

namespace qev {

constexpr uint32_t kFreeTextRowsFormat = 1;
constexpr size_t kFreeTextRowsHeader = 24;
constexpr size_t kFreeTextSlotBytes = 12;
// The text fields in TextField order, then the joined telephone number.
constexpr size_t kPhoneSlot = kTextFieldCount;
constexpr size_t kFreeTextSlots = kTextFieldCount + 1;

constexpr uint8_t kSlotByDictionary = 0;
constexpr uint8_t kSlotById = 1;
constexpr uint8_t kMaxSlotWidth = 3;

// Values of a slot by id (3 bytes).
constexpr uint32_t kValueEmpty = 0xFFFFFFu;
constexpr uint32_t kValueNotKept = 0xFFFFFEu;
// Ids of a dictionary.
constexpr uint32_t kIdEmpty = 0xFFFFFFFFu;
constexpr uint32_t kIdNotKept = 0xFFFFFFFEu;
// Ids a slot by id can name: below both of its markers.
constexpr uint32_t kMaxSlotId = kValueNotKept;

}  // namespace qev

#endif
