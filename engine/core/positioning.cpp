/*
 * Turns sort codes and record numbers into file offsets and decodes what lies there into the
 * engine state. The direct index gives the first record number for a sort code's four-digit
 * prefix. A jump runs the operation frame first, since that may load or change the data set, and
 * then reads the record with its extension entry.
 */
#include "positioning.h"

#include <cstring>

#include "../format/codec.h"
#include "../format/format.h"
#include "engine_state.h"
#include "../format/reader.h"

namespace qev {

long getIndexPoint(const char *sortCode, tlsType *S) { return indexPointIn(currentDataset(S), sortCode); }

long indexPointIn(const datasetType *set, const char *sortCode) {
  // Missing digits count as zeros: "12" becomes "1200", so prefix 1200 reads index entry 1199.
  char key[5] = {'0', '0', '0', '0', '\0'};
  const size_t n = strnlen(sortCode, 4);
  std::memcpy(key, sortCode, n);
  long prefix = 0;
  for (int i = 0; i < 4 && key[i] >= '0' && key[i] <= '9'; ++i) prefix = prefix * 10 + (key[i] - '0');
  const bool noPrefix = std::strcmp(sortCode, "0") == 0 || prefix <= 0;
  // Sort codes without a positive prefix read the long at kNoPrefixOffset.
  const int64_t offset =
      noPrefix ? static_cast<int64_t>(kNoPrefixOffset) : static_cast<int64_t>(prefix - 1) * kDirectIndexEntry;
  long value = 0;
  if (set) readLong(set->bacsiHandle, offset, &value);
  return value;
}

long recordCount(const datasetType *set) {
  return set ? static_cast<long>(fileSize(set->bacsHandle) / QEV_RECORD_SIZE) : 0;
}

bool readRecord(const datasetType *set, long recNo, tlsType *S) {
  if (!set || recNo < 1) return false;
  const uint8_t *stored =
      fileSpan(set->bacsHandle, static_cast<int64_t>(recNo - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
  if (!stored) return false;
  decodeCrushRec(stored, &S->crushed);
  readExtension(set, recNo, S);
  return true;
}

void readExtension(const datasetType *set, long recNo, tlsType *S) {
  if (set->crushRec2Pos == 0) return;
  // crushRec2Pos counts from 1 and crushRec2Len is the distance between entries: with position 501
  // and length 40, record 3 lies at 500 + 2 * 40 = 580.
  const int64_t at = static_cast<int64_t>(set->crushRec2Pos) - 1 +
                     static_cast<int64_t>(recNo - 1) * static_cast<int64_t>(set->crushRec2Len);
  if (const uint8_t *ext = fileSpan(set->bacsiHandle, at, QEV_RECORD2_SIZE))
    decodeCrushRec2(ext, &S->crushed2);
  else
    blankCrushRec2(&S->crushed2);
}

long jumpInDataset(tlsType *S, long recNo) {
  // The records of the state's one data set bound the key.
  if (operationFrame(S, Request::Jump) == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  if (recNo < 1 || !readRecord(currentDataset(S), recNo, S)) return QEV_ERR_NO_MATCH;
  // Set only after a successful read, so a record outside the file does not become the return
  // position.
  S->returnPos = recNo;
  return QEV_OK;
}

}  // namespace qev
