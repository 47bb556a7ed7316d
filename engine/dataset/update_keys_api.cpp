// The exported call that pins the public keys update packages must be
// signed with.
#include "../lock.h"
#include "package_signature.h"
#include "qevbank.h"

extern "C" {

QEV_API long SetUpdatePublicKey(const char *key) {
  qev::EngineLock lock;
  return qev::addUpdatePublicKey(key);
}

}  // extern "C"
