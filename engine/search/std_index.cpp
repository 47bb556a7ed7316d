// The dialling-code directory.  Its rows hold codes as numbers without their
// leading zero; a row matches when its code and the searched digits agree
// as far as the shorter of the two goes, so the directory is always read to
// its end.
//
// The comparison is made on the numbers: a row's text is the code's
// decimal digits ("0" in front when the searched digits begin with 0), and
// its first m characters agree with the digits' when the code over a power
// of ten equals the number the first m digits spell.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "../core/engine_state.h"
#include "../format/reader.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "../tuning.h"
#include "index_rows.h"
#include "search.h"

namespace qev {

namespace {

constexpr long kPow10[] = {1, 10, 100, 1000, 10000, 100000};
// A stored code is a signed 16-bit number: at most five digits.
constexpr int kMaxCodeDigits = 5;

int digitsOf(long v) {
  int d = 1;
  while (d < kMaxCodeDigits && v >= kPow10[d]) ++d;
  return d;
}

// The searched digits K prepared for the rows' codes.
struct CodeKey {
  bool none = false;  // no digit: no row shares a first character with K
  bool all = false;   // K is "0": every row's text begins with "0"
  int digits = 0;     // of K after its leading zero, when the texts get one
  long head[kMaxCodeDigits + 1] = {};  // the number the first m of them spell

  explicit CodeKey(const char *K) {
    const size_t n = std::strlen(K);
    if (n == 0) {
      none = true;
      return;
    }
    const char *d = K[0] == '0' ? K + 1 : K;  // the rows' texts then begin with "0" too
    digits = static_cast<int>(n - static_cast<size_t>(d - K));
    all = K[0] == '0' && digits == 0;
    long v = 0;
    for (int m = 1; m <= kMaxCodeDigits && m <= digits; ++m) head[m] = v = v * 10 + (d[m - 1] - '0');
  }

  bool matches(long code) const {
    if (none) return false;
    if (all) return true;
    if (code < 0) return false;  // its text goes on with "-" where K has a digit
    const int d = digitsOf(code);
    const int m = d < digits ? d : digits;
    return code / kPow10[d - m] == head[m];
  }

  // Whether any of the sorted codes matches: for each count of digits, the
  // one code that K's first digits spell, or the range of codes that begin
  // with all of K's.
  bool anyOf(const DiallingCodeValues &codes) const {
    const std::vector<int16_t> &sorted = codes.sorted;
    if (none) return false;
    if (all) return !sorted.empty();
    for (int d = 1; d <= kMaxCodeDigits; ++d) {
      const long fewest = d == 1 ? 0L : kPow10[d - 1];  // the least code of d digits
      if (d <= digits) {
        // The one code of d digits that K's first d spell, if it has d.
        if (head[d] >= fewest && codes.has(head[d])) return true;
        continue;
      }
      long lo = head[digits] * kPow10[d - digits];
      long hi = (head[digits] + 1) * kPow10[d - digits];
      lo = std::max(lo, fewest);
      hi = std::min(hi, d == kMaxCodeDigits ? 32768L : kPow10[d]);
      if (lo >= hi) continue;
      const auto at = std::lower_bound(sorted.begin(), sorted.end(), lo, [](int16_t c, long v) { return c < v; });
      if (at != sorted.end() && *at < hi) return true;
    }
    return false;
  }
};

// The walk as it renders each row's code and compares the texts, which the
// comparison on numbers stands in for.
bool renderedRowMatches(const char *K, size_t klen, int code) {
  char R[16];
  std::snprintf(R, sizeof R, "%s%d", K[0] == '0' ? "0" : "", code);
  const size_t rlen = std::strlen(R);
  const size_t common = rlen < klen ? rlen : klen;
  return common > 0 && std::memcmp(R, K, common) == 0;
}

}  // namespace

bool diallingRowMatches(const char *K, int code, bool onNumbers) {
  return onNumbers ? CodeKey(K).matches(code) : renderedRowMatches(K, std::strlen(K), code);
}

bool diallingKeyCanMatch(const char *K, const DiallingCodeValues &codes) { return CodeKey(K).anyOf(codes); }

void diallingIndexKey(const char *STDCode, char *K) {
  const size_t n = STDCode ? strnlen(STDCode, kKeySize - 1) : 0;
  if (n) std::memcpy(K, STDCode, n);
  K[n] = '\0';
  for (const char cut : {'?', '*', '#', '^'})
    if (char *p = std::strchr(K, cut)) *p = '\0';
  onlyDigit(K, K, kKeySize);
}

long openDiallingCode(const char *K, tlsType *tls) {
  const size_t klen = std::strlen(K);
  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  const long first = static_cast<long>(set->STDIndex) + 1;
  const long last = set->STDIndexEnd;
  long s = tls->fileIndex == 0 ? first : tls->fileIndex + 1;
  tls->fileIndex = s;
  if (s > last) return 0;
  const bool onNumbers = switchedOn(tuning.lookupPlan);
  const CodeKey key(K);
  if (onNumbers) {
    // When no row of the directory can match, the rows inside the file pass
    // unread, as the walk would pass them.
    const DiallingCodeValues *d = diallingCodeValues(set);
    if (d && s >= d->first && s <= d->lastRead && set->bacsiHandle->spanLimit == fileSize(set->bacsiHandle) &&
        !key.anyOf(*d)) {
      tls->fileIndex = d->lastRead + 1;
      if (tls->fileIndex > last) return 0;
      s = tls->fileIndex;
    }
  }
  for (;;) {
    const uint8_t *row = fileSpan(set->bacsiHandle, slotOffset(s, kDirectoryRowSize), kDirectoryRowSize);
    if (!row) return 0;
    const int code = le16(row);
    if (onNumbers ? key.matches(code) : renderedRowMatches(K, klen, code)) {
      const long pointer = le32(row + 2);
      long end = pointer;
      if (const uint8_t *next = fileSpan(set->bacsiHandle, slotOffset(s + 1, kDirectoryRowSize), kDirectoryRowSize))
        end = le32(next + 2);
      return openRuns(set, runCursor(tls, IndexKind::STD), pointer, end);
    }
    tls->fileIndex = s + 1;
    if (tls->fileIndex > last) return 0;
    s = tls->fileIndex;
  }
}

long getSTDIndexPoint(const char *STDCode, tlsType *tls) {
  char K[kKeySize];
  diallingIndexKey(STDCode, K);
  return openDiallingCode(K, tls);
}

}  // namespace qev
