// One folder, however it is named, read by sessions and the process-wide
// state at once: one mapping of its files, every reader moving to an
// install at its next start and never in the middle of a search, and
// sessions pinned to the data set of a moment.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "update_fixture.h"

namespace {

using namespace sesstest;

class SharedFolder : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    qevtest::writeImage(image({}), dir_);
  }
  void offer(const Changes &c, int32_t release) {
    qevtest::writeBytes(dir_.file("update.tmp"), updatePackage(c, release));
  }
  static const std::vector<std::string> &answers(const Changes &c) {
    static std::map<int, std::vector<std::string>> cache;
    auto it = cache.find(c.key());
    if (it != cache.end()) return it->second;
    qevtest::TempDir d;
    qevtest::writeImage(image(c), d);
    Session s(d.path());
    EXPECT_NE(s.get(), nullptr);
    return cache[c.key()] = s.get() ? transcripts(s.caller(), units()) : std::vector<std::string>();
  }
  static size_t unitNamed(const std::string &name) {
    const std::vector<Unit> work = units();
    for (size_t i = 0; i < work.size(); ++i)
      if (work[i].name == name) return i;
    ADD_FAILURE() << "no unit " << name;
    return 0;
  }
  qevtest::TempDir dir_, links_;
};

const Changes kRenamed{true, false, false};
const SearchRequest kWalk{"N=HIGH*", 0, nullptr};

// "dir/", "dir//", "dir/./", "dir" and a link to it are one folder: one
// snapshot for all, and an install through any name moves every reader.
TEST_F(SharedFolder, IsOneFolderHoweverItIsNamed) {
  const std::string link = links_.file("data");
  ASSERT_EQ(::symlink(dir_.path().c_str(), link.c_str()), 0);
  const std::string bare = dir_.path().substr(0, dir_.path().size() - 1);
  const std::vector<std::string> names = {dir_.path(), dir_.path() + "/", dir_.path() + "./", bare, link + "/"};
  std::vector<std::unique_ptr<Session>> sessions;
  for (const std::string &n : names) {
    sessions.push_back(std::make_unique<Session>(n));
    ASSERT_NE(sessions.back()->get(), nullptr) << n;
  }
  SetDataPath((dir_.path() + "./").c_str());
  DefaultCaller d;
  const size_t u = unitNamed("branch name pattern");
  EXPECT_EQ(walk(d, kWalk, Detail::Everything), answers({})[u]);
  EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_ + 1) << "the files are mapped once";
  EXPECT_EQ(qev::foldersInUse(), foldersAtStart_ + 1);

  offer(kRenamed, 5);
  ASSERT_EQ(qev_apply_update((link + "/").c_str()), QEV_UPDATE_INSTALLED);
  for (size_t i = 0; i < sessions.size(); ++i)
    EXPECT_EQ(walk(sessions[i]->caller(), kWalk, Detail::Everything), answers(kRenamed)[u]) << names[i];
  EXPECT_EQ(walk(d, kWalk, Detail::Everything), answers(kRenamed)[u]) << "the process-wide state too";
  EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_ + 1);
  sessions.clear();
  expectNothingHeld();
}

// A search of the specified functions in progress when an install lands
// (by ApplyUpdate, or through a session's install) finishes on the data set
// it began on; the next search answers from the new one.
TEST_F(SharedFolder, ProcessWideSearchFinishesOnItsDataSetAcrossAnInstall) {
  const size_t u = unitNamed("branch name pattern");
  for (bool throughSession : {false, true}) {
    qevtest::writeImage(image({}), dir_);
    SetDataPath(dir_.path().c_str());
    DefaultCaller d;
    SearchWalk w(kWalk);
    ASSERT_TRUE(w.step(d));
    ASSERT_TRUE(w.step(d));
    offer(kRenamed, 5);
    if (throughSession)
      ASSERT_EQ(qev_apply_update(dir_.path().c_str()), QEV_UPDATE_INSTALLED);
    else
      ASSERT_EQ(ApplyUpdate(0), QEV_UPDATE_INSTALLED);
    while (w.step(d)) {
    }
    EXPECT_EQ(w.transcript(), answers({})[u]) << (throughSession ? "session install" : "ApplyUpdate");
    EXPECT_EQ(walk(d, kWalk, Detail::Everything), answers(kRenamed)[u]);
    closeData();
  }
}

