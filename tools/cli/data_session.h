// The client's session on its data folder: opened when a command first
// needs it, closed when the client exits.  Commands answer from it as any
// host of the session API does; only the update and version commands use
// the library's process-wide state.
#ifndef QEVCLI_DATA_SESSION_H
#define QEVCLI_DATA_SESSION_H

#include <string>

#include "qevbank_session.h"

namespace qevcli {

// The folder the session opens (with its "/"); set once, before any use.
void useDataFolder(const std::string &folder);
const std::string &dataFolder();

// Null when no data set can be opened there: every call on it then gives
// QEV_ERR_OPENING_FILES.
qev_session *dataSession();

}  // namespace qevcli

#endif
