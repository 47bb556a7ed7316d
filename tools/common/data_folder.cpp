#include "data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// Set by the build: the installed sample's folder relative to the installed
// programs', and the build tree's sample.
#ifndef QEV_INSTALLED_DATA
#define QEV_INSTALLED_DATA "../share/qevbank/sample/"
#endif
#ifndef QEV_BUILD_DATA
#define QEV_BUILD_DATA "/mnt/sdcard/vqdata/"
#endif

namespace qevtools {

namespace {

// The running program's own path, symbolic links resolved; empty when the
// system does not tell.
std::string executablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    if (buffer.size() >= 65536) return "";
    buffer.resize(buffer.size() * 2);
  }
}

bool isFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `executable`'s folder joined with `relative`, each leading "../" taking
// off a folder: "/opt/q/bin/qevbank" and "../share/x/" give "/opt/q/share/x/".
// The path of the running program has no symbolic links left, so this is
// the folder the system would reach.  Empty without a folder part.
std::string besideExecutable(const std::string &executable, std::string relative) {
  size_t end = executable.rfind('/');
  if (end == std::string::npos) return "";
  while (relative.compare(0, 3, "../") == 0 && end > 0) {
    end = executable.rfind('/', end - 1);
    if (end == std::string::npos) return "";
    relative.erase(0, 3);
  }
  return executable.substr(0, end + 1) + relative;
}

}  // namespace

std::string defaultDataFolder() {
  const char *chosen = std::getenv("QEVBANK_DATA");
  if (chosen && *chosen) return chosen;
  const std::string installed = besideExecutable(executablePath(), QEV_INSTALLED_DATA);
  if (!installed.empty() && isFolder(installed)) return installed;
  return QEV_BUILD_DATA;
}

}  // namespace qevtools
