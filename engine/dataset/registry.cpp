#include "registry.h"

#include <strings.h>

#include <cstring>

#include "data_dir.h"
#include "datafiles.h"
#include "update.h"

extern "C" {
char VQDir[QEV_DATA_DIR_SIZE] = "/mnt/sdcard/vqdata/";
long transaction = 0;
long flipKey = 0;
long prevDataset = 0;
long testNumbers = 0;
long returnValid = 0;
long noRollValidation = 0;
}

namespace qev {

char bacsDir[kDirSize];
char dataRootDir[kDirSize];
datasetType dataset[kMaxDatasets];
long datasets = 0;
long defaultSet = 0;
long idCounter = 0;
long lofBacs = 0;
long lofBacsi = 0;
long dataLoaded = 0;
long dataBlocked = 0;
tlsType UNIXtls;
thread_local tlsType *boundState = nullptr;

namespace {

// Bounded copy of a NUL-terminated text into a buffer of `cap` bytes.
void copyText(char *dest, const char *src, size_t cap) {
  size_t n = strnlen(src, cap - 1);
  std::memmove(dest, src, n);
  dest[n] = '\0';
}

}  // namespace

long vqLoadDataset(const char *folder, const char *fullPath, long isDefault) {
  // A data set already registered under this name is handed back as it is.
  // Only a slot whose files are open counts: a slot freed by a failed open
  // keeps its old name but holds no data set.
  for (long i = 0; i < datasets; ++i)
    if (dataset[i].bacsHandle && strcasecmp(dataset[i].datasetName, folder) == 0) return i;

  const long before = datasets;
  long slot = -1;
  for (long i = datasets - 1; i >= 0; --i)
    if (!dataset[i].bacsHandle) {
      slot = i;
      break;
    }
  if (slot < 0) {
    if (datasets < kMaxDatasets) {
      slot = datasets++;
    } else {
      // Full: replace a data set other than the default one, closing it.
      slot = (defaultSet == 0) ? 1 : 0;
      closeDatasetFiles(&dataset[slot]);
    }
  }

  long bacsSize = 0, bacsiSize = 0;
  if (!openDatasetFiles(&dataset[slot], fullPath, &bacsSize, &bacsiSize)) {
    datasets = before;
    return -1;
  }
  lofBacs = bacsSize;
  lofBacsi = bacsiSize;

  if (++idCounter > kIdCounterWrap) idCounter = 0;
  dataset[slot].uniqueId = static_cast<uint32_t>(GetTickCount() + idCounter);
  dataset[slot].lastUsed = static_cast<uint32_t>(GetTickCount());
  copyText(dataset[slot].datasetName, folder, sizeof dataset[slot].datasetName);
  if (isDefault) defaultSet = slot;
  return slot;
}

long loadUp() {
  dataBlocked = 0;
  if (transaction != 1) copyDataDir(bacsDir, sizeof bacsDir);  // VQDir may lack its terminator
  copyText(dataRootDir, bacsDir, sizeof dataRootDir);
  finishInterruptedInstall(bacsDir);  // an update that committed but was cut short
  long slot = vqLoadDataset("", bacsDir, 1);
  if (slot == -1) dataBlocked = 1;
  return slot;
}

void getTls(tlsType **tls) {
  if (boundState) {
    *tls = boundState;  // a session: its snapshot is its data set
    return;
  }
  tlsType *S = &UNIXtls;
  *tls = S;
  if (S->curDataset < 0 || S->curDataset >= kMaxDatasets) S->curDataset = defaultSet;
  if (dataset[S->curDataset].uniqueId != S->datasetId) {
    // The data set was reopened since the state attached to it: attach again
    // by name, or fall back to the default data set.
    char path[2 * kDirSize + 2];
    size_t root = strnlen(dataRootDir, kDirSize - 1);
    size_t name = strnlen(S->datasetName, sizeof S->datasetName - 1);
    std::memcpy(path, dataRootDir, root);
    std::memcpy(path + root, S->datasetName, name);
    path[root + name] = '\0';
    if (name) std::strcat(path, "/");
    long slot = vqLoadDataset(S->datasetName, path, 0);
    if (slot == -1) slot = defaultSet;
    S->curDataset = slot;
    copyText(S->datasetName, dataset[slot].datasetName, sizeof S->datasetName);
  }
  dataset[S->curDataset].lastUsed = static_cast<uint32_t>(GetTickCount());
}

const datasetType *currentDataset(const tlsType *S) {
  if (S->sessionSet) return S->sessionSet->bacsHandle ? S->sessionSet : nullptr;
  if (S->curDataset < 0 || S->curDataset >= kMaxDatasets) return nullptr;
  datasetType *set = &dataset[S->curDataset];
  return set->bacsHandle ? set : nullptr;
}

void closeDataInternal() {
  for (long i = 0; i < datasets; ++i) closeDatasetFiles(&dataset[i]);
  datasets = 0;
  dataLoaded = 0;
}

#ifdef QEV_TESTING
void resetEngineState() {
  for (int i = 0; i < kMaxDatasets; ++i) closeDatasetFiles(&dataset[i]);
  std::memset(dataset, 0, sizeof dataset);
  std::memset(&UNIXtls, 0, sizeof UNIXtls);
  std::memset(bacsDir, 0, sizeof bacsDir);
  std::memset(dataRootDir, 0, sizeof dataRootDir);
  datasets = defaultSet = idCounter = lofBacs = lofBacsi = dataLoaded = dataBlocked = 0;
  transaction = flipKey = prevDataset = testNumbers = returnValid = noRollValidation = 0;
  copyText(VQDir, "/mnt/sdcard/vqdata/", sizeof VQDir);
}
#endif

}  // namespace qev
