// qevpack's key commands: making a key pair, reading key files, and
// checking a signed package.  Each prints its own messages, naming the file.
#ifndef QEVPACK_KEY_COMMANDS_H
#define QEVPACK_KEY_COMMANDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine_limits.h"

namespace qevpack {

// Exit statuses of qevpack.
constexpr int kExitOk = 0;
constexpr int kExitError = 2;      // bad arguments, a file that cannot be read or written, a malformed key
constexpr int kExitUnsigned = 3;   // verify: the package carries no signature
constexpr int kExitOtherKey = 4;   // verify: signed, but not by this key
constexpr int kExitAltered = 5;    // verify: the signature does not match the package's bytes

// Writes a new key pair: the secret key to `secretPath` (created with mode
// 0600) and the public key to `publicPath` (mode 0644).  Neither file may
// exist already: a secret key is never overwritten, and a public key file
// that belongs to another secret key is not replaced either.
int keygen(const std::string &secretPath, const std::string &publicPath);

// Checks `packagePath` against the public key in `publicPath` and prints
// the verdict; kExitOk only for a package signed by that key and unaltered.
int verify(const std::string &publicPath, const std::string &packagePath);

// The largest files qevpack reads, each refused before it is read when it
// is larger (and named in --help).
// A key file is one line of hexadecimal digits.
constexpr size_t kMaxKeyFileBytes = 4096;
// A file to pack: an install refuses a larger one.
constexpr size_t kMaxPackedFileBytes = static_cast<size_t>(qev::kMaxEntryBytes);
// A package to verify: an install refuses a larger one.
constexpr size_t kMaxPackageFileBytes = static_cast<size_t>(qev::kMaxPackageBytes);

// Reads a secret key file as keygen writes it; false after a message.
bool readSecretKey(const std::string &path, std::vector<uint8_t> *key);

}  // namespace qevpack

#endif
