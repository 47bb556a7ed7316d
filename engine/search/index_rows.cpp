// Run rows and the run cursors shared by the six secondary indexes.
#include "../core/engine_state.h"
#include "index_rows.h"

#include "../format/reader.h"

namespace qev {

RunCursor runCursor(tlsType *t, IndexKind kind) {
  switch (kind) {
    case IndexKind::Postcode:
      return {&t->pcodeStartIndex, &t->pcodeEndIndex, &t->pCodeRecs, &t->pCodeCurrent};
    case IndexKind::Branch:
      return {&t->branchStartIndex, &t->branchEndIndex, &t->branchRecs, &t->branchCurrent};
    case IndexKind::Bank:
      return {&t->bankStartIndex, &t->bankEndIndex, &t->bankRecs, &t->bankCurrent};
    case IndexKind::Town:
      return {&t->townStartIndex, &t->townEndIndex, &t->townRecs, &t->townCurrent};
    case IndexKind::STD:
      return {&t->STDStartIndex, &t->STDEndIndex, &t->STDRecs, &t->STDCurrent};
    case IndexKind::BIC:
      break;
  }
  return {&t->BICStartIndex, &t->BICEndIndex, &t->BICRecs, &t->BICCurrent};
}

bool readRunRow(const datasetType *set, long slot, long *startRec, short *recs) {
  const uint8_t *row = fileSpan(set->bacsiHandle, slotOffset(slot, kRunRowSize), kRunRowSize);
  if (!row) return false;
  *startRec = le32(row);
  *recs = le16(row + 4);
  return true;
}

long openRuns(const datasetType *set, RunCursor c, long first, long end) {
  *c.start = first;
  *c.end = end;
  long startRec = 0;
  short recs = 0;
  if (!readRunRow(set, first, &startRec, &recs)) {
    // An unreadable run holds nothing: the prefix is spent at once.
    *c.recs = 0;
    *c.current = 0;
    *c.end = first;
    return 0;
  }
  *c.recs = recs;
  *c.current = startRec;
  return startRec;
}

long nextInRuns(const datasetType *set, RunCursor c) {
  *c.current += 1;
  // A count at or below zero means the run is spent; it never wraps round
  // to a large positive count.
  const int left = *c.recs - 1;
  *c.recs = static_cast<short>(left < -32768 ? -32768 : left);
  if (left > 0) return *c.current;
  *c.start += 1;
  long startRec = 0;
  short recs = 0;
  if (*c.start >= *c.end || !readRunRow(set, *c.start, &startRec, &recs)) return 0;  // spent
  *c.recs = recs;
  *c.current = startRec;
  return startRec;
}

}  // namespace qev
