// update: whether an offered release is wanted, and installing a package
// (checked against the public keys given).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "input_file.h"
#include "qevbank.h"

namespace qevcli {

namespace {

// A key file is one line; anything much longer is not one.
constexpr size_t kMaxKeyFile = 4096;
// A package given to apply: the engine refuses a larger one.
constexpr size_t kMaxPackageFile = size_t{256} << 20;
constexpr char kPackageName[] = "update.tmp";

// What became of an install, for scripts.
const char *applyStatus(long result) {
  switch (result) {
    case QEV_UPDATE_INSTALLED: return "installed";
    case QEV_UPDATE_NO_PACKAGE: return "no package";
    case QEV_UPDATE_DAMAGED: return "damaged";
    case QEV_UPDATE_UNSIGNED: return "unsigned";
    case QEV_UPDATE_UNTRUSTED_KEY: return "untrusted key";
    case QEV_UPDATE_BAD_SIGNATURE: return "bad signature";
    case QEV_UPDATE_OLDER_RELEASE: return "older release";
    default: return "failed";
  }
}

// A failure before the install, for people and scripts.
int refuse(const Output &out, const char *status, const std::string &message, const std::string &file = "") {
  if (out.json) {
    nlohmann::json o = {{"result", nullptr}, {"status", status}, {"message", message}};
    if (!file.empty()) o["file"] = file;
    out.emit(o);
  }
  complain(message);
  return kFailure;
}

// Reads a public-key file and sets the key; false after saying why.
bool setKeyFrom(const Output &out, const std::string &path) {
  std::string text, error;
  if (!qevtools::readInputFile(path, kMaxKeyFile, &text, &error)) {
    refuse(out, "no key file", error, path);
    return false;
  }
  // A NUL inside the text would hide what follows it from the library.
  const long result = text.find('\0') == std::string::npos ? SetUpdatePublicKey(text.c_str()) : QEV_UPDATE_BAD_KEY;
  if (result == 0) return true;
  if (out.json)
    out.emit({{"result", result}, {"status", "bad key"}, {"message", ResultText(result)}, {"keyFile", path}});
  complain(path + " is not a public key file (64 hexadecimal digits, as qevpack keygen writes): " +
           ResultText(result));
  return false;
}

// The message of a failed install: the library's text, except for a damaged
// package, whose code has the library's generic text.
const char *applyMessage(long result) {
  return result == QEV_UPDATE_DAMAGED ? "the package is damaged" : ResultText(result);
}

bool exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Asks at a terminal whether to install without a signature check.
bool userSaysUnsigned() {
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDERR_FILENO) != 1) return false;
  std::fprintf(stderr,
               "qevbank: no public key is given, so the package's signature will not be checked.\n"
               "Install it all the same? [y/N] ");
  std::fflush(stderr);
  char answer[16] = "";
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

// Writes `bytes` beside `target` and renames it into place.
bool putInPlace(const std::string &bytes, const std::string &folder, const std::string &target, std::string *error) {
  std::string temporary = folder + ".update.tmp.XXXXXX";
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    *error = folder + ": cannot write there: " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
    *error = target + ": cannot be written: " + std::strerror(ok ? errno : err);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int updateNeed(const Output &out, long release, bool rollBack) {
  const bool need = NeedDataUpdate(release, rollBack ? 1 : 0) == 1;
  if (out.json)
    out.emit({{"release", release}, {"needed", need}});
  else
    std::printf("release %ld %s\n", release, need ? "is wanted" : "is not wanted");
  return need ? kPositive : kNegative;
}

int updateApply(const Output &out, const UpdateRequest &request) {
  const std::string target = request.dataFolder + kPackageName;
  // Nothing to install is said before anything else.
  std::string package, error;
  if (!request.package.empty()) {
    if (!qevtools::readInputFile(request.package, kMaxPackageFile, &package, &error))
      return refuse(out, "no package", error, request.package);
  } else if (!exists(target)) {
    if (out.json) out.emit({{"result", QEV_UPDATE_NO_PACKAGE}, {"status", applyStatus(QEV_UPDATE_NO_PACKAGE)}});
    complain("there is no \"update.tmp\" in the data directory");
    return kNegative;
  }

  std::vector<std::string> keyFiles = request.keyFiles;
  const char *configured = std::getenv("QEVBANK_PUBLIC_KEY");
  if (keyFiles.empty() && configured && *configured) keyFiles.push_back(configured);
  if (keyFiles.empty() && !request.unsignedAllowed && !userSaysUnsigned())
    return refuse(out, "no key",
                  "no public key is given (--public-key FILE, or QEVBANK_PUBLIC_KEY), so the package's signature "
                  "would not be checked; --unsigned installs it without the check");
  for (const std::string &path : keyFiles)
    if (!setKeyFrom(out, path)) return kFailure;

  if (!request.package.empty() && !putInPlace(package, request.dataFolder, target, &error))
    return refuse(out, "not written", error, target);
  const long result = ApplyUpdate(request.rollBack ? 1 : 0);
  // The engine leaves the package where it was: once installed it goes, so
  // that it is not installed again; a refused package the client put there
  // goes too, leaving the folder as it was.
  bool removed = true;
  if (result == QEV_UPDATE_INSTALLED || !request.package.empty())
    removed = ::unlink(target.c_str()) == 0 || errno == ENOENT;
  const char *status = applyStatus(result);
  if (out.json) {
    nlohmann::json o = {{"result", result}, {"status", status}};
    if (result != QEV_UPDATE_INSTALLED && result != QEV_UPDATE_NO_PACKAGE) o["message"] = applyMessage(result);
    out.emit(o);
  } else if (result == QEV_UPDATE_INSTALLED) {
    std::printf("update installed\n");
  } else if (result != QEV_UPDATE_NO_PACKAGE) {
    std::printf("update %s: %s (%ld); nothing was installed\n", result == QEV_UPDATE_DAMAGED ? "failed" : "refused",
                applyMessage(result), result);
  }
  if (!removed) complain(target + ": cannot be removed: " + std::strerror(errno));
  if (result == QEV_UPDATE_NO_PACKAGE) {
    if (!out.json) complain("there is no \"update.tmp\" in the data directory");
    return kNegative;
  }
  return result == QEV_UPDATE_INSTALLED ? kPositive : kFailure;
}

}  // namespace qevcli
