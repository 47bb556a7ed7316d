// The native methods that validate: accounts with their seven results, and
// cards.
#include <jni.h>

#include <cstring>

#include "facade.h"
#include "qevbank.h"

using namespace qevjni;

extern "C" JNIEXPORT jint JNICALL Java_qev_vq_Engine_validateCard(JNIEnv *env, jobject, jint revisionID,
                                                                  jstring cardNumber, jstring expiryDate) {
  FacadeLock lock;
  char number[QEV_TEXT_MAX], expiry[QEV_TEXT_MAX];
  copyString(env, cardNumber, number, sizeof number);
  copyString(env, expiryDate, expiry, sizeof expiry);
  return static_cast<jint>(ValidateCard(revisionID, number, expiry));
}

namespace {

// The seven results of the last validateAccount, zero at load.
char validateSortcode[QEV_TEXT_MAX];
char validateAccountNo[QEV_TEXT_MAX];
char validateRollNumber[QEV_TEXT_MAX];
long validateTypeOfAccountCode;
long validateNeedRollNumber;
char validateIBAN[QEV_TEXT_MAX];
char validateCountryName[QEV_TEXT_MAX];

jstring resultText(JNIEnv *env, const char *text, size_t cap) { return newString(env, text, strnlen(text, cap)); }

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_qev_vq_Engine_validateAccount(JNIEnv *env, jobject, jint flags,
                                                                     jstring sortCode, jstring accountNo,
                                                                     jstring rollNumber, jstring iban) {
  FacadeLock lock;
  std::memset(validateSortcode, 0, sizeof validateSortcode);
  std::memset(validateAccountNo, 0, sizeof validateAccountNo);
  std::memset(validateIBAN, 0, sizeof validateIBAN);
  std::memset(validateCountryName, 0, sizeof validateCountryName);
  copyString(env, sortCode, validateSortcode, sizeof validateSortcode);
  copyString(env, accountNo, validateAccountNo, sizeof validateAccountNo);
  copyString(env, rollNumber, validateRollNumber, sizeof validateRollNumber);
  copyString(env, iban, validateIBAN, sizeof validateIBAN);
  long localFlags = flags;
  return static_cast<jint>(ValidateAcc3(&localFlags, validateSortcode, validateAccountNo, &validateTypeOfAccountCode,
                                        validateRollNumber, &validateNeedRollNumber, validateIBAN,
                                        validateCountryName));
}

#define QEV_RESULT_TEXT(name, buffer)                                                             \
  extern "C" JNIEXPORT jstring JNICALL Java_qev_vq_Engine_##name(JNIEnv *env, jobject) {            \
    FacadeLock lock;                                                                         \
    return resultText(env, buffer, sizeof buffer);                                                \
  }
QEV_RESULT_TEXT(getValidateSortCode, validateSortcode)
QEV_RESULT_TEXT(getValidateAccountNo, validateAccountNo)
QEV_RESULT_TEXT(getValidateRollNumber, validateRollNumber)
QEV_RESULT_TEXT(getValidateIBAN, validateIBAN)
QEV_RESULT_TEXT(getValidateCountryName, validateCountryName)

extern "C" JNIEXPORT jint JNICALL Java_qev_vq_Engine_getValidateTypeOfAccountCode(JNIEnv *, jobject) {
  FacadeLock lock;
  return static_cast<jint>(validateTypeOfAccountCode);
}
extern "C" JNIEXPORT jint JNICALL Java_qev_vq_Engine_getValidateNeedRollNumber(JNIEnv *, jobject) {
  FacadeLock lock;
  return static_cast<jint>(validateNeedRollNumber);
}
