// Signed update packages.  A signature lives in the package header's
// reserved bytes, so a signed package is still a valid package for a reader
// that ignores them:
//
//   package offset 16  8 bytes  marker "QEVSIG1" and a NUL
//                  24  8 bytes  key id: the first 8 bytes of the public key
//                  32 64 bytes  Ed25519 signature
//
// The signature covers every byte of the package with its own 64 bytes
// taken as zeros: the release number, the header, the marker and key id,
// and every entry.
#ifndef QEV_INSTALL_PACKAGE_SIGNATURE_H
#define QEV_INSTALL_PACKAGE_SIGNATURE_H

#include <cstddef>
#include <cstdint>

namespace qev {

constexpr size_t kSignatureMarkerOffset = 16;
constexpr size_t kSignatureMarkerBytes = 8;
constexpr char kSignatureMarker[kSignatureMarkerBytes] = {'Q', 'E', 'V', 'S', 'I', 'G', '1', '\0'};
constexpr size_t kSignatureKeyIdOffset = 24;
constexpr size_t kSignatureKeyIdBytes = 8;
constexpr size_t kSignatureOffset = 32;
constexpr size_t kSignatureBytes = 64;
// The packer's promise, in the header's reserved bytes after the signature:
// the package ends with its end marker, so a package cut short (where an
// entry would begin, which the format otherwise reads as its end) is told
// from a whole one.  A signed package makes the same promise: only the
// packer signs, and it always writes the marker.
constexpr size_t kEndPromiseOffset = 96;
constexpr size_t kEndPromiseBytes = 8;
constexpr char kEndPromise[kEndPromiseBytes] = {'Q', 'E', 'V', 'E', 'N', 'D', '1', '\0'};
constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSecretKeyBytes = 64;

enum class SignatureCheck {
  Valid,       // signed by a trusted key and unaltered
  Unsigned,    // no marker (or a package too short to hold one)
  UnknownKey,  // the key id names no trusted key
  Mismatch,    // a trusted key's id, but the signature does not verify
};

// Reads a public key as `qevpack keygen` writes it (64 hexadecimal digits,
// blanks and a newline around them allowed).  False for anything else.
bool parsePublicKey(const char *text, unsigned char key[kPublicKeyBytes]);

// The trusted keys, process-wide; keys accumulate so that they can be
// rotated.  addUpdatePublicKey returns 0, or QEV_UPDATE_BAD_KEY for a
// malformed key.  Safe from any thread.
long addUpdatePublicKey(const char *text);
bool updateKeysSet();

// Checks the signature of a whole package held in memory.  The signature's
// bytes are zeroed while the check runs and put back before it returns.
SignatureCheck checkPackageSignature(unsigned char *package, size_t size);

}  // namespace qev

#endif
