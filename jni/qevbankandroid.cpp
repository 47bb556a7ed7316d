// The native methods of qev.vq.Engine: the data path, the search fields,
// record positioning, the field getters, the list line, reset and texts.
#include <jni.h>

#include <cstring>

#include "facade.h"
#include "qevbank.h"

namespace qevjni {

// Methods that touch engineState or the engine's data hold FacadeLock for their whole body,
// because this one CallerState serves all callers of the Engine. Setters write into
// engineState.search, and a successful search or jump copies the engine's current record into
// engineState.presented. The getters then read that copy without calling the engine. The working
// order is therefore setters, search or jump, then getters, and a search that finds nothing leaves
// the earlier record in place.
CallerState engineState;

// Fetches all five records together so that the getters describe one branch. It takes no lock
// itself and relies on the FacadeLock its caller holds.
void refreshRecords() {
  PresentedRecords &p = engineState.presented;
  GetBankRecord(&p.bank);
  GetBACSRecord(&p.bacs);
  GetCHAPSRecord(&p.chaps);
  GetCCCCRecord(&p.cccc);
  GetFPSRecord(&p.fps);
}

}  // namespace qevjni

using namespace qevjni;

#define QEV_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_qev_vq_Engine_##name

// A method that sets one field of the search request.
#define QEV_SEARCH_SETTER(name, field)                                                \
  QEV_NATIVE(void, name)(JNIEnv * env, jobject, jstring value) {                      \
    FacadeLock lock;                                                                  \
    setField(env, value, engineState.search.field, sizeof engineState.search.field);  \
  }

// A method that reads one field of a presented record: every field the
// descriptor marks ENGINE (the specified getters; the CHAPS euro fields and
// any field added later are Session's alone).
#define QEV_GETTER(name, record, field)                                                              \
  QEV_NATIVE(jstring, name)(JNIEnv * env, jobject) {                                                 \
    FacadeLock lock;                                                                                 \
    const auto &r = engineState.presented.record;                                                    \
    return internalGetParam(env, reinterpret_cast<const char *>(&r.field), sizeof r.field);          \
  }
#define QEV_ENGINE_GETTER(GROUP, record, field, name, width, KIND, getter, JAVA) \
  QEV_ENGINE_GETTER_##JAVA(record, field, getter)
#define QEV_ENGINE_GETTER_ENGINE(record, field, getter) QEV_GETTER(getter, record, field)
#define QEV_ENGINE_GETTER_SESSION(record, field, getter)

QEV_NATIVE(void, SetDataPath)(JNIEnv *env, jobject, jstring path) {
  FacadeLock lock;
  char buf[QEV_DATA_DIR_SIZE];
  copyString(env, path, buf, sizeof buf);
  // The macro gives the method a longer name, so this call reaches the engine's SetDataPath and
  // not the method itself. NeedDataUpdate and nativeApplyUpdate below depend on the same thing.
  SetDataPath(buf);
}

QEV_SEARCH_FIELDS(QEV_SEARCH_SETTER)

QEV_NATIVE(jint, jumpToRecord)(JNIEnv *, jobject, jint recordNumber) {
  FacadeLock lock;
  const long result = JumpToRecord(recordNumber);
  // Any result from 0 up presents the record here, whereas the searches present only on QEV_OK.
  if (result >= 0) refreshRecords();
  return static_cast<jint>(result);
}

QEV_NATIVE(jint, getRecordKey)(JNIEnv *, jobject) {
  FacadeLock lock;
  // Read from the presented copy, so it is 0 before the first record and keeps the old key after a
  // failed jump.
  return static_cast<jint>(engineState.presented.bank.RecNo);
}

QEV_PRESENTED_FIELDS(QEV_ENGINE_GETTER)

QEV_NATIVE(jstring, getListItem)(JNIEnv *env, jobject) {
  FacadeLock lock;
  return listItem(env, engineState.presented.bank);
}

QEV_NATIVE(void, clear)(JNIEnv *, jobject) {
  FacadeLock lock;
  clearFields(&engineState);
}

QEV_NATIVE(jstring, errorText)(JNIEnv *env, jobject, jint errorCode) { return cString(env, ResultText(errorCode)); }

QEV_NATIVE(jstring, cardText)(JNIEnv *env, jobject, jint cardType) { return cString(env, CardText(cardType)); }

QEV_NATIVE(jint, NeedDataUpdate)(JNIEnv *, jobject, jint newVersion, jint rollBack) {
  FacadeLock lock;
  return static_cast<jint>(NeedDataUpdate(newVersion, rollBack));
}

QEV_NATIVE(jint, nativeApplyUpdate)(JNIEnv *, jobject) {
  FacadeLock lock;
  return static_cast<jint>(nativeApplyUpdate());
}

QEV_NATIVE(jint, applyUpdate)(JNIEnv *, jobject, jint rollBack) {
  FacadeLock lock;
  return static_cast<jint>(ApplyUpdate(rollBack));
}

QEV_NATIVE(jstring, version)(JNIEnv *env, jobject) { return cString(env, qev_version()); }

QEV_NATIVE(jint, dataRelease)(JNIEnv *, jobject) {
  FacadeLock lock;
  long release = 0;
  QevDataInfo(&release, nullptr);
  return static_cast<jint>(release);
}

QEV_NATIVE(jint, dataFormat)(JNIEnv *, jobject) {
  FacadeLock lock;
  long format = 0;
  const long result = QevDataInfo(nullptr, &format);
  // A failure code takes the place of the format. dataRelease drops the code instead and returns 0
  // if nothing was filled in.
  return static_cast<jint>(result == QEV_OK ? format : result);
}

QEV_NATIVE(jint, setUpdatePublicKey)(JNIEnv *env, jobject, jstring key) {
  FacadeLock lock;
  // A text too long for the buffer is no key: cut short it could become one.
  char buf[QEV_TEXT_SIZE];
  // The length is in modified UTF-8 bytes without the NUL, so >= reserves one byte for it. Null is
  // refused first, since copyString would turn it into an empty text.
  if (!key || env->GetStringUTFLength(key) >= static_cast<jsize>(sizeof buf)) return QEV_UPDATE_BAD_KEY;
  copyString(env, key, buf, sizeof buf);
  return static_cast<jint>(SetUpdatePublicKey(buf));
}
