// Writing update packages: the release number, a header, and each file as
// a run of zlib-compressed chunks.
#ifndef QEVPACK_PACKER_H
#define QEVPACK_PACKER_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevpack {

struct PackageEntry {
  std::string name;      // the file's name inside the data directory
  std::vector<uint8_t> bytes;
  std::string location;  // stored but not used by the engine; empty: the name
};

constexpr size_t kDefaultChunkSize = 1024 * 1024;
constexpr size_t kMaxName = 254;

// Builds a package.  Fails (with a reason) on an empty or over-long name or
// a chunk size of 0.
bool buildPackage(int32_t release, const std::vector<PackageEntry> &entries, size_t chunkSize,
                  std::vector<uint8_t> *out, std::string *error);

// Whether the engine will install a package of these entries: names of 1 to
// 251 bytes (room for the engine's 4-byte staging suffix) without '/', '\\'
// or control characters, not "." or "..", not the engine's own files
// ("update.tmp", "vqrelease.qev", "vqupdate.jnl") nor ending in ".upd" or
// ".bak", no name twice (letters compared ignoring case, as shared storage
// does), and "bacs.qev" and "bacsi.qev" both or neither, spelt so.  False
// with the reason.  buildPackage itself writes any entries, so that tests can
// build the packages the engine must refuse.
bool checkInstallable(const std::vector<PackageEntry> &entries, std::string *error);

// The files to pack with the search index ("bacsx.qev") beside "bacs.qev"
// added when the list holds "bacs.qev", no index, and the folder of
// "bacs.qev" has one: the index is installed together with its pair.
std::vector<std::string> withSearchIndex(const std::vector<std::string> &paths);

// Ed25519 keys: 32 bytes public, 64 bytes secret (the seed and the public
// key), kept in files as hexadecimal text.
constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSecretKeyBytes = 64;
struct KeyPair {
  std::vector<uint8_t> publicKey;
  std::vector<uint8_t> secretKey;
};

// A fresh key pair.  False only when the random source cannot be used.
bool generateKeyPair(KeyPair *keys);
// The text a key file holds: lower-case hexadecimal and a newline.
std::string keyText(const std::vector<uint8_t> &key);
// Reads a key file's text of `bytes` bytes; false when it is anything else.
bool parseKeyText(const std::string &text, size_t bytes, std::vector<uint8_t> *key);

// Signs a built package in place: writes the marker, the key id and the
// signature into the header's reserved bytes.  False for a package too short
// to hold a header or a secret key of the wrong size.
bool signPackage(std::vector<uint8_t> *package, const std::vector<uint8_t> &secretKey);

enum class Verdict { Valid, Unsigned, OtherKey, Altered };
// Checks a package against one public key, as the engine does.
Verdict verifyPackage(const std::vector<uint8_t> &package, const std::vector<uint8_t> &publicKey);

}  // namespace qevpack

#endif
