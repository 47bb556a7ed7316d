#include "release_record.h"

#include <cstdint>
#include <cstring>

#include "../engine_limits.h"
#include "../platform.h"
#include "data_folder.h"

namespace qev {

// The same reading as the install's: relative to the folder, never blocking
// on a FIFO, a regular file only.
bool readRecordedRelease(const char *dir, long *release) {
  const int fd = openDataFolder(dir, kUpdatePathSize);
  if (fd < 0) return false;
  int32_t recorded = 0;
  const bool ok = readRecordedRelease(fd, &recorded);
  platform().close(fd);
  if (ok) *release = recorded;
  return ok;
}

}  // namespace qev
