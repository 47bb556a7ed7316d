// Exported entry points of the data-set layer.
#include <cstring>

#include "../format/data_dir.h"
#include "../lock.h"
#include "qevbank.h"
#include "registry.h"

extern "C" {

QEV_API void SetDataPath(const char *path) {
  qev::EngineLock lock;
  if (!path) return;
  size_t n = strnlen(path, qev::kDataDirMax);
  std::memmove(VQDir, path, n);
  VQDir[n] = '\0';
}

QEV_API void closeData(void) {
  qev::EngineLock lock;
  qev::closeDataInternal();
}

}  // extern "C"
