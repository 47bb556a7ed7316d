// The access log: one line a request, written whole with one write(2).  No
// body is ever logged, and the target is masked first: the values of the
// query parameters that carry account, roll, IBAN or card numbers, and any
// run of seven digits or more anywhere in it, keep only their last two
// characters.
#ifndef QEVSERVER_ACCESS_LOG_H
#define QEVSERVER_ACCESS_LOG_H

#include <string>
#include <string_view>

namespace qevserver {

// The target as the log shows it.
std::string maskTarget(std::string_view target);

class AccessLog {
 public:
  // "-" standard output, "off" none, else a file opened for appending.
  bool open(const std::string &where, std::string *error);
  ~AccessLog();
  bool enabled() const { return fd_ >= 0; }
  // remote "METHOD masked-target" status bytes seconds
  void write(std::string_view remote, std::string_view method, std::string_view target, unsigned status,
             size_t bytes, double seconds) const;

 private:
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace qevserver

#endif
