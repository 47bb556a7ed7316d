/*
 * Builds update packages in memory, checks the names put into them, and signs and verifies the
 * result. A package is a fixed header followed by its entries, each a location, a name, 16 zero
 * bytes and a run of compressed chunks, with a zero ending each run and another ending the
 * package. The signature lives in reserved header bytes, so signing changes a built package in
 * place without moving anything. Signing and verifying must treat those bytes alike: both compute
 * over the whole package with the signature field set to zero.
 */
#include "packer.h"

#include <sodium.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstring>

#include "install/package_signature.h"

namespace qevpack {

namespace {

// The largest chunk the engine installs: a chunk that inflates to more is a
// damaged package to it.
constexpr size_t kMaxChunkSize = 1024 * 1024;

// Appends the low 32 bits, low byte first: 300 becomes 2C 01 00 00. A negative value keeps its
// two's complement pattern.
void put32(std::vector<uint8_t> &out, int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The length goes before the text and no terminating zero is stored, so a reader must go by the
// length.
void putText(std::vector<uint8_t> &out, const std::string &s) {
  put32(out, static_cast<int64_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

namespace {

// Changes only the letters A to Z and does not depend on the locale; bytes of other characters
// stay as they are.
std::string lowerCase(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool endsWith(const std::string &s, const char *suffix) {
  const size_t n = std::strlen(suffix);
  // The length test must come first, since the subtraction would wrap around for a string shorter
  // than the suffix.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

std::vector<std::string> withSearchIndex(const std::vector<std::string> &paths) {
  auto nameOf = [](const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  std::string folder;
  bool pair = false;
  for (const std::string &path : paths) {
    const std::string name = nameOf(path);
    // An index already in the list wins, wherever it comes from, and the list goes back unchanged.
    if (name == "bacsx.qev") return paths;
    if (name == "bacs.qev") {
      pair = true;
      // The folder keeps its slash: "data/bacs.qev" gives "data/", and a bare "bacs.qev" gives an
      // empty folder, so the index name can simply be appended.
      folder = path.substr(0, path.size() - name.size());
    }
  }
  std::vector<std::string> out = paths;
  // Whatever is there goes in (and is read as the other files are): opening
  // it here to see would wait on a FIFO.
  struct stat st;
  if (pair && ::stat((folder + "bacsx.qev").c_str(), &st) == 0) out.push_back(folder + "bacsx.qev");
  return out;
}

// Stops at the first entry that breaks a rule, so `error` describes one problem only. The rule
// that the pair belongs together can be tested only after the loop, when all names have been seen.
bool checkInstallable(const std::vector<PackageEntry> &entries, std::string *error) {
  std::vector<std::string> seen;
  bool bacs = false, bacsi = false;
  for (const PackageEntry &e : entries) {
    const std::string lower = lowerCase(e.name);
    bool plain = !e.name.empty() && e.name.size() <= 251 && e.name != "." && e.name != "..";
    // The characters are taken as unsigned, so bytes from 0x80 up, as in UTF-8 names, pass. As
    // signed values they would fall below 0x20 and be refused.
    for (unsigned char c : e.name) plain = plain && c >= 0x20 && c != 0x7f && c != '/' && c != '\\';
    if (!plain) {
      *error = "entry name \"" + e.name + "\" is not a plain file name of 1 to 251 bytes";
      return false;
    }
    if (lower == "update.tmp" || lower == "vqrelease.qev" || lower == "vqupdate.jnl" || endsWith(lower, ".upd") ||
        endsWith(lower, ".bak")) {
      *error = "entry name \"" + e.name + "\" is one the engine keeps for itself";
      return false;
    }
    for (const std::string &s : seen)
      if (s == lower) {
        *error = "entry name \"" + e.name + "\" is given twice";
        return false;
      }
    seen.push_back(lower);
    // After this test a lower-cased match means the exact spelling, so the two flags below can
    // rely on `lower`.
    if ((lower == "bacs.qev" && e.name != "bacs.qev") || (lower == "bacsi.qev" && e.name != "bacsi.qev")) {
      *error = "the data files are named \"bacs.qev\" and \"bacsi.qev\", not \"" + e.name + "\"";
      return false;
    }
    bacs = bacs || lower == "bacs.qev";
    bacsi = bacsi || lower == "bacsi.qev";
  }
  if (bacs != bacsi) {
    *error = "a package carries both bacs.qev and bacsi.qev or neither";
    return false;
  }
  return true;
}

bool buildPackage(int32_t release, const std::vector<PackageEntry> &entries, size_t chunkSize,
                  std::vector<uint8_t> *out, std::string *error) {
  // Zero has to be refused because the chunk loop below advances by this amount and would never
  // end.
  if (chunkSize == 0 || chunkSize > kMaxChunkSize) {
    *error = "chunk size must be between 1 byte and 1 MiB";
    return false;
  }
  std::vector<uint8_t> p;
  put32(p, release);
  // Header: file format 1, version 1.0, reserved bytes and padding.  The
  // reserved bytes carry the promise that the package ends with its end
  // marker, so that a cut package is refused rather than installed short.
  put32(p, 1);
  put32(p, 1);
  put32(p, 0);
  // The four values before this take 16 bytes, so the header is 272 bytes long and the first entry
  // starts at offset 272.
  p.resize(p.size() + 256, 0);
  std::memcpy(p.data() + qev::kEndPromiseOffset, qev::kEndPromise, qev::kEndPromiseBytes);
  for (const PackageEntry &e : entries) {
    const std::string location = e.location.empty() ? e.name : e.location;
    if (e.name.empty() || e.name.size() > kMaxName || location.size() > kMaxName) {
      *error = "entry name \"" + e.name + "\" must be 1 to 254 bytes";
      return false;
    }
    putText(p, location);
    putText(p, e.name);
    p.resize(p.size() + 16, 0);  // sysT
    // With 1 MiB chunks a file of 2.5 MiB gives chunks of 1, 1 and 0.5 MiB. An empty file gives
    // none and is stored as the closing zero alone.
    for (size_t at = 0; at < e.bytes.size(); at += chunkSize) {
      const size_t n = std::min(chunkSize, e.bytes.size() - at);
      // `compressBound` gives the worst case, so data that does not shrink still fits. `compress2`
      // then replaces `packedSize` with the real size, and only that many bytes are copied.
      uLongf packedSize = compressBound(static_cast<uLong>(n));
      std::vector<uint8_t> packed(packedSize);
      if (compress2(packed.data(), &packedSize, e.bytes.data() + at, static_cast<uLong>(n), Z_BEST_COMPRESSION) !=
          Z_OK) {
        *error = "cannot compress " + e.name;
        return false;
      }
      // The compressed size comes first. A zlib stream is never empty, so a zero in this place can
      // only be the end of the chunks.
      put32(p, static_cast<int64_t>(packedSize));
      put32(p, static_cast<int64_t>(n));
      p.insert(p.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    }
    put32(p, 0);  // end of the entry's chunks
  }
  // This zero stands where the next entry's location length would be; that length is at least 1,
  // so the two cannot be confused.
  put32(p, 0);  // end of the package
  *out = std::move(p);
  return true;
}

namespace {

// Where the signature sits in the header's reserved bytes: the engine's own
// description of it.
constexpr size_t kMarkerAt = qev::kSignatureMarkerOffset;
// A reference to the array rather than a pointer, so that `sizeof kMarker` below is the marker's
// length.
constexpr const char (&kMarker)[qev::kSignatureMarkerBytes] = qev::kSignatureMarker;
constexpr size_t kKeyIdAt = qev::kSignatureKeyIdOffset;
constexpr size_t kKeyIdBytes = qev::kSignatureKeyIdBytes;
constexpr size_t kSignatureAt = qev::kSignatureOffset;
constexpr size_t kSignatureBytes = qev::kSignatureBytes;

// `sodium_init` returns a negative value only on failure. The static keeps the first result, so a
// failure also holds for the rest of the run.
bool ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

bool generateKeyPair(KeyPair *keys) {
  if (!ready()) return false;
  keys->publicKey.assign(crypto_sign_PUBLICKEYBYTES, 0);
  keys->secretKey.assign(crypto_sign_SECRETKEYBYTES, 0);
  return crypto_sign_keypair(keys->publicKey.data(), keys->secretKey.data()) == 0;
}

std::string keyText(const std::vector<uint8_t> &key) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : key) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  s.push_back('\n');
  return s;
}

bool parseKeyText(const std::string &text, size_t bytes, std::vector<uint8_t> *key) {
  size_t start = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  // Space around the digits is ignored, which lets the newline from `keyText` through. A 32-byte
  // key then needs exactly 64 characters.
  if (start == std::string::npos || end + 1 - start != 2 * bytes) return false;
  std::vector<uint8_t> out(bytes);
  size_t len = 0;
  // No characters are named as ignorable, so a separator between digits is an error. `key` is
  // assigned only after the whole text has been decoded.
  if (sodium_hex2bin(out.data(), bytes, text.data() + start, 2 * bytes, nullptr, &len, nullptr) != 0 || len != bytes)
    return false;
  *key = std::move(out);
  return true;
}

bool signPackage(std::vector<uint8_t> *package, const std::vector<uint8_t> &secretKey) {
  std::vector<uint8_t> &p = *package;
  if (!ready() || p.size() < kSignatureAt + kSignatureBytes || secretKey.size() != crypto_sign_SECRETKEYBYTES)
    return false;
  // The marker and key id are written before signing, so the signature covers them too.
  std::memcpy(p.data() + kMarkerAt, kMarker, sizeof kMarker);
  // The public key is the secret key's second half; its first bytes name it.
  std::memcpy(p.data() + kKeyIdAt, secretKey.data() + 32, kKeyIdBytes);
  // The signature cannot cover itself, so its field is zeroed first, and `verifyPackage` does the
  // same. This also clears an earlier signature when a package is signed again.
  std::memset(p.data() + kSignatureAt, 0, kSignatureBytes);
  unsigned char signature[kSignatureBytes];
  if (crypto_sign_detached(signature, nullptr, p.data(), p.size(), secretKey.data()) != 0) return false;
  std::memcpy(p.data() + kSignatureAt, signature, kSignatureBytes);
  return true;
}

Verdict verifyPackage(const std::vector<uint8_t> &package, const std::vector<uint8_t> &publicKey) {
  // The size is tested first, which keeps the comparisons below from reading past the end of a
  // short package.
  if (package.size() < kSignatureAt + kSignatureBytes || std::memcmp(package.data() + kMarkerAt, kMarker, sizeof kMarker) != 0)
    return Verdict::Unsigned;
  // The key id only sorts out which key was named. A match proves nothing yet; that is left to the
  // signature check.
  if (publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
      std::memcmp(package.data() + kKeyIdAt, publicKey.data(), kKeyIdBytes) != 0)
    return Verdict::OtherKey;
  if (!ready()) return Verdict::Altered;
  // A copy is needed because the field must be zeroed as it was for signing, while the stored
  // signature is still read from `package`.
  std::vector<uint8_t> message = package;
  std::memset(message.data() + kSignatureAt, 0, kSignatureBytes);
  return crypto_sign_verify_detached(package.data() + kSignatureAt, message.data(), message.size(), publicKey.data()) == 0
             ? Verdict::Valid
             : Verdict::Altered;
}

}  // namespace qevpack
