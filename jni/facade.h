// The Engine facade's process-wide records and the string traffic between
// Java and the fixed native fields.  Every native method is a shim over the
// C API: copy in, call, copy out.
#ifndef QEV_JNI_FACADE_H
#define QEV_JNI_FACADE_H

#include <jni.h>

#include <cstddef>
#include <mutex>

#include "caller_state.h"
#include "qevbank.h"

namespace qevjni {

// The facade's own lock: one process-wide recursive mutex that every native
// method holds for its whole run.  The engine makes each C call atomic; this
// lock makes a method's calls and the facade records they fill one unit of
// work, as qevbank.h asks of every caller that shares the library between
// threads.
std::recursive_mutex &facadeMutex();

class FacadeLock {
 public:
  FacadeLock() : hold_(facadeMutex()) {}

 private:
  std::lock_guard<std::recursive_mutex> hold_;
};

// The Engine's search request, presented records and validation results:
// zero-filled at load, shared by every caller of the process.
extern CallerState engineState;

// Copies the bytes of `str` into `field`: at most `len` bytes, NUL bytes
// after a shorter value, no terminator when the value fills the field.  A
// null string sets the empty value.  `trimmed`: without the spaces, tabs,
// carriage returns and newlines around it (Session takes texts so; the
// Engine as they are).
void setField(JNIEnv *env, jstring str, char *field, int len, bool trimmed = false);

// Copies the bytes of `str` into a C string buffer of `cap` bytes (at most
// cap - 1 characters, NUL-terminated), trimmed as setField trims.
void copyString(JNIEnv *env, jstring str, char *buffer, size_t cap, bool trimmed = false);

// The first `len` characters of a field (fewer at a NUL), trimmed of
// spaces, as a Java string.
jstring internalGetParam(JNIEnv *env, const char *field, long len);

// A Java string from `n` bytes: always valid modified UTF-8 (see
// toModifiedUtf8).
jstring newString(JNIEnv *env, const char *bytes, size_t n);

// Presents the engine's current record into the five records of
// engineState, in the order branch, BACS, CHAPS, CCCC, FPS.
void refreshRecords();

}  // namespace qevjni

#endif
