#include "../core/engine_state.h"
#include "../core/pending_record.h"
#include "registry.h"

#include <strings.h>

#include <cstring>

#include "../format/data_dir.h"
#include "../format/datafiles.h"
#include "../format/reader.h"
#include "../format/snapshot.h"
#include "folders.h"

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

namespace {

// Bounded copy of a NUL-terminated text into a buffer of `cap` bytes.
void copyText(char *dest, const char *src, size_t cap) {
  size_t n = strnlen(src, cap - 1);
  std::memmove(dest, src, n);
  dest[n] = '\0';
}

// The folder each slot's data set was opened from (shared with every
// session on it) and the stamp of its snapshot then.
struct SlotFolder {
  Folder *folder = nullptr;
  FolderStamp stamp;
};
SlotFolder slotFolders[kMaxDatasets];

// The data set the process-wide state's search began on: its later steps,
// and the presentation of what they find, read this one even when an
// install has since given the slot another.
SnapshotRef statePinned;

// Puts the snapshot `s` into the slot (the slot keeps a reference).
void fillSlot(long slot, const SnapshotRef &s) {
  // A record the state's validation left pending is read before its data
  // set can go.
  settleCurrentRecord(&UNIXtls);
  closeDatasetFiles(&dataset[slot]);
  char name[sizeof dataset[slot].datasetName];
  std::memcpy(name, dataset[slot].datasetName, sizeof name);
  dataset[slot] = s.get()->set;
  std::memcpy(dataset[slot].datasetName, name, sizeof name);
  retainSnapshot(s.get());
  lofBacs = static_cast<long>(fileSize(dataset[slot].bacsHandle));
  lofBacsi = static_cast<long>(fileSize(dataset[slot].bacsiHandle));
}

void newIdentity(long slot) {
  if (++idCounter > kIdCounterWrap) idCounter = 0;
  dataset[slot].uniqueId = static_cast<uint32_t>(GetTickCount() + idCounter);
  dataset[slot].lastUsed = static_cast<uint32_t>(GetTickCount());
}

// Opens the data set of the folder `fullPath` into the slot through the
// folder's shared snapshot.  The files are named by joining the folder and
// their names, so a folder must end with "/" (or be empty: the working
// folder).
bool openSlot(long slot, const char *fullPath) {
  const size_t n = strnlen(fullPath, kDirSize);
  if (n >= kDirSize || (n > 0 && fullPath[n - 1] != '/')) return false;
  Folder *f = enterFolder(fullPath);
  if (!f) return false;
  SnapshotRef s;
  FolderStamp stamp;
  if (!newestSnapshot(f, &s, &stamp)) {
    leaveFolder(f);
    return false;
  }
  fillSlot(slot, s);
  slotFolders[slot] = {f, stamp};
  return true;
}

void closeSlot(long slot) {
  settleCurrentRecord(&UNIXtls);
  closeDatasetFiles(&dataset[slot]);
  leaveFolder(slotFolders[slot].folder);
  slotFolders[slot] = SlotFolder{};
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
      closeSlot(slot);
    }
  }

  if (!openSlot(slot, fullPath)) {
    datasets = before;
    return -1;
  }
  newIdentity(slot);
  copyText(dataset[slot].datasetName, folder, sizeof dataset[slot].datasetName);
  if (isDefault) defaultSet = slot;
  return slot;
}

long loadUp() {
  dataBlocked = 0;
  if (transaction != 1) copyDataDir(bacsDir, sizeof bacsDir);  // VQDir may lack its terminator
  copyText(dataRootDir, bacsDir, sizeof dataRootDir);
  // An update cut short is finished by the folder's open.
  long slot = vqLoadDataset("", bacsDir, 1);
  if (slot == -1) dataBlocked = 1;
  return slot;
}

void getTls(tlsType **tls) {
  tlsType *S = &UNIXtls;
  *tls = S;
  S->frame = processWideFrame;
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
  syncProcessWideState();
}

tlsType *processWideState() {
  tlsType *S = nullptr;
  getTls(&S);
  settleCurrentRecord(S);
  return S;
}

