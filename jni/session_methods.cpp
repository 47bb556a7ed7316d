// The native methods of qev.vq.Session that run the engine: opening and
// closing, search, jump, validation, redirects, updates and the texts.
// Each runs on the session alone and takes no lock of the facade: sessions
// on different threads run in parallel.  A closed (0) handle gives -4, as a
// null session does in the C API.
#include <jni.h>

#include <cstring>
#include <new>

#include "facade.h"
#include "qevbank_session.h"
#include "qevbank_vocabulary.h"
#include "session_host.h"

using namespace qevjni;

namespace {

// The modified UTF-8 of a Java string, whole, for as long as it lives; null
// for a null string (and when the runtime is out of memory, with the
// OutOfMemoryError pending).
class JavaText {
 public:
  JavaText(JNIEnv *env, jstring str) : env_(env), str_(str) {
    if (str) bytes_ = env->GetStringUTFChars(str, nullptr);
  }
  ~JavaText() {
    if (bytes_) env_->ReleaseStringUTFChars(str_, bytes_);
  }
  JavaText(const JavaText &) = delete;
  JavaText &operator=(const JavaText &) = delete;

  const char *bytes() const { return bytes_; }

 private:
  JNIEnv *env_;
  jstring str_;
  const char *bytes_ = nullptr;
};

// Presents the session's current record into its five records.
void present(SessionHost *s) {
  PresentedRecords &p = s->state.presented;
  qev_bank_record(s->session, &p.bank);
  qev_bacs_record(s->session, &p.bacs);
  qev_chaps_record(s->session, &p.chaps);
  qev_cccc_record(s->session, &p.cccc);
  qev_fps_record(s->session, &p.fps);
}

}  // namespace

// Returns the handle, or 0 with the result code in result[0].
QEV_SESSION_NATIVE(jlong, openSession)(JNIEnv *env, jclass, jstring dataDir, jintArray result) {
  long rc = QEV_ERR_OPENING_FILES;
  SessionHost *host = nullptr;
  const JavaText dir(env, dataDir);
  if (!dataDir || dir.bytes()) {
    host = new (std::nothrow) SessionHost();
    if (host) {
      host->session = qev_open(dir.bytes(), &rc);
      if (!host->session) {
        delete host;
        host = nullptr;
      }
    }
  }
  const jint code = static_cast<jint>(rc);
  if (result && env->GetArrayLength(result) > 0) env->SetIntArrayRegion(result, 0, 1, &code);
  return sessionHandle(host);
}

QEV_SESSION_NATIVE(void, closeSession)(JNIEnv *, jclass, jlong handle) {
  SessionHost *s = sessionHost(handle);
  if (!s) return;
  qev_close(s->session);
  delete s;
}

QEV_SESSION_NATIVE(jint, bankGetFirst)(JNIEnv *, jclass, jlong handle, jint flags) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  long searchFlags = flags;
  const long result = qev_search_first(s->session, &s->state.search, &searchFlags);
  if (result == QEV_OK) present(s);
  return static_cast<jint>(result);
}

QEV_SESSION_NATIVE(jint, bankGetNext)(JNIEnv *, jclass, jlong handle) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  const long result = qev_search_next(s->session);
  if (result == QEV_OK) present(s);
  return static_cast<jint>(result);
}

QEV_SESSION_NATIVE(jint, jumpToRecord)(JNIEnv *, jclass, jlong handle, jint recordNumber) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  const long result = qev_jump(s->session, recordNumber);
  if (result >= 0) present(s);
  return static_cast<jint>(result);
}

QEV_SESSION_NATIVE(jint, getFirstRedirect)(JNIEnv *env, jclass, jlong handle, jstring sortCode) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  char text[QEV_TEXT_MAX], target[QEV_TEXT_MAX];
  copyString(env, sortCode, text, sizeof text, true);
  return static_cast<jint>(qev_first_redirect(s->session, text, target));
}

QEV_SESSION_NATIVE(jint, getNextRedirect)(JNIEnv *, jclass, jlong handle) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  char scratch[QEV_TEXT_MAX] = {};
  return static_cast<jint>(qev_next_redirect(s->session, scratch));
}

