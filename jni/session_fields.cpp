// The native methods of qev.vq.Session that touch only the session's own
// records: the search fields, the presented branch's getters, the list
// line, the record key, reset and the validation results.  No engine call
// and no lock.
#include <jni.h>

#include "facade.h"
#include "session_host.h"

using namespace qevjni;

#define QEV_SESSION_SETTER(name, field)                                                \
  QEV_SESSION_NATIVE(void, name)(JNIEnv * env, jclass, jlong handle, jstring value) {  \
    SessionHost *s = sessionHost(handle);                                              \
    if (s) setField(env, value, s->state.search.field, sizeof s->state.search.field);  \
  }

#define QEV_SESSION_GETTER(name, record, field)                            \
  QEV_SESSION_NATIVE(jstring, name)(JNIEnv * env, jclass, jlong handle) {  \
    const SessionHost *s = sessionHost(handle);                            \
    if (!s) return cString(env, "");                                       \
    const auto &r = s->state.presented.record;                             \
    return internalGetParam(env, r.field, sizeof r.field);                 \
  }

#define QEV_SESSION_INDICATOR(name, record, field)                         \
  QEV_SESSION_NATIVE(jstring, name)(JNIEnv * env, jclass, jlong handle) {  \
    const SessionHost *s = sessionHost(handle);                            \
    if (!s) return cString(env, "");                                       \
    return indicatorText(env, s->state.presented.record.field);            \
  }

#define QEV_SESSION_RESULT_TEXT(name, member)                              \
  QEV_SESSION_NATIVE(jstring, name)(JNIEnv * env, jclass, jlong handle) {  \
    const SessionHost *s = sessionHost(handle);                            \
    if (!s) return cString(env, "");                                       \
    const ValidationResults &v = s->state.validation;                      \
    return resultText(env, v.member, sizeof v.member);                     \
  }

#define QEV_SESSION_RESULT_NUMBER(name, member)                         \
  QEV_SESSION_NATIVE(jint, name)(JNIEnv *, jclass, jlong handle) {      \
    const SessionHost *s = sessionHost(handle);                         \
    return s ? static_cast<jint>(s->state.validation.member) : 0;       \
  }

QEV_SEARCH_FIELDS(QEV_SESSION_SETTER)
QEV_JNI_PRESENTED_FIELDS(QEV_SESSION_GETTER)
QEV_JNI_PRESENTED_INDICATORS(QEV_SESSION_INDICATOR)
QEV_VALIDATION_TEXTS(QEV_SESSION_RESULT_TEXT)
QEV_VALIDATION_NUMBERS(QEV_SESSION_RESULT_NUMBER)

QEV_SESSION_NATIVE(jint, getRecordKey)(JNIEnv *, jclass, jlong handle) {
  const SessionHost *s = sessionHost(handle);
  return s ? static_cast<jint>(s->state.presented.bank.RecNo) : 0;
}

QEV_SESSION_NATIVE(jstring, getListItem)(JNIEnv *env, jclass, jlong handle) {
  const SessionHost *s = sessionHost(handle);
  if (!s) return cString(env, "");
  return listItem(env, s->state.presented.bank);
}

QEV_SESSION_NATIVE(void, clear)(JNIEnv *, jclass, jlong handle) {
  SessionHost *s = sessionHost(handle);
  if (s) clearFields(&s->state);
}
