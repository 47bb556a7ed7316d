// Strings across the Java boundary.
#include <cstring>

#include "facade.h"
#include "qevbank_vocabulary.h"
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

namespace {

// The bytes of `bytes` to take: all of them, or without the white space
// around them when `trimmed`.
const char *textToTake(const char *bytes, bool trimmed, size_t *n) {
  *n = std::strlen(bytes);
  if (trimmed) *n = qev_trim_input(&bytes, *n);
  return bytes;
}

}  // namespace

void setField(JNIEnv *env, jstring str, char *field, int len, bool trimmed) {
  if (len <= 0) return;
  std::memset(field, 0, static_cast<size_t>(len));
  if (!str) return;
  const char *bytes = env->GetStringUTFChars(str, nullptr);
  if (!bytes) return;
  size_t n = 0;
  const char *from = textToTake(bytes, trimmed, &n);
  if (n > static_cast<size_t>(len)) n = static_cast<size_t>(len);
  std::memcpy(field, from, n);
  env->ReleaseStringUTFChars(str, bytes);
}

void copyString(JNIEnv *env, jstring str, char *buffer, size_t cap, bool trimmed) {
  buffer[0] = '\0';
  if (!str || cap == 0) return;
  const char *bytes = env->GetStringUTFChars(str, nullptr);
  if (!bytes) return;
  size_t n = 0;
  const char *from = textToTake(bytes, trimmed, &n);
  if (n > cap - 1) n = cap - 1;
  std::memcpy(buffer, from, n);
  buffer[n] = '\0';
  env->ReleaseStringUTFChars(str, bytes);
}

}  // namespace qevjni
