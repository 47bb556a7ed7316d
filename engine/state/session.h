// A session: one caller's engine state on one snapshot.
//
// The state carries the search, its cursors, the current record and the
// redirect walk, exactly as the process-wide state of the specified
// functions does; its `set` is the snapshot's data set (or an empty one
// while the session has none), so every engine function it is handed reads
// the session's data set.  Its engine options are all 0 and it has no frame
// of its own: its snapshot is chosen when a call starts.
#ifndef QEV_STATE_SESSION_H
#define QEV_STATE_SESSION_H

#include <cstdint>

#include "../core/engine_state.h"
#include "../core/pending_record.h"
#include "../format/snapshot.h"
#include "folders.h"
#include "qevbank_session.h"

struct qev_session {
  tlsType state;
  qev::SnapshotRef snapshot;
  qev::Folder *folder = nullptr;
  qev::FolderStamp stamp;  // of the folder when the snapshot was taken
  bool pinned = false;     // qev_pin: stays on its snapshot until unpinned
};

namespace qev {

// Moves the session to its folder's newest snapshot when one was installed
// since it took its own; false when it has none afterwards.
bool moveToNewest(qev_session *s);

// The check at the start of a search, jump or validation: two loads while
// nothing was installed.
// qev_pin: the session held on the data set that was the newest at `asOf`
// (microseconds since 1970).
long pinSession(qev_session *s, int64_t asOf);

inline void startOnNewest(qev_session *s) {
  if (!s->pinned && (!s->snapshot || folderStampNow(s->folder) != s->stamp)) moveToNewest(s);
}

// Runs `op` for the session: -4 for a null session; `starts` (a search, a
// jump, a validation) moves it to the newest snapshot first.  A record a
// validation left pending is decoded before `op` runs, unless `op` is a
// validation of an account (`validates`), which replaces it.
template <class Op>
long inSession(qev_session *s, bool starts, Op op, bool validates = false) {
  if (!s) return QEV_ERR_OPENING_FILES;
  if (starts) startOnNewest(s);
  if (!validates) settleCurrentRecord(&s->state);
  return op(&s->state);
}

}  // namespace qev

#endif
