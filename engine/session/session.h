// A session: one caller's engine state on one snapshot.
//
// The state carries the search, its cursors, the current record and the
// redirect walk, exactly as the process-wide state of the specified
// functions does; its sessionSet is the snapshot's data set (or an empty
// one while the session has none), so every engine function that reads a
// data set reads the session's.  The session functions bind the state to
// their thread for the length of a call (boundState), which is how the
// engine's functions find it.
#ifndef QEV_SESSION_SESSION_H
#define QEV_SESSION_SESSION_H

#include <cstdint>

#include "../dataset/records.h"
#include "../dataset/registry.h"
#include "../dataset/snapshot.h"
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

// Binds the session's state to this thread for the length of a call.
class SessionCall {
 public:
  explicit SessionCall(qev_session *s) : previous_(boundState) { boundState = &s->state; }
  ~SessionCall() { boundState = previous_; }
  SessionCall(const SessionCall &) = delete;
  SessionCall &operator=(const SessionCall &) = delete;

 private:
  tlsType *previous_;
};

// Runs `op` for the session: -4 for a null session; `starts` (a search, a
// jump, a validation) moves it to the newest snapshot first.
template <class Op>
long inSession(qev_session *s, bool starts, Op op) {
  if (!s) return QEV_ERR_OPENING_FILES;
  if (starts) startOnNewest(s);
  SessionCall call(s);
  return op();
}

}  // namespace qev

#endif
