// The native methods of qev.vq.Session that touch only the session's own
// records: the search fields, the presented branch's fields, the list line,
// the record key, reset and the validation results.  No engine call and no
// lock.
#include <jni.h>

#include "facade.h"
#include "session_host.h"

using namespace qevjni;

#define QEV_SESSION_SETTER(name, field)                                                \
  QEV_SESSION_NATIVE(void, name)(JNIEnv * env, jclass, jlong handle, jstring value) {  \
    SessionHost *s = sessionHost(handle);                                              \
    if (s) setField(env, value, s->state.search.field, sizeof s->state.search.field, true);  \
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

// Every presented field by its index in the library's descriptor; the
// getters of BranchFields (written from the descriptor) name them.
QEV_SESSION_NATIVE(jstring, field)(JNIEnv *env, jclass, jlong handle, jint index) {
  const SessionHost *s = sessionHost(handle);
  const qev_field *f = index >= 0 ? qev_field_at(static_cast<size_t>(index)) : nullptr;
  if (!s || !f) return cString(env, "");
  const char *text = nullptr;
  const size_t n = qev_field_value(&s->state.presented, f, &text);
  return newString(env, text, n);
}
QEV_VALIDATION_TEXTS(QEV_SESSION_RESULT_TEXT)
QEV_VALIDATION_NUMBERS(QEV_SESSION_RESULT_NUMBER)

QEV_SESSION_NATIVE(jint, getRecordKey)(JNIEnv *, jclass, jlong handle) {
  const SessionHost *s = sessionHost(handle);
  // 0 can mean a closed session or one that has presented no record yet, as the state starts
  // zero-filled.
  return s ? static_cast<jint>(s->state.presented.bank.RecNo) : 0;
}

QEV_SESSION_NATIVE(jstring, getListItem)(JNIEnv *env, jclass, jlong handle) {
  const SessionHost *s = sessionHost(handle);
  if (!s) return cString(env, "");
  return listItem(env, s->state.presented.bank);
}

QEV_SESSION_NATIVE(void, clear)(JNIEnv *, jclass, jlong handle) {
  SessionHost *s = sessionHost(handle);
  // Passes the state alone, so the engine session stays open and the handle remains valid.
  if (s) clearFields(&s->state);
}
