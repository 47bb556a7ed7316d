// The registry of open data sets, the first-use load and the operation frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "format/reader.h"
#include "state/registry.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevtest::EngineTest;
using qevtest::TempDir;

// Writes a data set with a single branch. Tests give two directories different sort codes to tell
// which one was loaded.
void putDataset(const TempDir &dir, int32_t firstSortCode = 401276) {
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(firstSortCode)};
  qevtest::writeImage(qevtest::build(s), dir);
}

// Runs the frame for its result and its effect on the engine state; the state pointer it hands
// back is dropped.
long frame(qev::Request kind = qev::Request::New) {
  tlsType *S = nullptr;
  return qev::operationFrame(&S, kind);
}

// The sort code of the first branch of the data set the engine state is on.
long firstSortCode() {
  tlsType *S = nullptr;
  qev::getTls(&S);
  const datasetType *set = qev::currentDataset(S);
  // -1 is no sort code, so a missing data set cannot be mistaken for a loaded one.
  if (!set) return -1;
  long v = 0;
  qev::readLong(set->bacsHandle, 594, &v);
  return v;
}

TEST_F(EngineTest, DataDirectoryStartsAtTheDevicePath) { EXPECT_STREQ(VQDir, "/mnt/sdcard/vqdata/"); }

TEST_F(EngineTest, NoFilesGivesMinusFourUntilTheyArrive) {
  TempDir dir;
  SetDataPath(dir.path().c_str());
  EXPECT_EQ(frame(), QEV_ERR_OPENING_FILES);
  // dataLoaded is set although the load failed; it is dataBlocked that tells the failure.
  EXPECT_EQ(qev::dataLoaded, 1);
  EXPECT_NE(qev::dataBlocked, 0);
  EXPECT_EQ(frame(qev::Request::Continuing), QEV_ERR_OPENING_FILES);
  putDataset(dir);
  EXPECT_EQ(frame(qev::Request::Continuing), QEV_OK);  // the blocked state retries the load
  EXPECT_EQ(qev::dataBlocked, 0);
  EXPECT_EQ(firstSortCode(), 401276);
}

TEST_F(EngineTest, NewDataPathIsReadOnlyAtTheNextLoad) {
  TempDir first, second;
  putDataset(first, 401276);
  putDataset(second, 206915);
  SetDataPath(first.path().c_str());
  ASSERT_EQ(frame(), QEV_OK);
  // Changes VQDir only. The open set stays in use until closeData() makes the next frame load
  // again.
  SetDataPath(second.path().c_str());
  EXPECT_STREQ(VQDir, second.path().c_str());
  ASSERT_EQ(frame(), QEV_OK);
  EXPECT_EQ(firstSortCode(), 401276);  // still the first directory
  closeData();
  ASSERT_EQ(frame(), QEV_OK);
  EXPECT_EQ(firstSortCode(), 206915);
  EXPECT_STREQ(qev::bacsDir, second.path().c_str());
  EXPECT_STREQ(qev::dataRootDir, second.path().c_str());
}

TEST_F(EngineTest, SetDataPathCutsLongPaths) {
  std::string path(400, 'p');
  SetDataPath(path.c_str());
  EXPECT_EQ(std::strlen(VQDir), 254u);
  // A null path is ignored: the cut path of 254 characters from above remains.
  SetDataPath(nullptr);
  EXPECT_EQ(std::strlen(VQDir), 254u);
}

TEST_F(EngineTest, SameNameReturnsTheSameSlotWithoutOpening) {
  TempDir dir;
  putDataset(dir);
  ASSERT_EQ(qev::vqLoadDataset("", dir.path().c_str(), 1), 0);
  const uint32_t id = qev::dataset[0].uniqueId;
  qevDataFile *handle = qev::dataset[0].bacsHandle;
  // Nothing can be opened at this path, so getting slot 0 back shows that the name alone was
  // looked up. The unchanged id and handle confirm it.
  EXPECT_EQ(qev::vqLoadDataset("", "/nowhere/", 1), 0);
  EXPECT_EQ(qev::dataset[0].uniqueId, id);
  EXPECT_EQ(qev::dataset[0].bacsHandle, handle);
  EXPECT_EQ(qev::datasets, 1);
}

TEST_F(EngineTest, NamesCompareIgnoringCase) {
  TempDir dir;
  putDataset(dir);
  ASSERT_EQ(qev::vqLoadDataset("Extra", dir.path().c_str(), 0), 0);
  EXPECT_EQ(qev::vqLoadDataset("EXTRA", "/nowhere/", 0), 0);
  EXPECT_EQ(qev::vqLoadDataset("other", dir.path().c_str(), 0), 1);
  // The sets were loaded with a last argument of 0, and the default is still slot 0.
  EXPECT_EQ(qev::defaultSet, 0);
}

TEST_F(EngineTest, CloseDataThenReopenGivesANewIdentityAndTheStateFollows) {
  TempDir dir;
  putDataset(dir);
  SetDataPath(dir.path().c_str());
  ASSERT_EQ(frame(), QEV_OK);
  // The reopened set lands in slot 0 again, so the slot number cannot tell old from new; the id
  // can.
  const uint32_t first = qev::dataset[0].uniqueId;
  EXPECT_EQ(qev::UNIXtls.datasetId, first);
  closeData();
  EXPECT_EQ(qev::datasets, 0);
  EXPECT_EQ(qev::dataLoaded, 0);
  EXPECT_EQ(qev::dataset[0].bacsHandle, nullptr);
  // Even a continuing request loads the data anew after a close, and the state takes over the new
  // id.
  ASSERT_EQ(frame(qev::Request::Continuing), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 0);
  EXPECT_NE(qev::dataset[0].uniqueId, first);
  EXPECT_EQ(qev::UNIXtls.datasetId, qev::dataset[0].uniqueId);
}

