// Strings across the Java boundary.
#include <cstring>

#include "facade.h"
#include "modified_utf8.h"

namespace qevjni {

// Moves text between Java strings and fixed char fields, cutting it at byte limits. On the way out
// internalGetParam bounds and trims a field, then newString rewrites it as modified UTF-8. On the
// way in setField may fill a field to its last byte with no NUL, while copyString keeps one byte
// for it.
jstring newString(JNIEnv *env, const char *bytes, size_t n) {
  constexpr size_t kMax = 512;  // longer texts are cut; no caller has one
  if (n > kMax) n = kMax;
  // 512 stray bytes become 512 three-byte U+FFFD, 1536 bytes plus the NUL.
  char out[3 * kMax + 1];
  toModifiedUtf8(reinterpret_cast<const unsigned char *>(bytes), n, out);
  return env->NewStringUTF(out);
}

jstring internalGetParam(JNIEnv *env, const char *field, long len) {
  char buf[QEV_TEXT_SIZE + 1];
  if (len < 0) len = 0;
  if (len > QEV_TEXT_SIZE) len = QEV_TEXT_SIZE;
  const size_t n = strnlen(field, static_cast<size_t>(len));
  std::memcpy(buf, field, n);
  buf[n] = '\0';
  Trim(buf);
  return newString(env, buf, std::strlen(buf));
}

void setField(JNIEnv *env, jstring str, char *field, int len) {
  if (len <= 0) return;
  // Clearing first lets null empty the field and leaves no old tail: "AB" over "WXYZ" ends as "AB"
  // and two NULs.
  std::memset(field, 0, static_cast<size_t>(len));
  if (!str) return;
  const char *bytes = env->GetStringUTFChars(str, nullptr);
  if (!bytes) return;
  const size_t n = strnlen(bytes, static_cast<size_t>(len));
  std::memcpy(field, bytes, n);
  env->ReleaseStringUTFChars(str, bytes);
}

void copyString(JNIEnv *env, jstring str, char *buffer, size_t cap) {
  buffer[0] = '\0';
  if (!str || cap == 0) return;
  const char *bytes = env->GetStringUTFChars(str, nullptr);
  if (!bytes) return;
  const size_t n = strnlen(bytes, cap - 1);
  std::memcpy(buffer, bytes, n);
  buffer[n] = '\0';
  env->ReleaseStringUTFChars(str, bytes);
}

}  // namespace qevjni
