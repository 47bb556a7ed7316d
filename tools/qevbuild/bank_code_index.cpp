/*
 * Builds the table that leads from an owning bank code to a record of that bank. Branches are
 * first given the record numbers they will have after sorting, then the lowest number for each
 * code is collected, and the result is turned into bytes and added to the source.
 */
#include "bank_code_index.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace qevbuild {

// order[i] is the branch that comes i-th by sort code, and numbers turns that round. Sort codes
// 300000, 200000, 300000 give the order 1, 0, 2 and so the numbers 3, 2, 4.
std::vector<int32_t> recordNumbers(const std::vector<BranchRecord> &branches) {
  std::vector<size_t> order(branches.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return branches[a].sortCode < branches[b].sortCode; });
  std::vector<int32_t> numbers(branches.size());
  for (size_t i = 0; i < order.size(); ++i) numbers[order[i]] = static_cast<int32_t>(i) + 2;
  return numbers;
}

bool bankCodeEntries(const std::vector<BranchRecord> &branches, std::vector<BankCodeEntry> *entries,
                     std::string *error) {
  const std::vector<int32_t> numbers = recordNumbers(branches);
  std::map<int32_t, int32_t> first;  // code -> lowest record number
  for (size_t i = 0; i < branches.size(); ++i) {
    const int32_t code = branches[i].ownerBankCode;
    if (code == 0) continue;
    if (code < 0 || code >= kBankCodeSentinel) {
      *error = "sort code " + std::to_string(branches[i].sortCode) + ": owning bank code " + std::to_string(code) +
               " cannot be indexed (1 to " + std::to_string(kBankCodeSentinel - 1) + ")";
      return false;
    }
    // emplace leaves an entry that is already there, and min then lowers it if need be: the
    // branches come in input order, so a later one may have the lower record number.
    auto it = first.emplace(code, numbers[i]).first;
    it->second = std::min(it->second, numbers[i]);
  }
  entries->clear();
  for (const auto &e : first) entries->push_back({static_cast<int16_t>(e.first), e.second});
  return true;
}

std::vector<uint8_t> bankCodeIndexBytes(const std::vector<BankCodeEntry> &entries) {
  std::vector<uint8_t> out;
  out.reserve((entries.size() + 1) * kBankCodeEntrySize);
  auto put = [&out](int16_t code, int32_t record) {
    uint8_t row[kBankCodeEntrySize];
    // The code is stored low byte first: 300, which is 0x012C, becomes 2C 01.
    const uint16_t c = static_cast<uint16_t>(code);
    row[0] = static_cast<uint8_t>(c);
    row[1] = static_cast<uint8_t>(c >> 8);
    putLE32(row + 2, record);
    out.insert(out.end(), row, row + kBankCodeEntrySize);
  };
  for (const BankCodeEntry &e : entries) put(e.bankCode, e.bankRecord);
  put(kBankCodeSentinel, 1);
  return out;
}

bool addBankCodeIndex(DatasetSource *source, std::string *error) {
  std::vector<BankCodeEntry> entries;
  if (!bankCodeEntries(source->branches, &entries, error)) return false;
  PlacedTable table;
  table.bytes = bankCodeIndexBytes(entries);
  table.pointers = {{kBankCodeIndex, kBankCodeEntrySize}};
  source->tables.push_back(std::move(table));
  // Three real codes give a bound of 2. Nothing in the source has been changed if the entries
  // failed above.
  source->header.set(kBankCodeIndexEnd, static_cast<int32_t>(entries.size()) - 1);
  return true;
}

}  // namespace qevbuild
