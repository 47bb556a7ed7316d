/*
 * Makes key files, reads them back and reports whether a package was signed by a given key. Key
 * text and signatures are handled by the packer's functions; the code here adds the file handling,
 * the messages and the exit statuses. Both the secret key reader and `verify` go through one
 * bounded read followed by a strict parse. Errors and warnings go to stderr, while results go to
 * stdout, so a script can keep them apart.
 */
#include "key_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "input_file.h"
#include "packer.h"

namespace qevpack {

namespace {

// Where a signed package names its key (package_signature.h of the engine).
constexpr size_t kKeyIdAt = 24;

void complain(const std::string &message) { std::fprintf(stderr, "qevpack: %s\n", message.c_str()); }

// A write may take only part of the text, so the loop moves on by what was accepted and retries
// after a signal. A result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const std::string &text) {
  const char *p = text.data();
  size_t n = text.size();
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Creates `path` (which must not exist) holding `text` with exactly `mode`.
// On failure nothing is left at `path` unless it was there before.
bool createKeyFile(const std::string &path, const std::string &text, mode_t mode) {
  // `O_EXCL` makes the existence test and the creation one step, so a file that appears in between
  // is not overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST)
      complain(path + " already exists: not overwritten (remove it first if a new key pair is really wanted)");
    else
      complain("cannot create " + path + ": " + std::strerror(errno));
    return false;
  }
  // The mode asked for, whatever the umask: the public key is meant to be read.
  const bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  // Saved before `close`, which may change `errno`. The message uses this value unless closing was
  // the only step that failed.
  const int err = errno;
  // `close` stands first in the condition so that the descriptor is released even when writing has
  // failed.
  if (::close(fd) != 0 || !ok) {
    complain("cannot write " + path + ": " + std::strerror(ok ? errno : err));
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// Turns the first eight bytes into 16 digits, high half first: 0xA3 gives "a3". The caller must
// supply at least eight bytes.
std::string keyId(const uint8_t *bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 8; ++i) {
    s.push_back(digits[bytes[i] >> 4]);
    s.push_back(digits[bytes[i] & 15]);
  }
  return s;
}

// `bytes` is the decoded length, so a 32-byte key needs 64 digits in the file. `what` only words
// the message.
bool readKey(const std::string &path, size_t bytes, const char *what, std::vector<uint8_t> *key) {
  std::vector<uint8_t> raw;
  std::string error;
  if (!qevtools::readInputFile(path, kMaxKeyFileBytes, &raw, &error)) {
    complain(error);
    return false;
  }
  if (!parseKeyText(std::string(raw.begin(), raw.end()), bytes, key)) {
    complain(path + " is not a " + what + " file (" + std::to_string(2 * bytes) +
             " hexadecimal digits, as qevpack keygen writes)");
    return false;
  }
  return true;
}

}  // namespace

bool readSecretKey(const std::string &path, std::vector<uint8_t> *key) {
  if (!readKey(path, kSecretKeyBytes, "secret key", key)) return false;
  // This only warns: the key is still returned. Mode 0640 masked with 077 leaves 040 and triggers
  // the message, while 0600 leaves 0. If `stat` fails, no warning is given.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
    complain("warning: the secret key " + path + " can be read by others than its owner");
  return true;
}

int keygen(const std::string &secretPath, const std::string &publicPath) {
  KeyPair keys;
  if (!generateKeyPair(&keys)) {
    complain("the random source cannot be used: no key pair made");
    return kExitError;
  }
  // The secret file comes first; if it cannot be created, nothing has been written that needs
  // removing.
  if (!createKeyFile(secretPath, keyText(keys.secretKey), 0600)) return kExitError;
  if (!createKeyFile(publicPath, keyText(keys.publicKey), 0644)) {
    // A secret key without its public half is of no use: take it back.
    ::unlink(secretPath.c_str());
    return kExitError;
  }
  std::printf("secret key %s (keep it private), public key %s, key id %s\n", secretPath.c_str(),
              publicPath.c_str(), keyId(keys.publicKey.data()).c_str());
  return kExitOk;
}

int verify(const std::string &publicPath, const std::string &packagePath) {
  std::vector<uint8_t> key, package;
  if (!readKey(publicPath, kPublicKeyBytes, "public key", &key)) return kExitError;
  std::string error;
  if (!qevtools::readInputFile(packagePath, kMaxPackageFileBytes, &package, &error)) {
    complain(error);
    return kExitError;
  }
  const char *p = packagePath.c_str();
  switch (verifyPackage(package, key)) {
    case Verdict::Valid:
      std::printf("%s: valid, signed by key %s\n", p, keyId(key.data()).c_str());
      return kExitOk;
    case Verdict::Unsigned:
      std::printf("%s: NOT SIGNED\n", p);
      return kExitUnsigned;
    case Verdict::OtherKey:
      // Only a package long enough for a signature gets this far.
      std::printf("%s: signed by another key (key id %s), not by %s (key id %s)\n", p,
                  keyId(package.data() + kKeyIdAt).c_str(), publicPath.c_str(), keyId(key.data()).c_str());
      return kExitOtherKey;
    case Verdict::Altered:
      std::printf("%s: ALTERED: the signature does not match the package's bytes\n", p);
      return kExitAltered;
  }
  // Each verdict listed above returns its own status, so this is reached only by a value outside
  // the enumeration.
  return kExitError;
}

}  // namespace qevpack
