// The postcode alias table: a replaced postcode and the postcode that
// replaces it, sorted by the replaced one, reached through a table of the
// first alias row of each capital letter.
#include <cstring>

#include "../core/engine_state.h"
#include "../format/codec.h"
#include "../format/reader.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "search.h"

namespace qev {

namespace {

constexpr int64_t kLetterRowSize = 6;
constexpr int64_t kAliasRowSize = 12;
// The first-letter row of C is the slot right after aliasPcodeIndex.
constexpr int kLetterBase = 'C';

}  // namespace

void getAliasPostcode(char *pcodeSrc, char *pcodeDest, tlsType *tls) {
  if (pcodeDest) pcodeDest[0] = '\0';
  if (!pcodeSrc) return;
  const char first = pcodeSrc[0];
  trim(pcodeSrc);
  const datasetType *set = currentDataset(tls);
  // Only a capital letter has a first-letter row; a header without the table
  // (pointer 0) has no aliases.
  if (!set || !pcodeDest || !isUpperLetter(first) || set->aliasPcodeIndex == 0) return;
  const int64_t letterAt = (static_cast<int64_t>(set->aliasPcodeIndex) + byteOf(first) - kLetterBase) * kLetterRowSize;
  const uint8_t *letterRow = fileSpan(set->bacsiHandle, letterAt, kLetterRowSize);
  if (!letterRow) return;
  long q = le32(letterRow + 2);
  for (;;) {
    const uint8_t *row = fileSpan(set->bacsiHandle, (static_cast<int64_t>(q) - 1) * kAliasRowSize, kAliasRowSize);
    if (!row) return;
    char oldPcode[kAliasPostcodeSize];
    uncrush(row, oldPcode, 6);
    const int order = std::strcmp(oldPcode, pcodeSrc);
    if (order == 0) {
      uncrush(row + 6, pcodeDest, 6);
      return;
    }
    if (order > 0) return;
    ++q;
    if (q > set->aliasPcodeIndexEnd) return;
  }
}

}  // namespace qev
