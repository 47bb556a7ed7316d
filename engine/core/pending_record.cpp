/*
 * Decodes the record that was left current, when a reader first asks for it, so the file is not
 * touched until the fields are needed.
 */
#include "pending_record.h"

#include <cstring>

#include "../format/codec.h"
#include "../format/reader.h"
#include "positioning.h"

namespace qev {

void decodePendingRecord(tlsType *S) {
  const long recNo = S->pendingRecord;
  const datasetType *set = S->pendingSet;
  // Cleared before the checks, so a record that cannot be read is not tried again.
  S->pendingRecord = 0;
  S->pendingSet = nullptr;
  if (!set || !set->bacsHandle || recNo < 1) return;
  const uint8_t *stored =
      fileSpan(set->bacsHandle, static_cast<int64_t>(recNo - 1) * QEV_RECORD_SIZE, QEV_RECORD_SIZE);
  if (!stored) return;
  decodeCrushRec(stored, &S->crushed);
  if (set->crushRec2Pos != 0)
    readExtension(set, recNo, S);
  else
    std::memset(&S->crushed2, 0, sizeof S->crushed2);
}

}  // namespace qev
