// The server: the listening socket, the workers (one thread, event loop and
// engine session each), optional TLS, and the drain on SIGTERM or SIGINT.
#ifndef QEVSERVER_SERVER_H
#define QEVSERVER_SERVER_H

#include "options.h"

namespace qevserver {

// Runs until SIGTERM or SIGINT and the drain after it; the exit status.
int runServer(const Options &options);

}  // namespace qevserver

#endif
