// A Python Session: one engine session, used by one call at a time.
//
// Every call holds the session's lock for its whole run, so two threads that
// share a Session take turns instead of racing inside the engine (the
// session API allows one thread at a time).  The lock is recursive: code
// the interpreter runs in the middle of a call (a finaliser, say) may use
// the same session without deadlock, because every engine call is complete
// in itself.  A thread that must wait for the lock lets go of the
// interpreter while it waits.
#ifndef QEVBANK_PY_SESSION_H
#define QEVBANK_PY_SESSION_H

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <string>

#include "qevbank_session.h"

namespace qevpy {

namespace py = pybind11;

// An engine result code that ends a call; becomes qevbank.Error.
struct EngineError {
  long result;
  std::string detail;
};

class Session {
 public:
  Session(qev_session *handle, std::string dataDir) : handle_(handle), dataDir_(std::move(dataDir)) {}
  ~Session() { qev_close(handle_); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // The lock for one call, taken on construction; the handle, which is
  // checked to be open (ValueError when closed).
  class Use {
   public:
    explicit Use(Session &s);
    qev_session *handle() const;

   private:
    Session &session_;
    std::unique_lock<std::recursive_mutex> lock_;
  };

  void close();
  bool closed() const { return handle_ == nullptr; }
  const std::string &dataDir() const { return dataDir_; }

 private:
  qev_session *handle_;
  std::string dataDir_;
  std::recursive_mutex busy_;
};

// Flags of a region argument: None, "uk" or "irish".
long regionFlags(py::handle region, long uk, long irish);

using SessionClass = py::class_<Session, std::shared_ptr<Session>>;

void defineSession(py::module_ &m);
void defineSearch(SessionClass &cls);
void defineBatch(SessionClass &cls);

}  // namespace qevpy

#endif
