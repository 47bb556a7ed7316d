#include "positioning.h"

#include <cstring>

#include "codec.h"
#include "format.h"
#include "frame.h"
#include "../lock.h"
#include "reader.h"
#include "registry.h"

namespace qev {

long getIndexPoint(const char *sortCode, tlsType *S) {
  char key[5] = {'0', '0', '0', '0', '\0'};
  const size_t n = strnlen(sortCode, 4);
  // Short codes are filled with zeros on the right: 12 becomes 1200 and reads entry 1199 counted
  // from 0, while 12-3 stops at the dash and gives 12.
  std::memcpy(key, sortCode, n);
  long prefix = 0;
  for (int i = 0; i < 4 && key[i] >= '0' && key[i] <= '9'; ++i) prefix = prefix * 10 + (key[i] - '0');
  const bool noPrefix = std::strcmp(sortCode, "0") == 0 || prefix <= 0;
  // Sort codes without a positive prefix read the long at kNoPrefixOffset.
  const int64_t offset =
      noPrefix ? static_cast<int64_t>(kNoPrefixOffset) : static_cast<int64_t>(prefix - 1) * kDirectIndexEntry;
  const datasetType *set = currentDataset(S);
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
  // crushRec2Pos counts from 1 and entries lie crushRec2Len apart: with 1001 and 20, record 3
  // starts at 1000 + 2 * 20 = 1040.
  const int64_t at = static_cast<int64_t>(set->crushRec2Pos) - 1 +
                     static_cast<int64_t>(recNo - 1) * static_cast<int64_t>(set->crushRec2Len);
  if (const uint8_t *ext = fileSpan(set->bacsiHandle, at, QEV_RECORD2_SIZE))
    decodeCrushRec2(ext, &S->crushed2);
  else
    blankCrushRec2(&S->crushed2);
}

long recordKey(const tlsType *S) {
  long key = S->returnPos;
  if (S->sessionSet) return key;  // a session's keys name records of its one data set
  if (transaction != 1) {
    // With flipKey 0, record 42 is key 42 in the default data set and 100042 in another; a
    // non-zero flipKey swaps the two.
    const bool onDefault = S->curDataset == defaultSet;
    if ((onDefault && flipKey != 0) || (!onDefault && flipKey == 0)) key += kOtherDatasetKey;
  }
  return key;
}

long jumpToRecord(long recPos) {
  tlsType *S = nullptr;
  const long framed = operationFrame(&S, Request::Jump);
  if (S->sessionSet) {
    // A session has one data set, whose own records bound the keys.
    if (framed == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
    if (recPos < 1 || !readRecord(currentDataset(S), recPos, S)) return QEV_ERR_NO_MATCH;
    S->returnPos = recPos;
    return QEV_OK;
  }
  if (transaction != 1) {
    bool other = false;
    if (recPos > kOtherDatasetKey) {
      recPos -= kOtherDatasetKey;
      other = flipKey == 0;
    } else {
      other = flipKey != 0;
    }
    if (other && prevDataset >= 0 && prevDataset < kMaxDatasets && dataset[prevDataset].bacsHandle) {
      S->curDataset = prevDataset;
      S->datasetId = dataset[prevDataset].uniqueId;
    }
  }
  if (framed == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  pinStateToSlot(S);  // the record comes from the data set the slot holds now
  const datasetType *set = currentDataset(S);
  if (recPos < 1 || recPos > lofBacs / QEV_RECORD_SIZE) {
    if (testNumbers && recPos >= kTestRecordKey) {
      S->lastRecPos = recPos;
      return QEV_OK;
    }
    return QEV_ERR_NO_MATCH;
  }
  // The bound above is the last opened "bacs.qev"; the record itself must lie
  // inside the file of the data set it is read from.
  if (!readRecord(set, recPos, S)) return QEV_ERR_NO_MATCH;
  S->returnPos = recPos;
  return QEV_OK;
}

}  // namespace qev

extern "C" QEV_API long JumpToRecord(long recPos) {
  // jumpToRecord uses shared engine state without locking, so the lock has to be held until it
  // returns.
  qev::EngineLock lock;
  return qev::jumpToRecord(recPos);
}
