// The bank-code index of "bacsi.qev": for each owning bank code, a record of
// that bank, from which settlement and handling banks get their names.
#ifndef QEVBUILD_BANK_CODE_INDEX_H
#define QEVBUILD_BANK_CODE_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

constexpr size_t kBankCodeEntrySize = qev::kBankCodeEntrySize;  // short bankCode, long bankRecord
// The code of the entry written after the last real one, so that a lookup
// always stops inside the table; its record is the version record, whose
// names are empty.
constexpr int16_t kBankCodeSentinel = 32767;

struct BankCodeEntry {
  int16_t bankCode;
  int32_t bankRecord;
};

// The record number each branch gets in the data set: records are sorted by
// sort code (stably, as buildDataset sorts them) and numbered from 2, record 1
// being the version record.
std::vector<int32_t> recordNumbers(const std::vector<BranchRecord> &branches);

// One entry per non-zero owning bank code, in ascending code order, naming
// the first record of that bank.  Fails for a code the short cannot hold
// (or the sentinel's).
bool bankCodeEntries(const std::vector<BranchRecord> &branches, std::vector<BankCodeEntry> *entries,
                     std::string *error);

// The stored table: the entries, then the sentinel entry.
std::vector<uint8_t> bankCodeIndexBytes(const std::vector<BankCodeEntry> &entries);

// Adds the bank-code index of source->branches to the source's tables and
// sets its bound: the lookup stops once more entries than the bound have been
// passed, so the bound is the count of real entries less one and the
// sentinel is the last entry ever read.
bool addBankCodeIndex(DatasetSource *source, std::string *error);

}  // namespace qevbuild

#endif
