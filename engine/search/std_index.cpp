// The dialling-code directory.  Its rows hold codes as numbers without their
// leading zero; a row matches when its code and the searched digits agree
// as far as the shorter of the two goes, so the directory is always read to
// its end.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "../core/engine_state.h"
#include "../format/reader.h"
#include "../text/names.h"
#include "../text/primitives.h"
#include "index_rows.h"
#include "search.h"

namespace qev {

long getSTDIndexPoint(const char *STDCode, tlsType *tls) {
  char K[kTextBuffer];
  const size_t n = STDCode ? strnlen(STDCode, kTextBuffer - 1) : 0;
  if (n) std::memcpy(K, STDCode, n);
  K[n] = '\0';
  for (const char cut : {'?', '*', '#', '^'})
    if (char *p = std::strchr(K, cut)) *p = '\0';
  onlyDigit(K, K, sizeof K);
  const size_t klen = std::strlen(K);

  const datasetType *set = currentDataset(tls);
  if (!set) return 0;
  const long first = static_cast<long>(set->STDIndex) + 1;
  const long last = set->STDIndexEnd;
  long s = tls->fileIndex == 0 ? first : tls->fileIndex + 1;
  tls->fileIndex = s;
  if (s > last) return 0;
  for (;;) {
    const uint8_t *row = fileSpan(set->bacsiHandle, slotOffset(s, kDirectoryRowSize), kDirectoryRowSize);
    if (!row) return 0;
    char R[16];
    std::snprintf(R, sizeof R, "%s%d", K[0] == '0' ? "0" : "", static_cast<int>(le16(row)));
    const size_t rlen = std::strlen(R);
    const size_t common = rlen < klen ? rlen : klen;
    if (common > 0 && std::memcmp(R, K, common) == 0) {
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

}  // namespace qev
