// Every record presented by the engine's own plain way, over the pair's
// bytes; its texts in display capitals, and the names of the banks its
// scheme records name, kept once each in a pool.
#include "branch_texts_builder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "core/engine_state.h"
#include "core/positioning.h"
#include "format/datafiles.h"
#include "format/format.h"
#include "format/reader.h"
#include "pair_over_bytes.h"
#include "present/branch_texts_format.h"
#include "present/presentation.h"
#include "text/primitives.h"

namespace qevbuild {

using namespace qev;

namespace {

void put24(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
  out[at + 2] = static_cast<uint8_t>(v >> 16);
}
void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) { putLe32(out.data() + at, static_cast<int32_t>(v)); }

// A presented field without the spaces that fill it.
std::string fieldText(const char *field, size_t width) {
  while (width > 0 && field[width - 1] == ' ') --width;
  return std::string(field, width);
}

// The texts of the section, each once, with the number of places that use
// it; the empty text is not one of them (it is always offset 0).
struct Texts {
  std::vector<std::string> text;
  std::vector<size_t> uses;
  std::unordered_map<std::string, uint32_t> id;
  static constexpr uint32_t kEmpty = UINT32_MAX;

  uint32_t add(const std::string &t, size_t weight = 1) {
    if (t.empty()) return kEmpty;
    auto found = id.emplace(t, static_cast<uint32_t>(text.size()));
    if (found.second) {
      text.push_back(t);
      uses.push_back(0);
    }
    uses[found.first->second] += weight;
    return found.first->second;
  }
};

struct BankNames {
  uint32_t full, abbr;
};

}  // namespace

std::vector<uint8_t> buildBranchTexts(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                                      size_t budgetPerRecord) {
  const size_t records = bacsSize / kRecordSize;
  if (records == 0 || bacsiSize < static_cast<size_t>(kHeaderSize)) return {};
  PairOverBytes pair(bacs, bacsSize, bacsi, bacsiSize);
  datasetType &set = pair.set;
  tlsType S;
  std::memset(&S, 0, sizeof S);
  S.set = &set;

  Texts texts;
  std::vector<uint32_t> rows(records * kDisplayTexts, Texts::kEmpty);
  std::vector<long> codes;
  for (size_t n = 1; n <= records; ++n) {
    if (!readRecord(&set, static_cast<long>(n), &S)) continue;
    S.returnPos = static_cast<long>(n);
    Presenting p(&S);
    BankRec b;
    presentBank(p, &b);
    uint32_t *row = &rows[(n - 1) * kDisplayTexts];
#define QEV_KEEP(presented, stored) \
  row[static_cast<size_t>(DisplayText::presented)] = texts.add(fieldText(b.presented, sizeof b.presented));
    QEV_DISPLAY_TEXTS(QEV_KEEP)
#undef QEV_KEEP
    // The banks whose names come from the bank-code index.
    const CrushRec &C = S.crushed;
    long named[7] = {C.bacsSettlementBank, C.bacsHandlingBank, C.chapsPSettlementBank, C.chapsEEuroSettlementMember,
                     C.CCCCSettlementBank, 0, 0};
    if (hasExtensionArea(&S)) {
      named[5] = S.crushed2.FPSSettlementBank;
      named[6] = S.crushed2.FPSHandlingBank;
    }
    for (long code : named)
      if (code != 0 && code != C.ownerBankCode) codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  // The names as the scheme records present them; they are few, and every
  // presentation of a bank other than the owning one reads them, so they
  // are the last texts the budget leaves out.
  std::vector<BankNames> banks;
  for (long code : codes) {
    char full[kUncrushMax], abbr[kUncrushMax];
    getBankName(code, full, abbr, &S);
    capitaliseBuffer(full, static_cast<long>(std::strlen(full)));
    capitaliseBuffer(abbr, static_cast<long>(std::strlen(abbr)));
    const size_t fullWidth = sizeof(BACSRec::SettlementBankFullName), shortWidth = sizeof(BACSRec::SettlementBankShortName);
    banks.push_back({texts.add(fieldText(full, std::min(std::strlen(full), fullWidth)), records),
                     texts.add(fieldText(abbr, std::min(std::strlen(abbr), shortWidth)), records)});
  }

  // The texts the budget has room for: the most used first (in the order
  // they were met among equals), each taking its length and one byte.
  const size_t fixed = kBranchTextsHeader + records * kBranchTextsRow + banks.size() * kBankNamesEntry + 1;
  const size_t budget = std::max(budgetPerRecord * records, fixed);
  std::vector<uint32_t> order(texts.text.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return texts.uses[a] > texts.uses[b]; });
  std::vector<uint32_t> offset(texts.text.size(), kNotCarried);
  size_t pool = 1;  // the empty text
  for (uint32_t i : order) {
    const size_t need = texts.text[i].size() + 1;
    if (fixed - 1 + pool + need > budget || pool + need > kMaxTextPool) continue;
    offset[i] = 0;  // kept; placed below in the order met
    pool += need;
  }
  std::vector<uint8_t> poolBytes(1, 0);
  for (uint32_t i = 0; i < texts.text.size(); ++i) {
    if (offset[i] == kNotCarried) continue;
    offset[i] = static_cast<uint32_t>(poolBytes.size());
    poolBytes.push_back(static_cast<uint8_t>(texts.text[i].size()));
    poolBytes.insert(poolBytes.end(), texts.text[i].begin(), texts.text[i].end());
  }
  auto offsetOf = [&](uint32_t id) { return id == Texts::kEmpty ? 0u : offset[id]; };

  const size_t banksAt = kBranchTextsHeader + records * kBranchTextsRow;
  const size_t poolAt = banksAt + banks.size() * kBankNamesEntry;
  std::vector<uint8_t> out(poolAt + poolBytes.size(), 0);
  put32(out, 0, static_cast<uint32_t>(records));
  put32(out, 4, static_cast<uint32_t>(banks.size()));
  put32(out, 8, static_cast<uint32_t>(poolBytes.size()));
  put32(out, 12, static_cast<uint32_t>(kDisplayTexts));
  for (size_t r = 0; r < records; ++r)
    for (size_t f = 0; f < kDisplayTexts; ++f)
      put24(out, kBranchTextsHeader + r * kBranchTextsRow + f * kTextOffsetBytes, offsetOf(rows[r * kDisplayTexts + f]));
  for (size_t i = 0; i < banks.size(); ++i) {
    const size_t at = banksAt + i * kBankNamesEntry;
    putLe32(out.data() + at, static_cast<int32_t>(codes[i]));
    put24(out, at + 4, offsetOf(banks[i].full));
    put24(out, at + 4 + kTextOffsetBytes, offsetOf(banks[i].abbr));
  }
  std::memcpy(out.data() + poolAt, poolBytes.data(), poolBytes.size());
  return out;
}

}  // namespace qevbuild
