// A worker thread of the server: its own event loop, its engine session,
// and the connections it serves (so that a drain can reach them).
#ifndef QEVSERVER_WORKER_H
#define QEVSERVER_WORKER_H

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "access_log.h"
#include "service.h"

namespace qevserver {

// What a connection needs of the server beside its worker.
struct ServerShared {
  Service *service = nullptr;
  const AccessLog *log = nullptr;
  unsigned requestTimeout = 10;
  std::atomic<bool> draining{false};
  std::atomic<size_t> connections{0};
};

// A connection as its worker sees it.
class ConnectionBase {
 public:
  virtual ~ConnectionBase() = default;
  // The server drains: close now when idle, else after the answer in flight.
  virtual void drain() = 0;
};

// The members are destroyed in reverse: the event loop first, whose
// pending handlers hold the connections, which leave the set as they go.
struct Worker {
  Worker(Service *service, size_t index) : context(service, index) {}
  std::set<ConnectionBase *> connections;  // touched on this worker's thread only
  WorkerContext context;
  boost::asio::io_context io{1};
};

}  // namespace qevserver

#endif
