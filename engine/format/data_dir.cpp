/*
 * Copies VQDir out whole or not at all, measuring it afresh on each call.
 */
#include "data_dir.h"

#include <cstring>

namespace qev {

size_t dataDirLength() { return strnlen(VQDir, kDataDirMax); }

bool copyDataDir(char *out, size_t cap) {
  if (cap == 0) return false;
  const size_t n = dataDirLength();
  if (n >= cap) {
    out[0] = '\0';
    return false;
  }
  // Unlike memcpy, this stays defined when out overlaps VQDir.
  std::memmove(out, VQDir, n);
  out[n] = '\0';
  return true;
}

}  // namespace qev
