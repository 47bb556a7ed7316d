#include "access_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "text_input.h"

namespace qevserver {

namespace {

constexpr size_t kShownTarget = 512;  // the most of a target a line shows
constexpr size_t kLongRun = 7;        // digits from which a run is masked

// Parameters whose values are never shown.
bool secretParameter(std::string_view name) {
  static const char *const kSecret[] = {"accountNo", "accountNumber", "rollNumber", "iban", "cardNumber", "number"};
  for (const char *s : kSecret)
    if (name == s) return true;
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a separator inside a run of digits at s[i]: a space, "-", "+"
// or a percent-encoded space or dash.
size_t separatorAt(std::string_view s, size_t i) {
  if (s[i] == ' ' || s[i] == '-' || s[i] == '+') return 1;
  if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '2' && (s[i + 2] == '0' || s[i + 2] == 'D' || s[i + 2] == 'd'))
    return 3;
  return 0;
}

// Every run of kLongRun digits or more (separators allowed between them)
// with all but its last two digits as "*".
void maskRuns(std::string *s) {
  std::string &t = *s;
  for (size_t i = 0; i < t.size();) {
    if (!isDigit(t[i])) {
      ++i;
      continue;
    }
    size_t end = i, digits = 0;
    std::vector<size_t> at;
    while (end < t.size()) {
      if (isDigit(t[end])) {
        at.push_back(end);
        ++digits;
        ++end;
      } else if (const size_t sep = separatorAt(t, end); sep && end + sep < t.size() && isDigit(t[end + sep])) {
        end += sep;
      } else {
        break;
      }
    }
    if (digits >= kLongRun)
      for (size_t k = 0; k + 2 < at.size(); ++k) t[at[k]] = '*';
    i = end;
  }
}

std::string maskValue(std::string_view value) {
  if (value.size() <= 2) return std::string(value.size(), '*');
  return std::string(value.size() - 2, '*') + std::string(value.substr(value.size() - 2));
}

}  // namespace

std::string maskTarget(std::string_view target) {
  std::string out;
  const size_t mark = target.find('?');
  out.append(target.substr(0, mark));
  if (mark != std::string_view::npos) {
    out.push_back('?');
    const std::string_view query = target.substr(mark + 1);
    size_t start = 0;
    bool first = true;
    while (start <= query.size()) {
      size_t end = query.find('&', start);
      if (end == std::string_view::npos) end = query.size();
      const std::string_view part = query.substr(start, end - start);
      start = end + 1;
      if (!first) out.push_back('&');
      first = false;
      const size_t eq = part.find('=');
      std::string name;
      if (eq != std::string_view::npos && percentDecode(part.substr(0, eq), true, &name) && secretParameter(name)) {
        out.append(part.substr(0, eq + 1));
        out.append(maskValue(part.substr(eq + 1)));
      } else {
        out.append(part);
      }
    }
  }
  maskRuns(&out);
  if (out.size() > kShownTarget) out = out.substr(0, kShownTarget) + "...";
  // Nothing but printable ASCII reaches the log: a line is one line.
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return out;
}

bool AccessLog::open(const std::string &where, std::string *error) {
  if (where == "off") return true;
  if (where == "-") {
    fd_ = 1;
    return true;
  }
  fd_ = ::open(where.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd_ < 0) {
    *error = where + ": " + std::strerror(errno);
    return false;
  }
  owned_ = true;
  return true;
}

AccessLog::~AccessLog() {
  if (owned_) ::close(fd_);
}

void AccessLog::write(std::string_view remote, std::string_view method, std::string_view target, unsigned status,
                      size_t bytes, double seconds) const {
  if (fd_ < 0) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
  std::string line;
  line.reserve(160);
  line.append(when).append(" ").append(remote).append(" \"");
  std::string m(method.empty() ? std::string_view("-") : method.substr(0, 16));
  for (char &c : m)
    if ((c < 'A' || c > 'Z') && c != '-') c = '?';
  line.append(m).append(" ").append(maskTarget(target)).append("\" ");
  char tail[64];
  std::snprintf(tail, sizeof tail, "%u %zu %.6f\n", status, bytes, seconds);
  line.append(tail);
  // One write: lines of several threads never interleave (O_APPEND, and a
  // pipe's writes under PIPE_BUF are atomic).
  const ssize_t n = ::write(fd_, line.data(), line.size());
  (void)n;
}

}  // namespace qevserver
