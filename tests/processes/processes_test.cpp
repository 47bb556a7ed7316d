// Several real processes on one data folder: installs beside readers that
// open, search and validate in a loop, readers killed at random while an
// install waits, and installs killed at random points.  The processes are
// the worker (worker.cpp), started with posix_spawn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "packer.h"
#include "support/test_support.h"

extern char **environ;

namespace {

using qevtest::TempDir;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool exists(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A started worker; its standard output goes to a file.
struct Worker {
  pid_t pid = -1;
  std::string out;
};

Worker start(const std::vector<std::string> &args, const std::string &out) {
  std::vector<char *> argv;
  const std::string worker = QEV_WORKER;
  argv.push_back(const_cast<char *>(worker.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Worker w;
  w.out = out;
  if (posix_spawn(&w.pid, worker.c_str(), &actions, nullptr, argv.data(), environ) != 0) w.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return w;
}

// The worker's exit status, waiting at most `seconds`; -1 when it did not
// end in time (it is then killed), -2 when it died of a signal.
int finish(Worker &w, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(w.pid, &status, WNOHANG);
    if (r == w.pid) break;
    if (Clock::now() > end) {
      ::kill(w.pid, SIGKILL);
      ::waitpid(w.pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

std::string output(const Worker &w) {
  const std::vector<uint8_t> b = readAll(w.out);
  return std::string(b.begin(), b.end());
}

// The three data sets of the worker, a folder and a package each, and the
// shared folder, starting with X at round 0.
class Processes : public ::testing::Test {
 protected:
  void SetUp() override {
    const char sets[] = "XYZ";
    for (int i = 0; i < 3; ++i) {
      qevbuild::DatasetSource s;
      for (int f = 0; f < 10 * (i + 1); ++f) s.branches.push_back(qevtest::sampleBranch(300001 + f));
      qevbuild::BranchRecord b = qevtest::sampleBranch(400100, std::string("SET ") + sets[i] + " BRANCH");
      b.extension.FPSSettlementBank = 1111 * (i + 1);
      s.branches.push_back(b);
      s.branches.push_back(qevtest::sampleBranch(400200 + i));
      const qevbuild::DatasetImage image = qevtest::build(s);
      const std::string folder = variants_.path() + sets[i] + "/";
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      qevtest::writeBytes(folder + "bacs.qev", image.bacs);
      qevtest::writeBytes(folder + "bacsi.qev", image.bacsi);
      std::vector<uint8_t> pkg;
      std::string error;
      ASSERT_TRUE(qevpack::buildPackage(i + 1, {{"bacs.qev", image.bacs, ""}, {"bacsi.qev", image.bacsi, ""}},
                                        qevpack::kDefaultChunkSize, &pkg, &error))
          << error;
      qevtest::writeBytes(variants_.path() + sets[i] + ".pkg", pkg);
    }
    resetFolder();
  }
  void resetFolder() {
    for (const char *name : {"bacs.qev", "bacsi.qev"})
      qevtest::writeBytes(data_.file(name), readAll(variants_.path() + "X/" + name));
    qevtest::writeBytes(progress(), std::vector<uint8_t>(4096, 0));
  }
  std::string progress() const { return scratch_.file("progress"); }
  std::string out(const std::string &name) const { return scratch_.file(name); }
  // The set whose files the folder holds, '?' for a mixture or anything else.
  char folderHolds() const {
    const std::vector<uint8_t> bacs = readAll(data_.file("bacs.qev")), bacsi = readAll(data_.file("bacsi.qev"));
    for (const char *c = "XYZ"; *c; ++c)
      if (bacs == readAll(variants_.path() + *c + "/bacs.qev") && bacsi == readAll(variants_.path() + *c + "/bacsi.qev"))
        return *c;
    return '?';
  }
  TempDir data_, variants_, scratch_;
};

// Readers of every kind (a kept session, a new session a look, the
// functions of qevbank.h, and new processes) beside each kind of install:
// every install that reports success has put its set in place, no look
// mixes two sets, and every look that begins after an install answers from
// it (or a later one).
TEST_F(Processes, InstallsBesideReadersOfEveryKind) {
  for (const char *how : {"session", "apply", "compile"}) {
    resetFolder();
    std::vector<Worker> readers;
    for (const char *kind : {"session", "fresh", "default"})
      readers.push_back(start({"reader", data_.path(), progress(), variants_.path(), "4", kind},
                              out(std::string("reader-") + kind)));
    Worker installer = start({"installer", data_.path(), progress(), variants_.path(), "1500", how}, out("installer"));
    // New processes, each opening the folder once, while it changes.
    int probes = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end; ++probes) {
      Worker p = start({"probe", data_.path(), variants_.path()}, out("probe"));
      ASSERT_EQ(finish(p, 30), 0);
      const std::string letter = output(p);
      ASSERT_TRUE(letter == "X\n" || letter == "Y\n" || letter == "Z\n") << how << ": probe " << probes << " saw "
                                                                         << letter;
    }
    EXPECT_EQ(finish(installer, 120), 0) << how << ": " << output(installer);
    for (Worker &r : readers) EXPECT_EQ(finish(r, 60), 0) << how << ": " << r.out << " " << output(r);
    EXPECT_NE(folderHolds(), '?') << how;
    EXPECT_FALSE(exists(data_.file("vqupdate.jnl"))) << how;
    std::printf("%s: %d probes; %s", how, probes, output(readers[0]).c_str());
  }
}

// Readers killed at any moment (an open waiting on the folder's lock, a
// search, a validation) leave no lock behind: the install goes on to its
// last round.
TEST_F(Processes, KilledReadersHoldNoLockThatBlocksAnInstall) {
  Worker installer = start({"installer", data_.path(), progress(), variants_.path(), "400", "session"}, out("installer"));
  std::mt19937 random(20270103);
  int killed = 0, status = 0;
  bool done = false;
  for (const auto end = Clock::now() + std::chrono::seconds(60); !done && Clock::now() < end;) {
    done = ::waitpid(installer.pid, &status, WNOHANG) == installer.pid;
    if (done) break;
    Worker r = start({"reader", data_.path(), progress(), variants_.path(), "10", killed % 2 ? "fresh" : "default"},
                     out("reader"));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ::kill(r.pid, SIGKILL);
    ::waitpid(r.pid, nullptr, 0);
    ++killed;
  }
  if (!done) {
    ::kill(installer.pid, SIGKILL);
    ::waitpid(installer.pid, nullptr, 0);
    FAIL() << "the install did not finish beside " << killed << " killed readers";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output(installer);
  EXPECT_GT(killed, 0);
  std::printf("%d readers killed during 400 rounds of installs\n", killed);
}

// An install killed at any point: the next open, in another process,
// finds the folder wholly one set, answers from that set, and leaves no
// journal, staged file or backup.
TEST_F(Processes, KilledInstallsAreFinishedOrUndoneByTheNextOpen) {
  std::mt19937 random(20270104);
  int rounds = 0, midway = 0;
  for (const auto end = Clock::now() + std::chrono::seconds(8); Clock::now() < end; ++rounds) {
    resetFolder();
    Worker churn = start({"churn", data_.path(), variants_.path()}, out("churn"));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ::kill(churn.pid, SIGKILL);
    ::waitpid(churn.pid, nullptr, 0);
    midway += exists(data_.file("vqupdate.jnl"));
    Worker p = start({"probe", data_.path(), variants_.path()}, out("probe"));
    ASSERT_EQ(finish(p, 30), 0);
    const std::string letter = output(p);
    const char holds = folderHolds();
    ASSERT_TRUE(holds == 'X' || holds == 'Y') << "round " << rounds << ": the folder is a mixture";
    ASSERT_EQ(letter, std::string(1, holds) + "\n") << "round " << rounds;
    ASSERT_FALSE(exists(data_.file("vqupdate.jnl"))) << "round " << rounds;
    for (const char *name : {"bacs.qev.upd", "bacsi.qev.upd", "vqrelease.qev.upd", "bacs.qev.bak", "bacsi.qev.bak"})
      ASSERT_FALSE(exists(data_.file(name))) << "round " << rounds << ": " << name;
  }
  std::printf("%d installs killed, %d of them with their journal in place\n", rounds, midway);
}

}  // namespace
