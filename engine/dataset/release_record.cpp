/*
 * Reads a data folder's recorded release number from the first four bytes of its kReleaseName
 * file.
 */
#include "release_record.h"

#include <cstdio>
#include <cstring>

#include "../engine_limits.h"
#include "reader.h"
#include "update.h"

namespace qev {

bool readRecordedRelease(const char *dir, long *release) {
  char path[kUpdatePathSize];
  const size_t a = strnlen(dir, sizeof path), b = std::strlen(kReleaseName);
  // The 1 is for the NUL; a dir with no terminator within the buffer also fails here.
  if (a + b + 1 > sizeof path) return false;
  std::memcpy(path, dir, a);
  std::memcpy(path + a, kReleaseName, b + 1);
  FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char bytes[4];
  const bool whole = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
  std::fclose(f);
  // Under four bytes counts as no record, leaving *release untouched.
  if (!whole) return false;
  *release = le32(bytes);
  return true;
}

}  // namespace qev
