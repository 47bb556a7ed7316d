// The native methods of qev.vq.Session that name what an answer means: the
// names and messages of result codes, and the reason, roll-number status
// and kinds of branch of the session's last validations
// (qevbank_vocabulary.h).  No lock.
#include <jni.h>

#include "facade.h"
#include "qevbank_vocabulary.h"
#include "session_host.h"

using namespace qevjni;

namespace {

// Why the session's last account validation gave its result.
const qev_reason *accountReason(const SessionHost *s) {
  const ValidationResults &v = s->state.validation;
  qev_iban_country_info country;
  long length = 0;
  if (v.result == QEV_ERR_IBAN) {
    const long found = qev_iban_country(s->session, v.iban, &country);
    length = found == QEV_OK ? country.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
  }
  return qev_account_reason(v.result, v.ibanOnly ? nullptr : v.sortCode, v.ibanOnly ? nullptr : v.accountNo,
                            v.rollNumber, v.iban, length);
}

const qev_reason *cardReason(const SessionHost *s) { return qev_card_reason(s->cardResult, s->cardNumber, nullptr); }

}  // namespace

QEV_SESSION_NATIVE(jstring, resultName)(JNIEnv *env, jclass, jint call, jint code) {
  return cString(env, qev_result_name(call, code));
}

QEV_SESSION_NATIVE(jstring, resultMessage)(JNIEnv *env, jclass, jint call, jint code) {
  return cString(env, qev_result_message(call, code));
}

#define QEV_REASON_GETTER(name, of, member)                                \
  QEV_SESSION_NATIVE(jstring, name)(JNIEnv * env, jclass, jlong handle) {  \
    const SessionHost *s = sessionHost(handle);                            \
    return cString(env, s ? of(s)->member : "");                           \
  }
QEV_REASON_GETTER(getValidateReason, accountReason, name)
QEV_REASON_GETTER(getValidateReasonInput, accountReason, input)
QEV_REASON_GETTER(getValidateReasonMessage, accountReason, message)
QEV_REASON_GETTER(getCardReason, cardReason, name)
QEV_REASON_GETTER(getCardReasonMessage, cardReason, message)
#undef QEV_REASON_GETTER

QEV_SESSION_NATIVE(jstring, getValidateRollNumberStatus)(JNIEnv *env, jclass, jlong handle) {
  const SessionHost *s = sessionHost(handle);
  return cString(env, s ? qev_roll_number_status(s->state.validation.needRollNumber) : "");
}

QEV_SESSION_NATIVE(jstring, getValidateBranchRegion)(JNIEnv *env, jclass, jlong handle) {
  const SessionHost *s = sessionHost(handle);
  return cString(env, s ? qev_branch_region(s->state.validation.flagsOut) : "");
}
