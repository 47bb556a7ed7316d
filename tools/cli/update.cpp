// update: whether an offered release is wanted, and installing a package
// (checked against the public keys given).
#include <cstdio>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {

namespace {

// A key file is one line; anything much longer is not one.
constexpr size_t kMaxKeyFile = 4096;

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

// Reads a public-key file and sets the key; false after saying why.
bool setKeyFrom(const Output &out, const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (out.json) out.emit({{"result", nullptr}, {"status", "no key file"}, {"keyFile", path}});
    complain("cannot read the public key file " + path);
    return false;
  }
  std::string text;
  std::istreambuf_iterator<char> it(in), end;
  for (; it != end && text.size() <= kMaxKeyFile; ++it) text.push_back(*it);
  // A NUL inside the text would hide what follows it from the library.
  const bool plain = text.size() <= kMaxKeyFile && text.find('\0') == std::string::npos;
  const long result = plain ? SetUpdatePublicKey(text.c_str()) : QEV_UPDATE_BAD_KEY;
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

}  // namespace

int updateNeed(const Output &out, long release, bool rollBack) {
  const bool need = NeedDataUpdate(release, rollBack ? 1 : 0) == 1;
  if (out.json)
    out.emit({{"release", release}, {"needed", need}});
  else
    std::printf("release %ld %s\n", release, need ? "is wanted" : "is not wanted");
  return need ? kPositive : kNegative;
}

int updateApply(const Output &out, const std::vector<std::string> &keyFiles, bool rollBack) {
  for (const std::string &path : keyFiles)
    if (!setKeyFrom(out, path)) return kFailure;
  const long result = ApplyUpdate(rollBack ? 1 : 0);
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
  if (result == QEV_UPDATE_NO_PACKAGE) {
    if (!out.json) complain("there is no \"update.tmp\" in the data directory");
    return kNegative;
  }
  return result == QEV_UPDATE_INSTALLED ? kPositive : kFailure;
}

}  // namespace qevcli
