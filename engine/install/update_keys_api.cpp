// The exported call that pins the public keys update packages must be
// signed with.  The keys have a lock of their own: no engine lock.
#include "package_signature.h"
#include "qevbank.h"

extern "C" {

QEV_API long SetUpdatePublicKey(const char *key) { return qev::addUpdatePublicKey(key); }

}  // extern "C"