QEV_SESSION_NATIVE(jint, validateAccount)(JNIEnv *env, jclass, jlong handle, jint flags, jstring sortCode,
                                          jstring accountNo, jstring rollNumber, jstring iban) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  ValidationResults &v = s->state.validation;
  takeValidationInput(env, &v, sortCode, accountNo, rollNumber, iban, true);
  long localFlags = flags;
  v.result = qev_validate_account(s->session, &localFlags, v.sortCode, v.accountNo, &v.typeOfAccountCode,
                                  v.rollNumber, &v.needRollNumber, v.iban, v.countryName);
  v.flagsOut = localFlags;
  v.ibanOnly = false;
  return static_cast<jint>(v.result);
}

// An IBAN alone; one without any text is refused as an IBAN (the validation
// would judge the empty sort code instead).
QEV_SESSION_NATIVE(jint, validateIban)(JNIEnv *env, jclass, jlong handle, jstring iban) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  ValidationResults &v = s->state.validation;
  takeValidationInput(env, &v, nullptr, nullptr, nullptr, iban, true);
  long localFlags = 0;
  v.typeOfAccountCode = v.needRollNumber = 0;
  v.result = v.iban[0] ? qev_validate_account(s->session, &localFlags, v.sortCode, v.accountNo, &v.typeOfAccountCode,
                                              v.rollNumber, &v.needRollNumber, v.iban, v.countryName)
                       : QEV_ERR_IBAN;
  v.flagsOut = localFlags;
  v.ibanOnly = true;
  return static_cast<jint>(v.result);
}

// The first branch of a sort code (six digits, or pairs with "-" or " "
// between them) becomes the current one, as a search for it would make it.
QEV_SESSION_NATIVE(jint, jumpToSortCode)(JNIEnv *env, jclass, jlong handle, jstring sortCode) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  char text[QEV_TEXT_MAX];
  copyString(env, sortCode, text, sizeof text, true);
  SearchRec request;
  std::memset(&request, 0, sizeof request);
  char six[7];
  if (!qev_sort_code_digits(text, std::strlen(text), six)) return QEV_ERR_NO_MATCH;
  std::memcpy(request.sortCode, six, 6);
  long flags = 0;
  long result = qev_search_first(s->session, &request, &flags);
  while (result == QEV_SEARCH_MORE) result = qev_search_next(s->session);
  if (result == QEV_OK) present(s);
  return static_cast<jint>(result == QEV_ERR_NO_MORE ? QEV_ERR_NO_MATCH : result);
}

QEV_SESSION_NATIVE(jint, validateCard)(JNIEnv *env, jclass, jlong handle, jint revisionID, jstring cardNumber,
                                       jstring expiryDate) {
  SessionHost *s = sessionHost(handle);
  if (!s) return QEV_ERR_OPENING_FILES;
  char expiry[QEV_TEXT_MAX];
  copyString(env, cardNumber, s->cardNumber, sizeof s->cardNumber, true);
  copyString(env, expiryDate, expiry, sizeof expiry, true);
  s->cardResult = qev_validate_card(s->session, revisionID, s->cardNumber, expiry);
  return static_cast<jint>(s->cardResult);
}

// Installs are serialised by the engine; sessions keep running meanwhile.
QEV_SESSION_NATIVE(jint, applyUpdate)(JNIEnv *env, jclass, jstring dataDir) {
  const JavaText dir(env, dataDir);
  if (dataDir && !dir.bytes()) return QEV_UPDATE_NO_PACKAGE;
  return static_cast<jint>(qev_apply_update(dir.bytes()));
}

QEV_SESSION_NATIVE(jint, applyUpdateRollBack)(JNIEnv *env, jclass, jstring dataDir, jint rollBack) {
  const JavaText dir(env, dataDir);
  if (dataDir && !dir.bytes()) return QEV_UPDATE_NO_PACKAGE;
  return static_cast<jint>(qev_apply_update2(dir.bytes(), rollBack));
}

QEV_SESSION_NATIVE(jint, setUpdatePublicKey)(JNIEnv *env, jclass, jstring key) {
  const JavaText text(env, key);
  if (!key || !text.bytes()) return QEV_UPDATE_BAD_KEY;
  return static_cast<jint>(SetUpdatePublicKey(text.bytes()));
}

QEV_SESSION_NATIVE(jstring, errorText)(JNIEnv *env, jclass, jint errorCode) {
  return cString(env, ResultText(errorCode));
}

QEV_SESSION_NATIVE(jstring, cardText)(JNIEnv *env, jclass, jint cardType) { return cString(env, CardText(cardType)); }
