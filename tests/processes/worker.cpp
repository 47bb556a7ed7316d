// A process of the multi-process tests (processes_test.cpp starts it): it
// reads a shared data folder, or installs into it, while other processes do
// the same.
//
// The folder holds one of three data sets X, Y and Z, each a pair in a
// folder of its own under VARIANTS (VARIANTS/X/ ...) and as a package
// (VARIANTS/X.pkg).  One branch tells them apart twice: its branch name
// lies in "bacs.qev" and its Faster Payments settlement bank in the
// extension area of "bacsi.qev", and the sets place it at different record
// numbers, so a reader that mapped the files of two sets sees a pair that
// belongs to no set.
//
// The installer counts the installs it finished in the file PROGRESS
// (mapped shared: a u32, the round; round r holds set "XYZ"[r % 3], round 0
// being the set the folder starts with).  A reader reads the round before
// and after each look: a look that began after round r was installed must
// answer from round r's set or a later one.
//
//   reader DIR PROGRESS VARIANTS SECONDS session|fresh|default
//       looks in a loop: one session kept, a new session each time, or the
//       functions of qevbank.h; prints "looks N" and exits 1 on a wrong look
//   probe DIR VARIANTS       one look in a new session; prints the set's letter
//   installer DIR PROGRESS VARIANTS ROUNDS apply|session|compile
//       installs rounds 1..ROUNDS by ApplyUpdate, qev_apply_update or the
//       compiler's whole-file install; after each checks that the folder
//       holds exactly that set; exits 1 otherwise
//   churn DIR VARIANTS       installs Y and X in turn until it is killed
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dataset_writer.h"
#include "qevbank_session.h"
#include "state/session.h"

