/*
 * Turns an opened pair of files into a reference-counted snapshot and frees its decoded parts and
 * files with the last reference.
 */
#include "snapshot.h"

#include "reader.h"

namespace qev {

namespace {

std::atomic<uint64_t> lastSerial{0};

std::atomic<long> alive{0};
inline void countSnapshot(long d) { alive.fetch_add(d, std::memory_order_relaxed); }

}  // namespace

bool adoptIntoSnapshot(datasetType *set) {
  qevSnapshot *s = new (std::nothrow) qevSnapshot;
  if (!s) {
    closeDataFile(set->bacsHandle);
    closeDataFile(set->bacsiHandle);
    set->bacsHandle = set->bacsiHandle = nullptr;
    set->snapshot = nullptr;
    return false;
  }
  countSnapshot(1);
  // fetch_add returns the old value, so the first snapshot gets serial 1.
  s->serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  s->set = *set;
  s->set.snapshot = s;
  set->snapshot = s;
  return true;
}

void retainSnapshot(qevSnapshot *s) {
  if (s) s->refs.fetch_add(1, std::memory_order_relaxed);
}

void releaseSnapshot(qevSnapshot *s) {
  // fetch_sub returns the count before it: 1 means the last reference, and acq_rel orders other
  // threads' earlier releases before the deletes.
  if (!s || s->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // A part never built is null, which delete ignores.
  for (std::atomic<Derived *> &part : s->parts) delete part.load(std::memory_order_acquire);
  closeDataFile(s->set.bacsHandle);
  closeDataFile(s->set.bacsiHandle);
  closeDataFile(s->index);
  delete s;
  countSnapshot(-1);
}

long liveSnapshots() { return alive.load(); }

}  // namespace qev
