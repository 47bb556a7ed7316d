// Copying the few bytes of a presented field.
#ifndef QEV_PRESENT_COPY_BYTES_H
#define QEV_PRESENT_COPY_BYTES_H

#include <cstddef>
#include <cstring>

namespace qev {

// Copies n bytes; the short copies a field takes without a library call.
inline void copyBytes(char *dest, const char *src, size_t n) {
  if (n > 16) {
    std::memcpy(dest, src, n);
  } else if (n >= 8) {  // two copies of eight that overlap
    std::memcpy(dest, src, 8);
    std::memcpy(dest + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dest, src, 4);
    std::memcpy(dest + n - 4, src + n - 4, 4);
  } else if (n > 0) {
    dest[0] = src[0];
    dest[n - 1] = src[n - 1];
    if (n == 3) dest[1] = src[1];
  }
}

}  // namespace qev

#endif
