// The signature check of update packages against arbitrary bytes.  One key
// is trusted.  For every input the check must end without touching memory
// outside the package, leave the package's bytes as they were, and give
// exactly the verdict of a plain reading of the format done here beside it
// (Valid only for bytes that verify under the trusted key).  The input is
// then signed, and must check Valid; signed by the other key it must not;
// with any one bit changed it must not either.
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/package_signature.h"
#include "qevbank.h"
#include "signature_key.h"

namespace {

using qev::SignatureCheck;

void fail(const char *why) {
  std::fprintf(stderr, "signature: %s\n", why);
  std::abort();
}

struct Keys {
  qevfuzz::FixedKeys trusted, other;
};

const Keys &keys() {
  static const Keys k = [] {
    Keys made{qevfuzz::fixedKeys(0), qevfuzz::fixedKeys(1)};
    if (made.trusted.publicKey.empty() || made.other.publicKey.empty()) fail("no fixed keys");
    if (std::memcmp(made.trusted.publicKey.data(), made.other.publicKey.data(), qev::kSignatureKeyIdBytes) == 0)
      fail("the fixed keys share a key id");
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : made.trusted.publicKey) {
      text.push_back(digits[b >> 4]);
      text.push_back(digits[b & 15]);
    }
    // The fuzzer's process trusts this key alone.
    if (SetUpdatePublicKey(text.c_str()) != 0) fail("the trusted key was refused");
    return made;
  }();
  return k;
}

// The verdict read off the format directly.
SignatureCheck expected(const std::vector<uint8_t> &p, const std::vector<uint8_t> &trustedKey) {
  using namespace qev;
  if (p.size() < kSignatureOffset + kSignatureBytes ||
      std::memcmp(p.data() + kSignatureMarkerOffset, kSignatureMarker, kSignatureMarkerBytes) != 0)
    return SignatureCheck::Unsigned;
  if (std::memcmp(p.data() + kSignatureKeyIdOffset, trustedKey.data(), kSignatureKeyIdBytes) != 0)
    return SignatureCheck::UnknownKey;
  std::vector<uint8_t> message = p;
  std::memset(message.data() + kSignatureOffset, 0, kSignatureBytes);
  return crypto_sign_verify_detached(p.data() + kSignatureOffset, message.data(), message.size(), trustedKey.data()) == 0
             ? SignatureCheck::Valid
             : SignatureCheck::Mismatch;
}

// Checks a copy held in a buffer of exactly its size, so that a read past
// its end is caught, and that the check puts the bytes back.
SignatureCheck check(const std::vector<uint8_t> &p) {
  unsigned char *copy = static_cast<unsigned char *>(std::malloc(p.size() ? p.size() : 1));
  if (!copy) fail("out of memory");
  if (!p.empty()) std::memcpy(copy, p.data(), p.size());
  const SignatureCheck r = qev::checkPackageSignature(p.empty() ? nullptr : copy, p.size());
  if (!p.empty() && std::memcmp(copy, p.data(), p.size()) != 0) fail("the check changed the package");
  std::free(copy);
  return r;
}

// Signs in place as qevpack does: marker, key id, then the signature of the
// whole with the signature's bytes as zeros.
void sign(std::vector<uint8_t> *p, const qevfuzz::FixedKeys &k) {
  using namespace qev;
  std::memcpy(p->data() + kSignatureMarkerOffset, kSignatureMarker, kSignatureMarkerBytes);
  std::memcpy(p->data() + kSignatureKeyIdOffset, k.publicKey.data(), kSignatureKeyIdBytes);
  std::memset(p->data() + kSignatureOffset, 0, kSignatureBytes);
  // The signature goes into the message only once made: sodium's output may not overlap its input.
  unsigned char signature[kSignatureBytes];
  if (crypto_sign_detached(signature, nullptr, p->data(), p->size(), k.secretKey.data()) != 0) fail("signing failed");
  std::memcpy(p->data() + kSignatureOffset, signature, kSignatureBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const Keys &k = keys();
  const std::vector<uint8_t> input(data, data + size);
  if (check(input) != expected(input, k.trusted.publicKey)) fail("a verdict other than the format's");

  if (size < qev::kSignatureOffset + qev::kSignatureBytes) return 0;
  std::vector<uint8_t> signedCopy = input;
  sign(&signedCopy, k.trusted);
  if (check(signedCopy) != SignatureCheck::Valid) fail("a package signed by the trusted key is not valid");
  std::vector<uint8_t> byOther = input;
  sign(&byOther, k.other);
  if (check(byOther) != SignatureCheck::UnknownKey) fail("a package signed by another key is not refused as such");

  // One bit changed anywhere, chosen by the input itself.
  uint32_t h = 2166136261u;
  for (uint8_t b : input) h = (h ^ b) * 16777619u;
  std::vector<uint8_t> flipped = signedCopy;
  const size_t at = h % flipped.size();
  flipped[at] ^= static_cast<uint8_t>(1u << (h >> 29));
  const SignatureCheck r = check(flipped);
  if (r == SignatureCheck::Valid) fail("a changed bit still checks valid");
  if (r != expected(flipped, k.trusted.publicKey)) fail("a verdict other than the format's for a changed bit");
  return 0;
}