namespace {

const char kSets[] = "XYZ";

std::vector<uint8_t> readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool writeAll(const std::string &path, const std::vector<uint8_t> &bytes) {
  const std::string temp = path + ".part";
  std::FILE *f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// The round counter, shared by every process of a test.
const uint32_t *mapProgress(const char *path, bool writable) {
  const int fd = ::open(path, writable ? O_RDWR : O_RDONLY);
  if (fd < 0) return nullptr;
  void *m = ::mmap(nullptr, 4096, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  return m == MAP_FAILED ? nullptr : static_cast<const uint32_t *>(m);
}
uint32_t round(const uint32_t *progress) { return __atomic_load_n(progress, __ATOMIC_ACQUIRE); }

// What one look sees: the branch's name and its settlement bank.
using Look = std::string;
Look lookWith(long (*first)(void *, SearchRec *, long *), long (*bank)(void *, BankRec *),
              long (*fps)(void *, FPSRec *), void *who) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.lookup, "400100");
  long flags = 0;
  if (first(who, &q, &flags) != QEV_OK) return "no answer";
  BankRec b;
  FPSRec f;
  bank(who, &b);  // 0 always
  fps(who, &f);   // 1 always
  return std::string(b.BranchName, sizeof b.BranchName) + "|" + std::string(f.SettlementBank, sizeof f.SettlementBank);
}
Look lookInSession(qev_session *s) {
  return lookWith([](void *w, SearchRec *q, long *fl) { return qev_search_first(static_cast<qev_session *>(w), q, fl); },
                  [](void *w, BankRec *b) { return qev_bank_record(static_cast<qev_session *>(w), b); },
                  [](void *w, FPSRec *f) { return qev_fps_record(static_cast<qev_session *>(w), f); }, s);
}
Look lookProcessWide() {
  return lookWith([](void *, SearchRec *q, long *fl) { return BankGetFirst(q, fl); },
                  [](void *, BankRec *b) { return GetBankRecord(b); }, [](void *, FPSRec *f) { return GetFPSRecord(f); },
                  nullptr);
}

// The look of each set, from its own folder.
std::map<Look, char> setLooks(const std::string &variants) {
  std::map<Look, char> looks;
  std::string seen;
  for (const char *c = kSets; *c; ++c) {
    long rc = 0;
    qev_session *s = qev_open((variants + "/" + *c + "/").c_str(), &rc);
    if (!s) {
      std::fprintf(stderr, "worker: cannot open set %c (%ld)\n", *c, rc);
      std::exit(2);
    }
    const Look l = lookInSession(s);
    looks[l] = *c;
    seen += std::string(" ") + *c + ": " + l;
    qev_close(s);
  }
  if (looks.size() != 3) {
    std::fprintf(stderr, "worker: the sets do not look apart:%s\n", seen.c_str());
    std::exit(2);
  }
  return looks;
}

char letterOf(const std::map<Look, char> &looks, const Look &l) {
  const auto it = looks.find(l);
  return it == looks.end() ? '?' : it->second;
}

int reader(const std::string &dir, const char *progressPath, const std::string &variants, double seconds,
           const std::string &how) {
  const std::map<Look, char> looks = setLooks(variants);
  const uint32_t *progress = mapProgress(progressPath, false);
  if (!progress) return 2;
  qev_session *kept = nullptr;
  if (how == "default") SetDataPath(dir.c_str());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long count = 0, checked = 0;
  while (std::chrono::steady_clock::now() < end) {
    const uint32_t before = round(progress);
    Look l;
    if (how == "default") {
      l = lookProcessWide();
    } else if (how == "fresh") {
      long rc = 0;
      qev_session *s = qev_open(dir.c_str(), &rc);
      l = s ? lookInSession(s) : "no session";
      qev_close(s);
    } else {
      long rc = 0;
      if (!kept) kept = qev_open(dir.c_str(), &rc);
      l = kept ? lookInSession(kept) : "no session";
    }
    const uint32_t after = round(progress);
    ++count;
    const char got = letterOf(looks, l);
    if (got == '?') {
      std::fprintf(stderr, "reader %s: look %ld (rounds %u to %u) belongs to no set: %s\n", how.c_str(), count, before,
                   after, l.c_str());
      qev_close(kept);
      return 1;
    }
    // Round `before` was installed before the look began: its set, or the
    // next round's if that landed meanwhile, and nothing older.
    if (after == before) {
      ++checked;
      const char now = kSets[before % 3], next = kSets[(before + 1) % 3];
      if (got != now && got != next) {
        std::fprintf(stderr, "reader %s: look %ld after round %u answered set %c, not %c (or %c)", how.c_str(), count,
                     before, got, now, next);
        if (kept)
          std::fprintf(stderr, "; the session's stamp %u, the folder's %u", kept->stamp.generation,
                       qev::folderStampNow(kept->folder).generation);
        std::fprintf(stderr, "\n");
        qev_close(kept);
        return 1;
      }
    }
  }
  qev_close(kept);
  std::printf("looks %ld checked %ld\n", count, checked);
  return 0;
}

int probe(const std::string &dir, const std::string &variants) {
  const std::map<Look, char> looks = setLooks(variants);
  long rc = 0;
  qev_session *s = qev_open(dir.c_str(), &rc);
  const Look l = s ? lookInSession(s) : "no session";
  qev_close(s);
  std::printf("%c\n", s ? letterOf(looks, l) : '-');
  return 0;
}

// Installs set c by the way `how` says; the result code.
long install(const std::string &dir, const std::string &variants, char c, const std::string &how) {
  const std::string set = variants + "/" + c + "/";
  if (how == "compile") {
    qevbuild::DatasetImage image;
    image.bacs = readAll(set + "bacs.qev");
    image.bacsi = readAll(set + "bacsi.qev");
    std::string error;
    return qevbuild::writeDataset(image, dir, &error) ? QEV_UPDATE_INSTALLED : QEV_UPDATE_DAMAGED;
  }
  if (!writeAll(dir + "update.tmp", readAll(variants + "/" + c + ".pkg"))) return -100;
  return how == "apply" ? ApplyUpdate(0) : qev_apply_update(dir.c_str());
}

int installer(const std::string &dir, const char *progressPath, const std::string &variants, int rounds,
              const std::string &how) {
  uint32_t *progress = const_cast<uint32_t *>(mapProgress(progressPath, true));
  if (!progress) return 2;
  SetDataPath(dir.c_str());
  for (int r = 1; r <= rounds; ++r) {
    const char c = kSets[r % 3];
    const long rc = install(dir, variants, c, how);
    if (rc != QEV_UPDATE_INSTALLED) {
      std::fprintf(stderr, "installer %s: round %d gave %ld\n", how.c_str(), r, rc);
      return 1;
    }
    const std::string set = variants + "/" + c + "/";
    for (const char *name : {"bacs.qev", "bacsi.qev"})
      if (readAll(dir + name) != readAll(set + name)) {
        std::fprintf(stderr, "installer %s: round %d reported the install of %c, but %s is not its file\n",
                     how.c_str(), r, c, name);
        return 1;
      }
    __atomic_store_n(progress, static_cast<uint32_t>(r), __ATOMIC_RELEASE);
  }
  std::printf("rounds %d\n", rounds);
  return 0;
}

int churn(const std::string &dir, const std::string &variants) {
  SetDataPath(dir.c_str());
  for (int r = 0;; ++r) install(dir, variants, r % 2 ? 'X' : 'Y', r % 3 ? "session" : "apply");
}

}  // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "reader" && argc == 7) return reader(argv[2], argv[3], argv[4], std::atof(argv[5]), argv[6]);
  if (mode == "probe" && argc == 4) return probe(argv[2], argv[3]);
  if (mode == "installer" && argc == 7) return installer(argv[2], argv[3], argv[4], std::atoi(argv[5]), argv[6]);
  if (mode == "churn" && argc == 4) return churn(argv[2], argv[3]);
  std::fprintf(stderr, "usage: see the head of tests/processes/worker.cpp\n");
  return 2;
}
