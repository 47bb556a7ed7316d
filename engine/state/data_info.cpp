// What the engine answers from: the recorded release and the format version
// of the default data set.
#include "../lock.h"
#include "../format/data_dir.h"
#include "../core/engine_state.h"
#include "qevbank.h"
#include "../format/reader.h"
#include "registry.h"
#include "../install/release_record.h"

extern "C" {

QEV_API long QevDataInfo(long *release, long *format) {
  qev::EngineLock lock;
  // A continuing request: opens the data set when needed and leaves the
  // state on the data set it works on.
  tlsType *S = qev::processWideState();
  const long result = qev::operationFrame(S, qev::Request::Continuing);
  char dir[sizeof VQDir];
  long recorded = 0;
  if (!qev::copyDataDir(dir, sizeof dir) || !qev::readRecordedRelease(dir, &recorded)) recorded = 0;
  long version = 0;
  if (result == QEV_OK && !qev::readLong(qev::dataset[qev::defaultSet].bacsHandle, 0, &version)) version = 0;
  if (release) *release = recorded;
  if (format) *format = version;
  return result;
}

}  // extern "C"
