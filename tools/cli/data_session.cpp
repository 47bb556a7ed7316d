/*
 * Opens one session on first demand and shares it for the rest of the process; a folder set after
 * that has no effect on it.
 */
#include "data_session.h"

#include <memory>

namespace qevcli {

namespace {

std::string &folder() {
  static std::string f;
  return f;
}

struct Closer {
  void operator()(qev_session *s) const { qev_close(s); }
};

}  // namespace

void useDataFolder(const std::string &f) { folder() = f; }

const std::string &dataFolder() { return folder(); }

qev_session *dataSession() {
  static const std::unique_ptr<qev_session, Closer> session(qev_open(folder().c_str(), nullptr));
  return session.get();
}

}  // namespace qevcli