// An id is the tick count, 1 here, plus a counter that runs to 1000 and restarts at 0. Load 1000
// thus gets 1001, load 1001 gets 1 and load 1002 gets 2, the id of the first load again.
TEST_F(EngineTest, IdCounterWrapsAfterAThousand) {
  TempDir dir;
  putDataset(dir);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 1003; ++i) {
    ASSERT_EQ(qev::vqLoadDataset("", dir.path().c_str(), 1), 0);
    ids.push_back(qev::dataset[0].uniqueId);
    // Without the close, the next call would find the name already open and return the same id.
    qev::closeDataInternal();
  }
  EXPECT_EQ(ids[0], 2u);     // GetTickCount() + 1
  EXPECT_EQ(ids[998], 1000u);
  EXPECT_EQ(ids[999], 1001u);  // idCounter 1000
  EXPECT_EQ(ids[1000], 1u);    // wrapped to 0
  EXPECT_EQ(ids[1001], 2u);
}

TEST_F(EngineTest, FullRegistryReplacesASetOtherThanTheDefault) {
  TempDir dir;
  putDataset(dir);
  // Fills slots 0 to 9 in order, with slot 0 as the default.
  for (int i = 0; i < 10; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "s%d", i);
    ASSERT_EQ(qev::vqLoadDataset(name, dir.path().c_str(), i == 0), i);
  }
  qevDataFile *replacedBefore = qev::dataset[1].bacsHandle;
  ASSERT_NE(replacedBefore, nullptr);
  EXPECT_EQ(qev::vqLoadDataset("s10", dir.path().c_str(), 0), 1);  // default is 0: slot 1 goes
  EXPECT_EQ(qev::datasets, 10);
  EXPECT_STREQ(qev::dataset[1].datasetName, "s10");
  // The slot given up is 0, unless that is the default, in which case it is 1. Moving the default
  // to 3 therefore exposes slot 0.
  qev::defaultSet = 3;
  EXPECT_EQ(qev::vqLoadDataset("s11", dir.path().c_str(), 0), 0);  // default elsewhere: slot 0 goes
  // A failed open on overflow has closed the set it was to replace; the
  // count stays at 10.
  EXPECT_EQ(qev::vqLoadDataset("s12", "/nowhere/", 0), -1);
  EXPECT_EQ(qev::datasets, 10);
  EXPECT_EQ(qev::dataset[0].bacsHandle, nullptr);
  // The closed slot's old name no longer answers, and the slot is reused.
  EXPECT_EQ(qev::vqLoadDataset("s11", dir.path().c_str(), 0), 0);
  // The id matches the current counter, so the set was opened afresh and not answered from the old
  // name.
  EXPECT_EQ(qev::dataset[0].uniqueId, static_cast<uint32_t>(qev::GetTickCount() + qev::idCounter));
}

TEST_F(EngineTest, FailedOpenGivesTheNewSlotBack) {
  TempDir dir;
  putDataset(dir);
  ASSERT_EQ(qev::vqLoadDataset("", dir.path().c_str(), 1), 0);
  EXPECT_EQ(qev::vqLoadDataset("missing", "/nowhere/", 0), -1);
  // Unlike a failure on a full registry, the count goes back, and the next load gets slot 1.
  EXPECT_EQ(qev::datasets, 1);
  EXPECT_EQ(qev::vqLoadDataset("second", dir.path().c_str(), 0), 1);
}

TEST_F(EngineTest, NewRequestReturnsToTheDefaultSet) {
  TempDir dir;
  putDataset(dir);
  SetDataPath(dir.path().c_str());
  ASSERT_EQ(frame(), QEV_OK);
  ASSERT_EQ(qev::vqLoadDataset("other", dir.path().c_str(), 0), 1);
  // Slot and id are changed together so that the state describes the second set consistently.
  qev::UNIXtls.curDataset = 1;
  qev::UNIXtls.datasetId = qev::dataset[1].uniqueId;
  ASSERT_EQ(frame(qev::Request::Continuing), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 1);
  // Must be on before the frame, as a new request outside a transaction would return to the
  // default set.
  transaction = 1;
  ASSERT_EQ(frame(qev::Request::New), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 1);  // a transaction keeps its data set
  transaction = 0;
  ASSERT_EQ(frame(qev::Request::New), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 0);
  EXPECT_EQ(qev::UNIXtls.datasetId, qev::dataset[0].uniqueId);
}

TEST_F(EngineTest, TransactionKeepsTheFolderOfTheLastLoad) {
  TempDir first, second;
  putDataset(first, 401276);
  putDataset(second, 206915);
  SetDataPath(first.path().c_str());
  ASSERT_EQ(frame(), QEV_OK);
  closeData();
  SetDataPath(second.path().c_str());
  // Both the path change and the close precede this, so the load really happens again, but from
  // the folder remembered in bacsDir.
  transaction = 1;
  ASSERT_EQ(frame(), QEV_OK);
  EXPECT_EQ(firstSortCode(), 401276);  // bacsDir was not taken from VQDir again
}

TEST_F(EngineTest, OutOfRangeSlotInTheStateFallsBackToTheDefault) {
  TempDir dir;
  putDataset(dir);
  SetDataPath(dir.path().c_str());
  ASSERT_EQ(frame(), QEV_OK);
  // Far beyond the ten slots; the frame must replace it before it is used as an index.
  qev::UNIXtls.curDataset = 42;
  ASSERT_EQ(frame(qev::Request::Continuing), QEV_OK);
  EXPECT_EQ(qev::UNIXtls.curDataset, 0);
}

}  // namespace