tlsType *processWideStateToValidate() {
  // A validation runs its frame first thing, and the frame brings the state
  // up to date.
  UNIXtls.frame = processWideFrame;
  return &UNIXtls;
}

void syncProcessWideState() {
  tlsType *S = &UNIXtls;
  S->frame = processWideFrame;
  S->options = {testNumbers, returnValid, noRollValidation};
  if (S->curDataset < 0 || S->curDataset >= kMaxDatasets) {
    S->set = nullptr;
    return;
  }
  // The search goes on in the data set it began on, whatever the slot holds
  // now; otherwise the slot's record (closed or not: presentation reads its
  // header fields).
  const datasetType *slot = &dataset[S->curDataset];
  S->set = statePinned && slot->snapshot != statePinned.get() ? &statePinned.get()->set : slot;
}

bool newRequestChangesNothing(tlsType *S) {
  if (S != &UNIXtls || dataLoaded != 1 || dataBlocked || transaction == 1) return false;
  const long slot = defaultSet;
  if (slot < 0 || slot >= datasets || S->curDataset != slot) return false;
  datasetType &d = dataset[slot];
  const SlotFolder &f = slotFolders[slot];
  if (!d.bacsHandle || !f.folder || S->datasetId != d.uniqueId || statePinned.get() != d.snapshot) return false;
  if (!(folderStampNow(f.folder) == f.stamp)) return false;
  // What the frame's steps write, each the same as before but the options.
  d.lastUsed = static_cast<uint32_t>(GetTickCount());
  S->frame = processWideFrame;
  S->options = {testNumbers, returnValid, noRollValidation};
  S->set = &d;
  return true;
}

void pinStateToSlot(const tlsType *S) {
  if (S->curDataset < 0 || S->curDataset >= kMaxDatasets || !dataset[S->curDataset].bacsHandle) {
    statePinned = SnapshotRef();
    syncProcessWideState();
    return;
  }
  if (statePinned.get() != dataset[S->curDataset].snapshot) statePinned = SnapshotRef(dataset[S->curDataset].snapshot);
  syncProcessWideState();
}

void refreshStaleSlot(long slot) {
  if (slot < 0 || slot >= datasets || !dataset[slot].bacsHandle || !slotFolders[slot].folder) return;
  Folder *f = slotFolders[slot].folder;
  if (folderStampNow(f) == slotFolders[slot].stamp) return;
  SnapshotRef s;
  FolderStamp stamp;
  if (!newestSnapshot(f, &s, &stamp)) {
    // The folder holds no data set now: the next operation loads again.
    closeDataInternal();
    return;
  }
  slotFolders[slot].stamp = stamp;
  if (s.get() == dataset[slot].snapshot) return;
  fillSlot(slot, s);
  newIdentity(slot);
  syncProcessWideState();
}

void closeDataInternal(bool keepSearch) {
  settleCurrentRecord(&UNIXtls);
  if (!keepSearch) statePinned = SnapshotRef();
  // The folders' snapshots go too, so the next operation reads the files
  // afresh, whoever else reads them.
  for (long i = 0; i < datasets; ++i) {
    if (dataset[i].bacsHandle && slotFolders[i].folder) dropFolderSnapshot(slotFolders[i].folder);
    closeSlot(i);
  }
  datasets = 0;
  dataLoaded = 0;
  syncProcessWideState();
}

void resetEngineState() {
  for (int i = 0; i < kMaxDatasets; ++i) closeSlot(i);
  statePinned = SnapshotRef();
  forgetFolders();
  std::memset(dataset, 0, sizeof dataset);
  std::memset(&UNIXtls, 0, sizeof UNIXtls);
  std::memset(bacsDir, 0, sizeof bacsDir);
  std::memset(dataRootDir, 0, sizeof dataRootDir);
  datasets = defaultSet = idCounter = lofBacs = lofBacsi = dataLoaded = dataBlocked = 0;
  transaction = flipKey = prevDataset = testNumbers = returnValid = noRollValidation = 0;
  copyText(VQDir, "/mnt/sdcard/vqdata/", sizeof VQDir);
  syncProcessWideState();
}

}  // namespace qev
