#include "session.h"

#include <cstring>
#include <new>

namespace qev {

namespace {

// The data set of a session without a snapshot: no files, so every read
// finds nothing and the operations answer -4.
const datasetType kNoDataset = {};

void attach(qev_session *s, const SnapshotRef &snapshot, uint64_t generation) {
  s->snapshot = snapshot;
  s->generation = generation;
  s->state.sessionSet = s->snapshot ? s->snapshot.set() : &kNoDataset;
}

}  // namespace

bool moveToNewest(qev_session *s) {
  if (s->snapshot && s->folder->generation.load(std::memory_order_acquire) == s->generation) return true;
  SnapshotRef newest;
  uint64_t generation = 0;
  newestSnapshot(s->folder, &newest, &generation);
  if (newest.get() != s->snapshot.get()) {
    // Another data set: nothing of the old search goes on in it.
    std::memset(&s->state, 0, sizeof s->state);
  }
  attach(s, newest, generation);
  return static_cast<bool>(s->snapshot);
}

}  // namespace qev

extern "C" {

QEV_API qev_session *qev_open(const char *data_dir, long *result) {
  long scratch = 0;
  if (!result) result = &scratch;
  *result = QEV_ERR_OPENING_FILES;
  char path[QEV_DATA_DIR_SIZE];
  if (!qev::folderPath(data_dir, path)) return nullptr;
  qev_session *s = new (std::nothrow) qev_session;
  if (!s) return nullptr;
  std::memset(&s->state, 0, sizeof s->state);
  s->folder = qev::enterFolder(path);
  if (!s->folder || !qev::moveToNewest(s)) {
    qev_close(s);
    return nullptr;
  }
  *result = QEV_OK;
  return s;
}

QEV_API void qev_close(qev_session *s) {
  if (!s) return;
  s->snapshot = qev::SnapshotRef();
  qev::leaveFolder(s->folder);
  delete s;
}

}  // extern "C"
