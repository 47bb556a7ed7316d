// Snapshots: an opened data set as one immutable object.
//
// A snapshot holds the two files of a data set and every table and index
// decoded from them.  Each decoded part is built at most once, the first
// time a caller asks for it (under std::call_once, so any number of threads
// may ask at the same moment), and then only read; it is freed with the
// snapshot.  Nothing outside a snapshot keeps anything derived from the
// files, so no answer can come from another data set's tables.
//
// A snapshot is reference-counted: the registry slot that opened it holds a
// reference, and so does every session on it.  The files are unmapped when
// the last reference goes.
#ifndef QEV_FORMAT_SNAPSHOT_H
#define QEV_FORMAT_SNAPSHOT_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "records.h"

namespace qev {

// The parts decoded from a snapshot's files.
enum class DerivedPart : int {
  WeightTable,
  SubstitutionTable,
  BuildingSocietyTable,
  IbanTable,
  CardTable,
  CandidateTexts,
  PostcodeWalk,
  DiallingCodeWalk,
  DirectoryOrder,
  SearchIndex,
  ValidationRows,
  BranchTexts,
  Count
};
constexpr int kDerivedParts = static_cast<int>(DerivedPart::Count);

// What each part's own type derives from.
struct Derived {
  virtual ~Derived() = default;
};

}  // namespace qev

struct qevSnapshot {
  datasetType set;  // the files and header directory as opened; set.snapshot is this
  uint64_t serial = 0;  // unique in the process: no two snapshots share one
  std::atomic<long> refs{1};
  std::once_flag built[qev::kDerivedParts];
  // Written once under built[k]; read first without it, so a part already
  // built costs one load (std::call_once itself is far dearer).
  std::atomic<qev::Derived *> parts[qev::kDerivedParts] = {};
  qevDataFile *index = nullptr;  // the search index beside the pair, if any; checked on first use
};

namespace qev {

// Makes a snapshot of the files and header directory in `set` (handles
// opened by openDatasetFiles): it takes them over and sets set->snapshot.
// False, with the files closed and the handles null, when there is no memory
// for it.
bool adoptIntoSnapshot(datasetType *set);

// Another reference to `s` (null: nothing), and giving one back.
void retainSnapshot(qevSnapshot *s);
void releaseSnapshot(qevSnapshot *s);

// Holds one reference to a snapshot.
class SnapshotRef {
 public:
  SnapshotRef() = default;
  explicit SnapshotRef(qevSnapshot *s) : s_(s) { retainSnapshot(s_); }
  SnapshotRef(const SnapshotRef &o) : SnapshotRef(o.s_) {}
  SnapshotRef &operator=(const SnapshotRef &o) {
    SnapshotRef copy(o);
    std::swap(s_, copy.s_);
    return *this;
  }
  ~SnapshotRef() { releaseSnapshot(s_); }
  qevSnapshot *get() const { return s_; }
  const datasetType *set() const { return s_ ? &s_->set : nullptr; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  qevSnapshot *s_ = nullptr;
};

// The part `which` of the snapshot behind `set`, built on first use as
// T(snapshot's set); null for a data set record without a snapshot, or when
// there was no memory for the part: the caller then reads the files.
template <class T>
const T *derivedPart(const datasetType *set, DerivedPart which) {
  qevSnapshot *s = set ? set->snapshot : nullptr;
  if (!s) return nullptr;
  const int k = static_cast<int>(which);
  if (Derived *built = s->parts[k].load(std::memory_order_acquire)) return static_cast<const T *>(built);
  std::call_once(s->built[k], [s, k] { s->parts[k].store(new (std::nothrow) T(s->set), std::memory_order_release); });
  return static_cast<const T *>(s->parts[k].load(std::memory_order_acquire));
}

// A statistic of the engine, not exported: the snapshots alive now.
long liveSnapshots();

}  // namespace qev

#endif
