// What validating an account reads of a sort code, kept in the search index
// as its section ValidationRows: one row of 16 bytes for each sort code
// whose branch records the validation's walk finds straight from the direct
// index, built from the pair by qevbuild with the engine's own walk.  With
// it a validation reads no branch record at all; a sort code without a row
// is validated the plain way.
//
// Layout of the section (little-endian):
//   0   u32 format (kValidationRowsFormat)
//   4   u32 rows R
//   8   u32 blocks E that have rows
//   12  u32 IBAN bank codes B
//   16  u32 the weight-table row the rows' weight rows count from
//   20  kValidationBlocks u16, one for each four-digit block of sort codes:
//       its entry number + 1, 0 when no sort code of the block has a row
//   then E entries of 20 bytes: u32 rows of the blocks before it, then 16
//       bytes whose bits 0 to 99 (bit k in byte k / 8, counted from its low
//       bit) mark the last two digits that have a row; the rest are 0
//   then R rows of kValidationRowBytes, in sort-code order
//   then B bank codes of 4 bytes, each NUL-padded
// A row:
//   0   u32 the first branch record of the sort code (where a search of it
//       stops first)
//   4   u16 its last branch record, less the first
//   6   u16 the record the walk to the end stopped at, less the last
//   8   u16 the IBAN bank code of the first record, 10 of the last
//       (kNoBankCode: none)
//   12  u16 the first weight-table row of the sort code, less the row at 12
//       of the header (kNoWeightRow: none; kWeightRowNotKept: look it up)
//   14  u8  bits 0-1 the kinds of branch (1 UK, 2 Irish), bit 2 a
//       building-society row holds the sort code, bits 3-5 the account
//       form of the first record (AccountForm), bit 6 a substitution row
//       replaces the sort code, bit 7 0
//   15  u8  bits 0-2 the account form of the last record, bits 3-7 the
//       weight rows after the first (kOneWeightRow: none; k below
//       kWeightRowsNotKept: one, k rows after the first, and none after it;
//       kWeightRowsNotKept: look them up)
// "The first weight-table row" is the one getAlgorithm finds from the
// table's start for the sort code, or for the sort code whose row it
// borrows (908932 reads 990601's); the rows after it are those it finds
// from the row after each for the sort code itself.
#ifndef QEV_VALIDATION_VALIDATION_ROWS_H
#define QEV_VALIDATION_VALIDATION_ROWS_H

#include <cstddef>
#include <cstdint>

#include "../format/records.h"

namespace qev {

constexpr uint32_t kValidationRowsFormat = 1;
constexpr size_t kValidationHeaderBytes = 20;
constexpr uint32_t kValidationBlocks = 10000;  // four-digit blocks of sort codes
constexpr size_t kValidationBlockSlotBytes = 2;
constexpr size_t kValidationEntryBytes = 20;
constexpr size_t kValidationRowBytes = 16;
constexpr size_t kValidationBankCodeBytes = 4;
constexpr size_t kValidationEntriesAt = kValidationHeaderBytes + kValidationBlocks * kValidationBlockSlotBytes;
constexpr uint16_t kNoBankCode = 0xFFFF;
constexpr uint16_t kNoWeightRow = 0xFFFF;
constexpr uint16_t kWeightRowNotKept = 0xFFFE;
constexpr int kSortCodesPerBlock = 100;
constexpr uint8_t kOneWeightRow = 0;
constexpr uint8_t kWeightRowsNotKept = 31;

// The account-number forms of a branch record (normaliseAccount): what its
// owner bank code and its sort code mean for account numbers of 9 to 11
// characters.
enum class AccountForm : uint8_t {
  Plain = 0,                // no bank-specific form
  TypeDigit = 1,            // bank code 6: an account-type digit in front
  TypeSuffix = 2,           // bank code 21: a two-digit account-type suffix
  SortCodeDigit = 3,        // a ninth digit that becomes the sort code's sixth
  TypeSuffixSortCodeDigit = 4,  // bank code 21 at one of the branches of the latter
};
constexpr uint8_t kAccountForms = 5;

// A sort code's row.
struct ValidationRow {
  long first = 0, last = 0, end = 0;  // record numbers
  uint16_t bankFirst = kNoBankCode, bankLast = kNoBankCode;
  uint16_t weightRow = kNoWeightRow;
  uint8_t nextWeightRow = kWeightRowsNotKept;
  uint8_t kinds = 0;  // 1 UK, 2 Irish, 3 both
  bool society = false;
  bool substituted = false;
  AccountForm formFirst = AccountForm::Plain, formLast = AccountForm::Plain;
};

// Encodes / decodes a row (kValidationRowBytes).  Decoding fails on a row
// no builder writes (no kinds, a form out of range, bits that must be 0).
void encodeValidationRow(const ValidationRow &row, uint8_t *out);
bool decodeValidationRow(const uint8_t *in, ValidationRow *row);

// The row of sort code `code` (0 to 999999) in the index of `set`, and the
// weight-table row its weight row counts from.  False when the data set
// has no usable index, the index no section, or the section no row for the
// code (or a damaged one, or one that does not fit the files).
bool findValidationRow(const datasetType *set, long code, ValidationRow *row, long *weightFirst);

// IBAN bank code `id` of the section (up to 4 characters and a NUL).
bool validationBankCode(const datasetType *set, uint16_t id, char out[5]);

}  // namespace qev

#endif
