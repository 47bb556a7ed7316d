// The shipped search index: building it, checking it against its pair, and
// finding the next candidate of a free-text scan through it.
#include "search_index.h"

#include <sodium.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "../dataset/format.h"
#include "../dataset/positioning.h"
#include "../dataset/reader.h"
#include "../dataset/registry.h"
#include "../dataset/snapshot.h"
#include "candidate.h"
#include "free_text.h"
#include "search.h"

namespace qev {

#ifdef QEV_TESTING
bool searchIndexUse = true;
#else
constexpr bool searchIndexUse = true;
#endif

namespace {

constexpr char kMagic[8] = {'Q', 'E', 'V', 'S', 'I', 'D', 'X', '1'};
constexpr uint32_t kIndexFormat = 1;
constexpr int kSampledRecords = 64;
// A text matching more index texts than this is scanned record by record:
// each step would look through all of them.
constexpr uint32_t kMaxTextsPerQuery = 256;

uint32_t u32(const uint8_t *p) { return static_cast<uint32_t>(le32(p)); }
void put32(std::vector<uint8_t> &out, size_t at, uint32_t v) { putLe32(out.data() + at, static_cast<int32_t>(v)); }

void hashSpan(crypto_generichash_state *h, const uint8_t *base, size_t size, size_t at, size_t n) {
  if (at > size) return;
  n = std::min(n, size - at);
  crypto_generichash_update(h, base + at, n);
}

}  // namespace

void identityOf(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                uint8_t out[kIdentityBytes]) {
  crypto_generichash_state h;
  crypto_generichash_init(&h, nullptr, 0, kIdentityBytes);
  uint8_t sizes[8];
  putLe32(sizes, static_cast<int32_t>(bacsSize));
  putLe32(sizes + 4, static_cast<int32_t>(bacsiSize));
  crypto_generichash_update(&h, sizes, sizeof sizes);
  hashSpan(&h, bacsi, bacsiSize, 0, kDirectIndexBytes);
  if (bacsiSize >= static_cast<size_t>(kTailSize)) hashSpan(&h, bacsi, bacsiSize, bacsiSize - kTailSize, kTailSize);
  const size_t records = bacsSize / kRecordSize;
  hashSpan(&h, bacs, bacsSize, 0, kRecordSize);
  if (records >= 2) hashSpan(&h, bacs, bacsSize, (records - 2) * kRecordSize, 2 * kRecordSize);
  for (int i = 1; i <= kSampledRecords && records > 0; ++i)
    hashSpan(&h, bacs, bacsSize, (records * static_cast<size_t>(i) / (kSampledRecords + 1)) * kRecordSize,
             kRecordSize);
  crypto_generichash_final(&h, out, kIdentityBytes);
}

std::vector<std::string> indexTextsOf(const uint8_t *stored) {
  std::vector<std::string> texts;
  auto take = [&texts](const char *t) {
    while (*t == ' ') ++t;  // the comparison skips them
    if (*t && std::find(texts.begin(), texts.end(), t) == texts.end()) texts.emplace_back(t);
  };
  const Candidate r{nullptr, 0, stored};
  char buf[kCandidateText];
  for (size_t f = 0; f < kTextFieldCount; ++f) take(r.key(static_cast<TextField>(f), buf));
  take(r.phoneText(buf));
  // The renderings of the numbers the free-text test compares.
  struct Rendering {
    NumberAt at;
    const char *format;
  };
  static const Rendering kNumbers[] = {
      {kSortCodeAt, "%06ld"},         {kMainBranchSortCodeAt, "%06ld"},     {kBacsRedirectToSortCodeAt, "%06ld"},
      {kChapsPSettlementBankAt, "%06ld"}, {kCCCCDebitAgencySortCodeAt, "%06ld"}, {kOwnerBankCodeAt, "%ld"},
      {kBacsSettlementBankAt, "%ld"}, {kBacsHandlingBankAt, "%04ld"},      {kChapsEEuroSettlementMemberAt, "%ld"},
      {kCCCCSettlementBankAt, "%ld"}, {kSubBranchSuffixAt, "%02ld"},        {kBacsSettlementSectionAt, "%02ld"},
      {kBacsSettlementSubSectionAt, "%02ld"}, {kBacsHandlingBankStreamAt, "%02ld"}};
  for (const Rendering &n : kNumbers) {
    std::snprintf(buf, sizeof buf, n.format, r.number(n.at));
    take(buf);
  }
  return texts;
}

std::vector<uint8_t> buildSearchIndex(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize) {
  const size_t records = bacsSize / kRecordSize;
  std::map<std::string, std::vector<uint32_t>> postings;
  std::vector<uint32_t> stops;
  for (size_t rec = 1; rec <= records; ++rec) {
    const uint8_t *stored = bacs + (rec - 1) * kRecordSize;
    // The version record and the end markers are left to the scan.
    if (rec < static_cast<size_t>(kFirstBranchRecord) || le32(stored) == kEndMarkerSortCode) {
      stops.push_back(static_cast<uint32_t>(rec));
      continue;
    }
    for (const std::string &t : indexTextsOf(stored)) postings[t].push_back(static_cast<uint32_t>(rec));
  }
  size_t pool = 0, count = 0;
  for (const auto &p : postings) {
    pool += p.first.size() + 1;
    count += p.second.size();
  }
  const size_t S = postings.size();
  const size_t entriesAt = kIndexHeaderBytes + kIndexCountsBytes;
  const size_t postingsAt = entriesAt + (S + 1) * 8;
  const size_t stopsAt = postingsAt + count * 4;
  const size_t poolAt = stopsAt + stops.size() * 4;
  std::vector<uint8_t> out(poolAt + pool, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  put32(out, 8, kIndexFormat);
  put32(out, 12, kIndexHeaderBytes);
  put32(out, 16, static_cast<uint32_t>(bacsSize));
  put32(out, 20, static_cast<uint32_t>(bacsiSize));
  identityOf(bacs, bacsSize, bacsi, bacsiSize, out.data() + 24);
  put32(out, 88, static_cast<uint32_t>(records));
  put32(out, 96, static_cast<uint32_t>(S));
  put32(out, 100, static_cast<uint32_t>(count));
  put32(out, 104, static_cast<uint32_t>(pool));
  put32(out, 108, static_cast<uint32_t>(stops.size()));
  size_t e = entriesAt, p = postingsAt, t = poolAt;
  for (const auto &kv : postings) {
    put32(out, e, static_cast<uint32_t>(t - poolAt));
    put32(out, e + 4, static_cast<uint32_t>((p - postingsAt) / 4));
    e += 8;
    for (uint32_t rec : kv.second) {
      put32(out, p, rec);
      p += 4;
    }
    std::memcpy(out.data() + t, kv.first.c_str(), kv.first.size() + 1);
    t += kv.first.size() + 1;
  }
  put32(out, e, static_cast<uint32_t>(pool));
  put32(out, e + 4, static_cast<uint32_t>(count));
  for (size_t i = 0; i < stops.size(); ++i) put32(out, stopsAt + i * 4, stops[i]);
  crypto_generichash(out.data() + 56, kIdentityBytes, out.data() + kIndexHeaderBytes, out.size() - kIndexHeaderBytes,
                     nullptr, 0);
  return out;
}

namespace {

// The index of a snapshot, checked on first use: it is used only when it
// names the snapshot's pair and its bytes are those its writer hashed.
struct SearchIndex : Derived {
  const uint8_t *base = nullptr;
  size_t size = 0;
  uint32_t texts = 0, postings = 0, pool = 0, stops = 0;
  const uint8_t *entries = nullptr, *posting = nullptr, *stop = nullptr;
  const char *poolText = nullptr;
  bool usable = false;

  explicit SearchIndex(const datasetType &set) {
    const qevDataFile *file = set.snapshot ? set.snapshot->index : nullptr;
    size = fileSize(file);
    if (size < kIndexHeaderBytes + kIndexCountsBytes + 8) return;
    base = fileSpan(file, 0, size);
    if (!base || std::memcmp(base, kMagic, sizeof kMagic) != 0 || u32(base + 8) != kIndexFormat ||
        u32(base + 12) != kIndexHeaderBytes)
      return;
    const size_t bacsSize = fileSize(set.bacsHandle), bacsiSize = fileSize(set.bacsiHandle);
    if (u32(base + 16) != bacsSize || u32(base + 20) != bacsiSize ||
        u32(base + 88) != static_cast<uint32_t>(recordCount(&set)))
      return;
    uint8_t identity[kIdentityBytes];
    identityOf(fileSpan(set.bacsHandle, 0, bacsSize), bacsSize, fileSpan(set.bacsiHandle, 0, bacsiSize), bacsiSize,
               identity);
    if (std::memcmp(identity, base + 24, kIdentityBytes) != 0) return;
    uint8_t body[kIdentityBytes];
    crypto_generichash(body, sizeof body, base + kIndexHeaderBytes, size - kIndexHeaderBytes, nullptr, 0);
    if (std::memcmp(body, base + 56, kIdentityBytes) != 0) return;
    texts = u32(base + 96);
    postings = u32(base + 100);
    pool = u32(base + 104);
    stops = u32(base + 108);
    const uint64_t need = kIndexHeaderBytes + kIndexCountsBytes + (static_cast<uint64_t>(texts) + 1) * 8 +
                          static_cast<uint64_t>(postings) * 4 + static_cast<uint64_t>(stops) * 4 + pool;
    if (need != size || pool == 0 || base[size - 1] != '\0') return;
    entries = base + kIndexHeaderBytes + kIndexCountsBytes;
    posting = entries + (static_cast<size_t>(texts) + 1) * 8;
    stop = posting + static_cast<size_t>(postings) * 4;
    poolText = reinterpret_cast<const char *>(stop + static_cast<size_t>(stops) * 4);
    if (u32(entries + static_cast<size_t>(texts) * 8 + 4) != postings) return;
    usable = true;
  }

  // Text i; every offset is checked, and the pool ends with a terminator.
  const char *text(uint32_t i) const {
    const uint32_t at = u32(entries + static_cast<size_t>(i) * 8);
    return at < pool ? poolText + at : "";
  }
  // The postings of text i, clipped to the postings.
  void range(uint32_t i, uint32_t *from, uint32_t *to) const {
    *from = std::min(u32(entries + static_cast<size_t>(i) * 8 + 4), postings);
    *to = std::max(*from, std::min(u32(entries + static_cast<size_t>(i) * 8 + 12), postings));
  }
  // The texts that begin with the `len` characters of `p`.
  void prefix(const char *p, size_t len, uint32_t *from, uint32_t *to) const {
    uint32_t lo = 0, hi = texts;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (std::strncmp(text(mid), p, len) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    *from = lo;
    hi = texts;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (std::strncmp(text(mid), p, len) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    *to = lo;
  }
  // The first of `n` ascending u32 at `at` that is `from` or more; UINT32_MAX for none.
  static uint32_t firstFrom(const uint8_t *at, uint32_t n, long from) {
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (static_cast<long>(u32(at + static_cast<size_t>(mid) * 4)) < from)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < n ? u32(at + static_cast<size_t>(lo) * 4) : UINT32_MAX;
  }
};

const SearchIndex *indexOf(const datasetType *set) {
  if (!searchIndexUse || !set || !set->snapshot || set->bacsHandle != set->snapshot->set.bacsHandle) return nullptr;
  const SearchIndex *x = derivedPart<SearchIndex>(set, DerivedPart::SearchIndex);
  return x && x->usable ? x : nullptr;
}

}  // namespace

bool hasSearchIndexFile(const datasetType *set) {
  return searchIndexUse && set && set->snapshot && fileSize(set->snapshot->index) > kIndexHeaderBytes;
}

bool nextIndexedCandidate(const datasetType *set, const FreeText &t, long from, long *next) {
  const LikePattern *patterns[] = {&t.byKey, &t.byText, &t.byNumber};
  for (const LikePattern *p : patterns)
    if (!p->plain || p->len == 0) return false;
  const SearchIndex *x = indexOf(set);
  if (!x) return false;
  uint32_t ranges[3][2];
  uint32_t spread = 0;
  for (int i = 0; i < 3; ++i) {
    x->prefix(patterns[i]->text, patterns[i]->len, &ranges[i][0], &ranges[i][1]);
    spread += ranges[i][1] - ranges[i][0];
    if (spread > kMaxTextsPerQuery) return false;
  }
  uint32_t best = SearchIndex::firstFrom(x->stop, x->stops, from);
  for (const auto &r : ranges)
    for (uint32_t i = r[0]; i < r[1]; ++i) {
      uint32_t a = 0, b = 0;
      x->range(i, &a, &b);
      best = std::min(best, SearchIndex::firstFrom(x->posting + static_cast<size_t>(a) * 4, b - a, from));
    }
  *next = best == UINT32_MAX ? LONG_MAX : static_cast<long>(best);
  return true;
}

#ifdef QEV_TESTING
bool searchIndexInUse() { return indexOf(currentDataset(&UNIXtls)) != nullptr; }
#endif

}  // namespace qev
