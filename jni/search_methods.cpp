// The native methods that search: first and next branch, and sort-code
// redirects.
#include <jni.h>

#include "facade.h"
#include "qevbank.h"

using namespace qevjni;

// Runs searches on the fields held in engineState.search and, on QEV_OK, copies the found branch
// into the presented records for the getters. bankGetNext passes no criteria, so it depends on the
// engine's position after bankGetFirst. The redirect methods return a code alone and leave the
// presented records untouched.
#define QEV_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_qev_vq_Engine_##name

QEV_NATIVE(jint, bankGetFirst)(JNIEnv *, jobject, jint flags) {
  FacadeLock lock;
  // The engine takes a pointer to long, which can be wider than jint; whatever it writes there is
  // dropped.
  long searchFlags = flags;
  const long result = BankGetFirst(&engineState.search, &searchFlags);
  if (result == QEV_OK) refreshRecords();
  return static_cast<jint>(result);
}

QEV_NATIVE(jint, bankGetNext)(JNIEnv *, jobject) {
  FacadeLock lock;
  const long result = BankGetNext();
  if (result == QEV_OK) refreshRecords();
  return static_cast<jint>(result);
}

QEV_NATIVE(jint, getFirstRedirect)(JNIEnv *env, jobject, jstring sortCode) {
  FacadeLock lock;
  char buffer[QEV_TEXT_MAX];
  copyString(env, sortCode, buffer, sizeof buffer);
  return static_cast<jint>(GetFirstRedirect(buffer));
}

QEV_NATIVE(jint, getNextRedirect)(JNIEnv *, jobject) {
  FacadeLock lock;
  char scratch[QEV_TEXT_MAX] = {};
  return static_cast<jint>(GetNextRedirect(scratch));
}
