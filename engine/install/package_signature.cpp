/*
 * Keeps a process-wide list of public keys and checks a package's Ed25519 signature against it.
 * Keys arrive as hexadecimal text, are parsed to 32 bytes and join the list under its mutex. A
 * check finds the key by the id in the package header, then verifies with libsodium, so a key must
 * be added before its packages are checked.
 */
#include "package_signature.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "qevbank.h"

namespace qev {

namespace {

// Keys set by the host; a handful at most, so a plain list.
struct TrustedKeys {
  std::mutex mutex;
  std::vector<std::array<unsigned char, kPublicKeyBytes>> keys;
};

TrustedKeys &trusted() {
  static TrustedKeys t;
  return t;
}

bool sodiumReady() {
  // sodium_init gives 1 when the library was already initialised, so only a negative result is a
  // failure; the static keeps the first answer.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

int hexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool parsePublicKey(const char *text, unsigned char key[kPublicKeyBytes]) {
  if (!text) return false;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  while (blank(*p)) ++p;
  unsigned char out[kPublicKeyBytes];
  for (size_t i = 0; i < kPublicKeyBytes; ++i) {
    const int hi = hexDigit(p[2 * i]);
    // The second digit is read only after a good first one, so a text that ends early stops at its
    // NUL.
    const int lo = hi < 0 ? -1 : hexDigit(p[2 * i + 1]);
    if (lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  p += 2 * kPublicKeyBytes;
  while (blank(*p)) ++p;
  if (*p != '\0') return false;
  // Written only now, so a rejected text leaves the caller's key untouched.
  std::memcpy(key, out, sizeof out);
  return true;
}

long addUpdatePublicKey(const char *text) {
  std::array<unsigned char, kPublicKeyBytes> key;
  if (!parsePublicKey(text, key.data())) return QEV_UPDATE_BAD_KEY;
  TrustedKeys &t = trusted();
  std::lock_guard<std::mutex> hold(t.mutex);
  for (const auto &k : t.keys)
    if (k == key) return 0;
  t.keys.push_back(key);
  return 0;
}

bool updateKeysSet() {
  TrustedKeys &t = trusted();
  std::lock_guard<std::mutex> hold(t.mutex);
  return !t.keys.empty();
}

SignatureCheck checkPackageSignature(unsigned char *package, size_t size) {
  // The size is tested first: the header fields read below end at 32 + 64 = 96 bytes.
  if (!package || size < kSignatureOffset + kSignatureBytes ||
      std::memcmp(package + kSignatureMarkerOffset, kSignatureMarker, kSignatureMarkerBytes) != 0)
    return SignatureCheck::Unsigned;
  std::array<unsigned char, kPublicKeyBytes> key;
  {
    TrustedKeys &t = trusted();
    std::lock_guard<std::mutex> hold(t.mutex);
    bool found = false;
    for (const auto &k : t.keys) {
      if (std::memcmp(k.data(), package + kSignatureKeyIdOffset, kSignatureKeyIdBytes) == 0) {
        // Copied, because once the lock is released another thread's push_back may move the list's
        // storage.
        key = k;
        found = true;
        break;
      }
    }
    if (!found) return SignatureCheck::UnknownKey;
  }
  if (!sodiumReady()) return SignatureCheck::Mismatch;
  // The signed message is the package with the signature's bytes as zeros:
  // zeroed in place for the check and put back, so no copy is made.
  unsigned char signature[kSignatureBytes];
  std::memcpy(signature, package + kSignatureOffset, kSignatureBytes);
  // This changes the caller's buffer, so no other thread may use the package during the check.
  std::memset(package + kSignatureOffset, 0, kSignatureBytes);
  const bool valid = crypto_sign_verify_detached(signature, package, size, key.data()) == 0;
  std::memcpy(package + kSignatureOffset, signature, kSignatureBytes);
  return valid ? SignatureCheck::Valid : SignatureCheck::Mismatch;
}

}  // namespace qev
