// Rewriting bytes as valid modified UTF-8, the only form the Java runtime
// accepts from native code.  Kept free of JNI so it can be tested alone.
#ifndef QEV_JNI_MODIFIED_UTF8_H
#define QEV_JNI_MODIFIED_UTF8_H

#include <cstddef>

namespace qevjni {

// Rewrites `n` bytes into `out` (room for 3 * n + 1 bytes, NUL-terminated)
// and returns the length written.  Well-formed UTF-8 sequences of one to
// three bytes are kept, four-byte ones become a surrogate pair, and every
// other byte (a stray continuation, a cut sequence, an invalid lead) becomes
// U+FFFD.
size_t toModifiedUtf8(const unsigned char *in, size_t n, char *out);

}  // namespace qevjni

#endif
