#include "session.h"

#include <cstring>
#include <new>

namespace qev {

namespace {

// The data set of a session without a snapshot: no files, so every read
// finds nothing and the operations answer -4.
const datasetType kNoDataset = {};

void attach(qev_session *s, const SnapshotRef &snapshot, const FolderStamp &stamp) {
  s->snapshot = snapshot;
  s->stamp = stamp;
  s->state.set = s->snapshot ? s->snapshot.set() : &kNoDataset;
}

}  // namespace

bool moveToNewest(qev_session *s) {
  SnapshotRef newest;
  FolderStamp stamp;
  newestSnapshot(s->folder, &newest, &stamp);
  if (newest.get() != s->snapshot.get()) {
    // Another data set: nothing of the old search goes on in it.
    std::memset(&s->state, 0, sizeof s->state);
  }
  attach(s, newest, stamp);
  return static_cast<bool>(s->snapshot);
}

long pinSession(qev_session *s, int64_t asOf) {
  shareWhereNowPossible(s->folder);
  // The data set that was the newest at `asOf`: the folder's newest if its
  // install ended by then, else the one before it, which only a session
  // that still holds it can answer from.
  for (int attempt = 0; attempt < 8; ++attempt) {
    InstallTimes t;
    const bool known = folderInstallTimes(s->folder, &t);
    if (!known || t.endedAt <= asOf) {
      if (!moveToNewest(s)) return QEV_ERR_OPENING_FILES;
      s->pinned = true;
      // An install that ended after the reading above: read again.
      if (known && s->stamp.generation != t.generation) continue;
      return QEV_OK;
    }
    if (s->snapshot && s->stamp.generation == t.previousGeneration && t.previousEndedAt <= asOf) {
      s->pinned = true;
      return QEV_OK;
    }
    return QEV_ERR_DATA_CHANGED;
  }
  return QEV_ERR_DATA_CHANGED;
}

}  // namespace qev

extern "C" {

QEV_API qev_session *qev_open_(const char *data_dir, long *result, const char *header_version, size_t search_size,
                               size_t bank_size, size_t building_society_size, size_t scheme_sizes) {
  long scratch = 0;
  if (!result) result = &scratch;
  *result = qev_check_header_(header_version, search_size, bank_size, building_society_size, scheme_sizes);
  if (*result != QEV_OK) return nullptr;
  *result = QEV_ERR_OPENING_FILES;
  char path[QEV_DATA_DIR_SIZE];
  if (!qev::folderPath(data_dir, path)) return nullptr;
  qev_session *s = new (std::nothrow) qev_session;
  if (!s) return nullptr;
  std::memset(&s->state, 0, sizeof s->state);
  s->folder = qev::enterFolder(path);
  if (s->folder) qev::shareWhereNowPossible(s->folder);
  if (!s->folder || !qev::moveToNewest(s)) {
    qev_close(s);
    return nullptr;
  }
  *result = QEV_OK;
  return s;
}

QEV_API long qev_pin(qev_session *s, int64_t as_of_us) {
  if (!s) return QEV_ERR_OPENING_FILES;
  return qev::pinSession(s, as_of_us);
}

QEV_API void qev_unpin(qev_session *s) {
  if (s) s->pinned = false;
}

QEV_API void qev_close(qev_session *s) {
  if (!s) return;
  s->snapshot = qev::SnapshotRef();
  qev::leaveFolder(s->folder);
  delete s;
}

// The function of the headers before the handshake, for hosts built with
// them: the check with the library's own values.
QEV_API qev_session *(qev_open)(const char *data_dir, long *result) {
  return qev_open_(data_dir, result, QEV_VERSION, sizeof(SearchRec), sizeof(BankRec), sizeof(BuildingSocietyRec),
                   QEV_SCHEME_RECORD_SIZES);
}

}  // extern "C"
