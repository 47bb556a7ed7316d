// Placeholder until signature checking lands: no key can be set.
#include "package_signature.h"

namespace qev {

bool parsePublicKey(const char *, unsigned char *) { return false; }
long addUpdatePublicKey(const char *) { return -29; }
bool updateKeysSet() { return false; }
void clearUpdatePublicKeys() {}
SignatureCheck checkPackageSignature(const unsigned char *, size_t) { return SignatureCheck::Unsigned; }

}  // namespace qev
