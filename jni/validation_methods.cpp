// The native methods that validate: cards (accounts follow with the
// account-validation engine).
#include <jni.h>

#include "../engine/dataset/lock.h"
#include "facade.h"
#include "qevbank.h"

using namespace qevjni;

extern "C" JNIEXPORT jint JNICALL Java_qev_vq_Engine_validateCard(JNIEnv *env, jobject, jint revisionID,
                                                                  jstring cardNumber, jstring expiryDate) {
  qev::EngineLock lock;
  char number[255], expiry[255];
  copyString(env, cardNumber, number, sizeof number);
  copyString(env, expiryDate, expiry, sizeof expiry);
  return static_cast<jint>(ValidateCard(revisionID, number, expiry));
}
