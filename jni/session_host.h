// What a qev.vq.Session's handle points at: its engine session and the
// records its getters read.  Java hands the handle to every native method;
// 0 is a closed session.
#ifndef QEV_JNI_SESSION_HOST_H
#define QEV_JNI_SESSION_HOST_H

#include <jni.h>

#include <cstdint>

#include "caller_state.h"
#include "qevbank_session.h"

namespace qevjni {

struct SessionHost {
  qev_session *session;
  CallerState state;  // zero-filled when opened, as the Engine's at load
  // The last card validation, for its reason.
  long cardResult;
  char cardNumber[QEV_TEXT_MAX];
};

inline SessionHost *sessionHost(jlong handle) {
  return reinterpret_cast<SessionHost *>(static_cast<intptr_t>(handle));
}

inline jlong sessionHandle(SessionHost *host) { return static_cast<jlong>(reinterpret_cast<intptr_t>(host)); }

}  // namespace qevjni

#define QEV_SESSION_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_qev_vq_Session_##name

#endif
