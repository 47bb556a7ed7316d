// The native methods that validate: accounts with their seven results, and
// cards.
#include <jni.h>

#include "facade.h"
#include "qevbank.h"

using namespace qevjni;

// Copies the Java inputs, runs the engine's check and returns its code, all under the facade lock.
// validateAccount works inside engineState.validation, where the engine gets pointers to the
// members and the getters at the end read them afterwards. Those getters therefore describe the
// latest validateAccount, from whichever thread it came. validateCard uses buffers on the stack
// and leaves these results alone.
#define QEV_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_qev_vq_Engine_##name

QEV_NATIVE(jint, validateCard)(JNIEnv *env, jobject, jint revisionID, jstring cardNumber, jstring expiryDate) {
  FacadeLock lock;
  char number[QEV_TEXT_MAX], expiry[QEV_TEXT_MAX];
  copyString(env, cardNumber, number, sizeof number);
  copyString(env, expiryDate, expiry, sizeof expiry);
  return static_cast<jint>(ValidateCard(revisionID, number, expiry));
}

QEV_NATIVE(jint, validateAccount)(JNIEnv *env, jobject, jint flags, jstring sortCode, jstring accountNo,
                                  jstring rollNumber, jstring iban) {
  FacadeLock lock;
  ValidationResults &v = engineState.validation;
  // Has to run before the engine call, which takes its inputs from `v` and not from the Java
  // strings.
  takeValidationInput(env, &v, sortCode, accountNo, rollNumber, iban);
  // A local copy to point at; changes to it do not reach Java.
  long localFlags = flags;
  return static_cast<jint>(ValidateAcc3(&localFlags, v.sortCode, v.accountNo, &v.typeOfAccountCode, v.rollNumber,
                                        &v.needRollNumber, v.iban, v.countryName));
}

#define QEV_RESULT_TEXT(name, member)                       \
  QEV_NATIVE(jstring, name)(JNIEnv * env, jobject) {        \
    FacadeLock lock;                                        \
    const ValidationResults &v = engineState.validation;    \
    return resultText(env, v.member, sizeof v.member);      \
  }
#define QEV_RESULT_NUMBER(name, member)                            \
  QEV_NATIVE(jint, name)(JNIEnv *, jobject) {                      \
    FacadeLock lock;                                               \
    return static_cast<jint>(engineState.validation.member);       \
  }
QEV_VALIDATION_TEXTS(QEV_RESULT_TEXT)
QEV_VALIDATION_NUMBERS(QEV_RESULT_NUMBER)