// Pinned to a moment, a session answers from the data set that was the
// newest then, or learns that it cannot.
TEST_F(SharedFolder, PinnedSessionsAnswerFromTheDataSetOfTheirMoment) {
  const size_t u = unitNamed("branch name pattern");
  Session held(dir_.path());
  ASSERT_NE(held.get(), nullptr);
  ASSERT_EQ(walk(held.caller(), kWalk, Detail::Everything), answers({})[u]);
  const int64_t before = qev::wallClockMicros();
  ::usleep(2000);
  offer(kRenamed, 5);
  ASSERT_EQ(qev_apply_update(dir_.path().c_str()), QEV_UPDATE_INSTALLED);

  EXPECT_EQ(qev_pin(held.get(), before), QEV_OK) << "it holds the data set of that moment";
  EXPECT_EQ(walk(held.caller(), kWalk, Detail::Everything), answers({})[u]) << "and stays on it";
  EXPECT_EQ(walk(held.caller(), kWalk, Detail::Everything), answers({})[u]);

  Session fresh(dir_.path());
  ASSERT_NE(fresh.get(), nullptr);
  EXPECT_EQ(qev_pin(fresh.get(), before), QEV_ERR_DATA_CHANGED) << "that data set is gone";
  EXPECT_EQ(walk(fresh.caller(), kWalk, Detail::Everything), answers(kRenamed)[u]);

  const int64_t after = qev::wallClockMicros();
  EXPECT_EQ(qev_pin(held.get(), after), QEV_OK);
  EXPECT_EQ(walk(held.caller(), kWalk, Detail::Everything), answers(kRenamed)[u]);
  EXPECT_EQ(qev_pin(fresh.get(), after), QEV_OK);

  // Unpinned, a session moves at its next start again.
  qev_unpin(held.get());
  offer({}, 6);
  ASSERT_EQ(qev_apply_update(dir_.path().c_str()), QEV_UPDATE_INSTALLED);
  EXPECT_EQ(walk(held.caller(), kWalk, Detail::Everything), answers({})[u]);
  EXPECT_EQ(walk(fresh.caller(), kWalk, Detail::Everything), answers(kRenamed)[u]) << "still pinned";
  EXPECT_EQ(qev_pin(nullptr, after), QEV_ERR_OPENING_FILES);
}

// The mappings of this process whose file is `path`.
int mappingsOf(const std::string &path) {
  std::FILE *maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return -1;
  int n = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    std::string l(line);
    while (!l.empty() && l.back() == '\n') l.pop_back();
    n += l.size() >= path.size() && l.compare(l.size() - path.size(), path.size(), path) == 0;
  }
  std::fclose(maps);
  return n;
}

// The process-wide functions and sessions on one folder, by two names: each
// of its files is mapped once.
TEST_F(SharedFolder, EachFileIsMappedOnceWhoeverReadsIt) {
  if (mappingsOf("/proc/self/maps") < 0) GTEST_SKIP() << "no /proc/self/maps here";
  Session a(dir_.path()), b(dir_.path() + "/");
  ASSERT_NE(a.get(), nullptr);
  ASSERT_NE(b.get(), nullptr);
  SetDataPath(dir_.path().c_str());
  DefaultCaller d;
  walk(d, kWalk, Detail::Everything);
  walk(a.caller(), kWalk, Detail::Everything);
  walk(b.caller(), kWalk, Detail::Everything);
  long release = 0, format = 0;
  EXPECT_EQ(QevDataInfo(&release, &format), QEV_OK);
  qev_data_set_info info;
  EXPECT_EQ(qev_data_info(a.get(), &info), QEV_OK);
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir_.path().c_str(), real), nullptr);
  for (const char *name : {"bacs.qev", "bacsi.qev"})
    EXPECT_EQ(mappingsOf(std::string(real) + "/" + name), 1) << name;
}

}  // namespace
