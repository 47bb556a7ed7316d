// The search index's ValidationRows section (engine/validation/
// validation_rows.h): for every sort code of the records that the
// validation's walk finds straight from the direct index, what the walk
// found, worked out by the engine's own walk and table lookups over the
// pair's bytes.
#include "validation_rows_section.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "format/datafiles.h"
#include "format/format.h"
#include "format/reader.h"
#include "pair_over_bytes.h"
#include "validation/account.h"
#include "validation/account_rules.h"
#include "validation/building_society.h"
#include "validation/modulus.h"
#include "validation/sort_code_branches.h"
#include "validation/table_cache.h"
#include "validation/validation_rows.h"

namespace qevbuild {

using namespace qev;

namespace {

// One more than the highest sort code handled here, so it serves both as the size of the `present`
// table and as an exclusive upper bound.
constexpr long kSortCodes = static_cast<long>(kValidationBlocks) * kSortCodesPerBlock;
constexpr size_t kMaxBankCodes = kWeightRowNotKept;  // ids below kNoBankCode, with room to spare
constexpr long kMaxRowSpan = 0xFFFF;                  // what a row's u16 differences hold

// Writes in place, low byte first, so `out` must already reach at least to `at` + 4; nothing is
// grown here. 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The sort code whose weight-table row the validation reads for `code`.
int64_t rowValueOf(long code) {
  // The comparison is made on text, so the code is padded to six digits first: 12345 becomes
  // "012345". Without the leading zero a low sort code could not match.
  char six[8];
  std::snprintf(six, sizeof six, "%06ld", code);
  return std::strcmp(six, kBorrowingSortCode) == 0 ? leadingNumber(kBorrowedRowOf) : code;
}

}  // namespace

bool validationRowsSection(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                           IndexSectionBytes *out) {
  // Checked before the pair is set up over the bytes, since a shorter index cannot hold a full
  // header.
  if (bacsiSize < static_cast<size_t>(kHeaderSize)) return false;
  PairOverBytes pair(bacs, bacsSize, bacsi, bacsiSize);
  datasetType &set = pair.set;

  // The sort codes the records hold, each once.
  std::vector<bool> present(static_cast<size_t>(kSortCodes), false);
  // The division drops a partial record at the end, so the loop below reads whole records only.
  const size_t records = bacsSize / kRecordSize;
  for (size_t rec = 1; rec <= records; ++rec) {
    const long sc = le32(bacs + (rec - 1) * kRecordSize + offsetOf(BranchField::sortCode));
    // A value outside the range is passed over; it would otherwise index outside `present`.
    // Setting a flag also folds repeated sort codes into one.
    if (sc >= 0 && sc < kSortCodes) present[static_cast<size_t>(sc)] = true;
  }

  // Each one's walk, and its row when the walk finds it and a row can hold
  // what it found.
  std::vector<long> codes;
  std::vector<ValidationRow> rows;
  std::map<std::string, uint16_t> bankIds;
  std::vector<std::string> banks;
  // Gives each distinct bank code an id in order of first appearance, so that the id is also its
  // index in `banks` and in the table written at the end. A record without a bank code gets
  // `kNoBankCode` and still succeeds.
  auto bankOf = [&](const uint8_t *stored, uint16_t *id) {
    char code[5];
    if (!ibanBankOfStored(stored, code)) {
      *id = kNoBankCode;
      return true;
    }
    auto found = bankIds.find(code);
    if (found != bankIds.end()) {
      *id = found->second;
      return true;
    }
    // Tested after the search, so codes already known still resolve when the table is full. Only a
    // new code fails, and the caller then leaves that row out.
    if (banks.size() >= kMaxBankCodes) return false;
    *id = static_cast<uint16_t>(banks.size());
    bankIds.emplace(code, *id);
    banks.emplace_back(code);
    return true;
  };
  // Going upwards keeps `codes` sorted, which the grouping into blocks and the order of the rows
  // further down depend on.
  for (long code = 0; code < kSortCodes; ++code) {
    if (!present[static_cast<size_t>(code)]) continue;
    char six[8];
    std::snprintf(six, sizeof six, "%06ld", code);
    SortCodeWalk walk;
    if (!walkSortCode(&set, six, code, &walk)) continue;
    // A span of 65535 still fits a row's 16-bit difference and 65536 does not. Such a sort code
    // gets no row rather than a truncated one.
    if (walk.last - walk.first > kMaxRowSpan || walk.end - walk.last > kMaxRowSpan) continue;
    ValidationRow row;
    row.first = walk.first;
    row.last = walk.last;
    row.end = walk.end;
    // Bit 0 stands for UK and bit 1 for Irish, so a sort code with both has the value 3.
    row.kinds = static_cast<uint8_t>((walk.kinds.uk ? 1 : 0) | (walk.kinds.irish ? 2 : 0));
    auto formOf = [](const uint8_t *stored) {
      return accountFormOf(le32(stored + offsetOf(BranchField::ownerBankCode)),
                           le32(stored + offsetOf(BranchField::sortCode)));
    };
    row.formFirst = formOf(walk.firstStored);
    row.formLast = formOf(walk.lastStored);
    // Leaving here comes before both pushes, so `codes` and `rows` stay parallel: index i means
    // the same sort code in each, and in the lookup results below.
    if (!bankOf(walk.firstStored, &row.bankFirst) || !bankOf(walk.lastStored, &row.bankLast)) continue;
    codes.push_back(code);
    rows.push_back(row);
  }

  // The building societies, substitutions and weight rows of those sort
  // codes: the first row (of the sort code whose row it borrows), then the
  // two after it of the sort code itself.
  std::vector<int64_t> values(codes.begin(), codes.end());
  const std::vector<bool> societies = buildingSocietiesHolding(set, values);
  std::vector<std::pair<long, int64_t>> lookups;
  for (long code : codes) lookups.emplace_back(0, rowValueOf(code));
  const std::vector<long> firstRows = weightRowsFrom(set, lookups);
  // Each search resumes just after the row found before: a first row at 120 makes the second
  // search start at 121. Where nothing was found the start is only a placeholder, because the loop
  // below does not use the later results of such a sort code.
  for (size_t i = 0; i < codes.size(); ++i) lookups[i] = {firstRows[i] < 0 ? 0 : firstRows[i] + 1, codes[i]};
  const std::vector<long> secondRows = weightRowsFrom(set, lookups);
  for (size_t i = 0; i < codes.size(); ++i) lookups[i] = {secondRows[i] < 0 ? 0 : secondRows[i] + 1, codes[i]};
  const std::vector<long> thirdRows = weightRowsFrom(set, lookups);
  tlsType *state = new tlsType();
  state->set = &set;
  const long weightFirst = set.validationCodeStart;
  for (size_t i = 0; i < rows.size(); ++i) {
    ValidationRow &row = rows[i];
    row.society = societies[i];
    char six[8];
    // The text is made afresh for each row, so nothing the call does to the buffer can carry over
    // to the next sort code.
    std::snprintf(six, sizeof six, "%06ld", codes[i]);
    row.substituted = subsituteSortcode(six, state) != 0;
    const long n = firstRows[i];
    if (n < 0) {
      row.weightRow = kNoWeightRow;
      continue;
    }
    // The row number is stored relative to the first weight row: with `weightFirst` 100, row 107
    // is kept as 7. A number that has no valid base, lies before it or reaches the reserved value
    // is marked as not kept.
    if (weightFirst < 1 || n < weightFirst || n - weightFirst >= kWeightRowNotKept) {
      row.weightRow = kWeightRowNotKept;
      continue;
    }
    row.weightRow = static_cast<uint16_t>(n - weightFirst);
    // The distance is stored only when there is exactly one further row and it is near enough.
    // Rows 107 and 108 with no third give 1; a third row or too large a distance gives
    // `kWeightRowsNotKept`.
    const long next = secondRows[i];
    if (next < 0)
      row.nextWeightRow = kOneWeightRow;
    else if (thirdRows[i] < 0 && next - n > 0 && next - n < kWeightRowsNotKept)
      row.nextWeightRow = static_cast<uint8_t>(next - n);
    else
      row.nextWeightRow = kWeightRowsNotKept;
  }
  delete state;

  // Header, block slots, block entries, rows, bank codes.
  std::vector<uint32_t> entryBlocks;
  // Comparing with the last block alone is enough to list each block once, because `codes` is
  // ascending.
  for (long code : codes)
    if (entryBlocks.empty() || entryBlocks.back() != static_cast<uint32_t>(code / kSortCodesPerBlock))
      entryBlocks.push_back(static_cast<uint32_t>(code / kSortCodesPerBlock));
  const size_t rowsAt = kValidationEntriesAt + entryBlocks.size() * kValidationEntryBytes;
  const size_t banksAt = rowsAt + rows.size() * kValidationRowBytes;
  // The zero fill matters: slots of blocks without rows, unset bits and the tail of a short bank
  // code are not written again.
  std::vector<uint8_t> bytes(banksAt + banks.size() * kValidationBankCodeBytes, 0);
  put32(bytes, 0, kValidationRowsFormat);
  put32(bytes, 4, static_cast<uint32_t>(rows.size()));
  put32(bytes, 8, static_cast<uint32_t>(entryBlocks.size()));
  put32(bytes, 12, static_cast<uint32_t>(banks.size()));
  // The cast through a signed 32-bit value keeps the bit pattern of a negative start.
  put32(bytes, 16, static_cast<uint32_t>(static_cast<int32_t>(weightFirst)));
  size_t next = 0;
  for (size_t e = 0; e < entryBlocks.size(); ++e) {
    const uint32_t block = entryBlocks[e];
    const size_t slot = kValidationHeaderBytes + block * kValidationBlockSlotBytes;
    // The slot holds the entry's number plus one, low byte first, which leaves 0 to mean that the
    // block has no entry. Entry 299 is stored as 300, the bytes 2C 01.
    bytes[slot] = static_cast<uint8_t>((e + 1) & 0xFF);
    bytes[slot + 1] = static_cast<uint8_t>((e + 1) >> 8);
    const size_t at = kValidationEntriesAt + e * kValidationEntryBytes;
    // An entry begins with the number of rows before its block. The row of a sort code is that
    // number plus the count of set bits below its own bit.
    put32(bytes, at, static_cast<uint32_t>(next));
    for (; next < codes.size() && codes[next] / kSortCodesPerBlock == static_cast<long>(block); ++next) {
      const long low = codes[next] % kSortCodesPerBlock;
      // For a remainder of 19 this sets bit 3 of the bitmap's byte 2, as 19 / 8 is 2 and 19 % 8 is
      // 3.
      bytes[at + 4 + static_cast<size_t>(low / 8)] |= static_cast<uint8_t>(1u << (low % 8));
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) encodeValidationRow(rows[i], bytes.data() + rowsAt + i * kValidationRowBytes);
  for (size_t i = 0; i < banks.size(); ++i)
    std::memcpy(bytes.data() + banksAt + i * kValidationBankCodeBytes, banks[i].data(),
                std::min(banks[i].size(), kValidationBankCodeBytes));
  out->id = IndexSectionId::ValidationRows;
  out->bytes = std::move(bytes);
  return true;
}

}  // namespace qevbuild
