// The comparison keys the search builds of its request texts, remembered by
// each thread: a search keys the same postcode or name several times (to
// choose its route, to open its index, to prepare the match filter) and once
// more on every further result.
#include <cstring>

#include "../text/names.h"
#include "search.h"
#include "search_scratch.h"

namespace qev {

namespace {

size_t remembered(const char *src, char *dest, size_t destSize, bool wild) {
  if (!src || !dest || destSize == 0) return wild ? makeWildCompare(src, dest, destSize) : makeCompare(src, dest, destSize);
  SearchScratch &scratch = searchScratch();
  // The key builders read at most kKeySourceMax characters of the source.
  const size_t n = strnlen(src, kKeySourceMax);
  const KeyMemo *hit = nullptr;
  for (const KeyMemo &m : scratch.keys)
    if (m.used && m.wild == wild && m.srcLen == n && std::memcmp(m.src, src, n) == 0) {
      hit = &m;
      break;
    }
  if (!hit) {
    KeyMemo &m = scratch.keys[scratch.nextKey];
    scratch.nextKey = (scratch.nextKey + 1) % kKeyMemoEntries;
    m.used = true;
    m.wild = wild;
    m.srcLen = n;
    std::memcpy(m.src, src, n);
    m.src[n] = '\0';
    m.keyLen = wild ? makeWildCompare(m.src, m.key, sizeof m.key) : makeCompare(m.src, m.key, sizeof m.key);
    hit = &m;
  }
  // A smaller destination takes the key's first characters, as the
  // builders cut it.
  const size_t len = hit->keyLen < destSize - 1 ? hit->keyLen : destSize - 1;
  std::memcpy(dest, hit->key, len);
  dest[len] = '\0';
  return len;
}

}  // namespace

size_t searchCompare(const char *src, char *dest, size_t destSize) { return remembered(src, dest, destSize, false); }

size_t searchWildCompare(const char *src, char *dest, size_t destSize) {
  return remembered(src, dest, destSize, true);
}

long searchCompareTruc(const char *src, char *dest, size_t destSize) {
  return static_cast<long>(remembered(src, dest, destSize, true));
}

}  // namespace qev
