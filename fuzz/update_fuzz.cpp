// Installing an arbitrary update package into a data directory that holds a
// small data set and a release record.  The install is all or nothing:
// afterwards the folder (leaving "update.tmp" aside) holds either exactly the
// old files, or the old files overwritten and extended by every file of the
// package and the package's release record, and the result says which (1 for
// the new files, anything else for the old).  A package is installed only
// when it is well formed by the reader below, which decodes it independently
// of the engine.  No staged file or journal may be left behind either way,
// and installing the same package again gives the same folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "branch_directory.h"
#include "fuzz_support.h"
#include "qevbank.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Folder = std::map<std::string, Bytes>;

constexpr int32_t kOldRelease = 5;
constexpr size_t kStartBytes = 4 + 268;  // release number and header
constexpr int32_t kMaxName = 254;
constexpr int32_t kMaxChunk = 1024 * 1024;

Bytes le32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

void fail(const char *why) {
  std::fprintf(stderr, "update: %s\n", why);
  std::abort();
}

// ---- The package as a well-formed reader sees it ---------------------------

// Names the engine keeps for itself or uses for its own files beside a
// target, and names that are no plain file name.
bool installableName(const std::string &name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMaxName) || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  // The engine's own files and the suffixes of its staged files and
  // backups, in any case of letters (shared storage ignores it).
  std::string lower = name;
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char *own : {"update.tmp", "vqrelease.qev", "vqupdate.jnl", "vqupdate.jnl.new", "vqrelease.qev.new"})
    if (lower == own) return false;
  for (const char *suffix : {".upd", ".bak"}) {
    const size_t n = std::strlen(suffix);
    if (lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0) return false;
  }
  return true;
}

struct Decoded {
  bool wellFormed = false;
  int32_t release = 0;
  std::vector<std::pair<std::string, Bytes>> files;  // in package order
  bool endsCleanly = false;  // ends at an end of file or an end marker with nothing after it
  const char *damage = "";   // why it is not well formed
};

class Reader {
 public:
  Reader(const uint8_t *p, size_t n) : p_(p), n_(n) {}
  bool atEnd() const { return at_ == n_; }
  size_t left() const { return n_ - at_; }
  bool bytes(size_t n, Bytes *out) {
    if (n > left()) return false;
    if (out) out->assign(p_ + at_, p_ + at_ + n);
    at_ += n;
    return true;
  }
  bool i32(int32_t *v) {
    Bytes b;
    if (!bytes(4, &b)) return false;
    *v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }

 private:
  const uint8_t *p_;
  size_t n_;
  size_t at_ = 0;
};

// The chunks of one entry joined, or the damage: a chunk inflates to exactly
// its bufferSize, at most 1 MiB.
const char *readChunks(Reader &in, Bytes *file) {
  for (;;) {
    int32_t compressSize = 0, bufferSize = 0;
    if (!in.i32(&compressSize)) return "the package ends inside an entry's chunks";
    if (compressSize == 0) return nullptr;
    if (compressSize < 0) return "a negative compressSize";
    if (!in.i32(&bufferSize)) return "the package ends inside a chunk header";
    if (bufferSize < 0 || bufferSize > kMaxChunk) return "a bufferSize outside 0 to 1 MiB";
    Bytes packed;
    if (!in.bytes(static_cast<size_t>(compressSize), &packed)) return "the package ends inside a chunk";
    // One byte of room more than claimed, so that a stream that holds more
    // is seen (and so that uncompress never gets a room of 0, which it
    // fills into a byte of its own without saying so).
    Bytes plain(static_cast<size_t>(bufferSize) + 1);
    uLongf got = static_cast<uLongf>(plain.size());
    if (uncompress(plain.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        got != static_cast<uLongf>(bufferSize))
      return "a chunk that does not inflate to its bufferSize";
    file->insert(file->end(), plain.begin(), plain.begin() + bufferSize);
  }
}

Decoded decode(const uint8_t *data, size_t size) {
  Decoded d;
  Reader in(data, size);
  auto damaged = [&d](const char *why) {
    d.damage = why;
    return d;
  };
  if (!in.i32(&d.release) || !in.bytes(kStartBytes - 4, nullptr)) return damaged("shorter than its header");
  // The packer's packages (its promise in the reserved bytes, or a
  // signature, which only the packer writes) end with an end marker.
  const bool promised = std::memcmp(data + 96, "QEVEND1", 8) == 0 || std::memcmp(data + 16, "QEVSIG1", 8) == 0;
  std::set<std::string> names;
  for (;;) {
    // Only here, where an entry would begin, may the package simply stop,
    // unless it promised its end marker.
    if (in.atEnd()) {
      if (promised) return damaged("a package that promised its end marker stops without it");
      d.endsCleanly = true;
      break;
    }
    int32_t locationLen = 0, nameLen = 0;
    if (!in.i32(&locationLen)) return damaged("the package ends inside a location length");
    if (locationLen == 0) {
      d.endsCleanly = in.atEnd();
      break;
    }
    if (locationLen < 0 || locationLen > kMaxName) return damaged("a location length outside 1 to 254");
    if (!in.bytes(static_cast<size_t>(locationLen), nullptr)) return damaged("the package ends inside a location");
    if (!in.i32(&nameLen)) return damaged("the package ends before a name length");
    if (nameLen == 0) break;  // also an end marker
    Bytes name;
    if (nameLen < 0 || nameLen > kMaxName) return damaged("a name length outside 1 to 254");
    if (!in.bytes(static_cast<size_t>(nameLen), &name)) return damaged("the package ends inside a name");
    const std::string text(name.begin(), name.end());
    if (!installableName(text)) return damaged("a name that is no plain file name, or one the engine keeps");
    if (!names.insert(text).second) return damaged("a name twice");
    if (!in.bytes(16, nullptr)) return damaged("the package ends inside sysT");
    Bytes file;
    if (const char *why = readChunks(in, &file)) return damaged(why);
    d.files.emplace_back(text, file);
  }
  // The data set is two files: a package carries both or neither (names
  // compared as shared storage compares them, ignoring case).
  size_t bacs = 0, bacsi = 0;
  for (std::string n : names) {
    for (char &c : n)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bacs += n == "bacs.qev";
    bacsi += n == "bacsi.qev";
  }
  if ((bacs > 0) != (bacsi > 0)) return damaged("one file of the data set without the other");
  d.wellFormed = true;
  return d;
}

// A package every install must take: well formed, ending cleanly, a few
// files with plain names, none of them the data set (whose contents an
// install may check).
bool plainlyInstallable(const Decoded &d) {
  if (!d.wellFormed || !d.endsCleanly || d.files.size() > 8) return false;
  // Shared storage ignores the case of letters, and so do the engine's
  // name checks: names are compared in lower case.
  std::set<std::string> seen;
  for (const auto &f : d.files) {
    std::string n = f.first;
    for (char &c : n)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!seen.insert(n).second) return false;
    if (n == "bacs.qev" || n == "bacsi.qev" || n == "vqrelease.qev" || n.size() > 40) return false;
    const size_t dot = n.find('.');
    for (size_t i = 0; i < n.size(); ++i) {
      const char c = n[i];
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
      if (!plain && !(i == dot && i > 0 && i + 1 < n.size())) return false;
    }
    const std::string ext = dot == std::string::npos ? "" : n.substr(dot);
    if (!ext.empty() && ext != ".qev" && ext != ".txt" && ext != ".dat") return false;
  }
  return true;
}

// ---- The data folder ---------------------------------------------------------

const Folder &oldFolder() {
  static const Folder folder = [] {
    std::vector<qevbuild::BranchRecord> branches(2);
    branches[0].sortCode = 400001;
    branches[0].branchName = "HIGH STREET";
    branches[0].ownerBankCode = 4012;
    branches[0].ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
    branches[0].town = "LEEDS";
    branches[0].postcode = "LS1 6HD";
    branches[0].bacsStatus = "M";
    branches[1] = branches[0];
    branches[1].sortCode = 400002;
    branches[1].branchName = "MARKET PLACE";
    qevbuild::DatasetImage image;
    std::string error;
    if (!qevbuild::buildBranchDataset(branches, &image, &error)) {
      std::fprintf(stderr, "update: the old data set: %s\n", error.c_str());
      std::abort();
    }
    return Folder{{"bacs.qev", image.bacs}, {"bacsi.qev", image.bacsi}, {"vqrelease.qev", le32(kOldRelease)}};
  }();
  return folder;
}

// The scratch folder, on a memory file system when there is one: the
// install syncs every file it writes.
const std::string &dataDir() {
  static const std::string dir = [] {
    const char *tmp = std::getenv("TMPDIR");
    struct stat st;
    if ((!tmp || !*tmp) && ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
      setenv("TMPDIR", "/dev/shm", 1);
    return qevfuzz::scratchDir();
  }();
  return dir;
}

Bytes readAll(const std::string &path) {
  Bytes out;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
  }
  return out;
}

// Every entry of the folder but the package and the folder's shared lock
// file; a folder inside reads as empty bytes under its name with a trailing
// separator, so that it never matches.
Folder listFolder() {
  Folder out;
  if (DIR *d = opendir(dataDir().c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "update.tmp" || name == "vqlock.qev") continue;
      struct stat st;
      const std::string path = dataDir() + name;
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        out[name] = readAll(path);
      else
        out[name + "/"] = {};
    }
    closedir(d);
  }
  return out;
}

void describe(const char *what, const Folder &folder) {
  std::fprintf(stderr, "  %s:", what);
  for (const auto &f : folder) std::fprintf(stderr, " %s (%zu bytes)", f.first.c_str(), f.second.size());
  std::fprintf(stderr, "\n");
}

void expectFolder(const Folder &expected, const char *why) {
  const Folder found = listFolder();
  if (found == expected) return;
  describe("expected", expected);
  describe("found", found);
  fail(why);
}

// Checks one install of the package in the folder; returns its result.
long installOnce(const Decoded &d, const Folder &before, const Folder &installed) {
  const long r = nativeApplyUpdate();
  if (r == 1) {
    if (!d.wellFormed) {
      std::fprintf(stderr, "update: the reader finds: %s\n", d.damage);
      fail("a package the reader finds damaged was installed (result 1)");
    }
    expectFolder(installed, "result 1, but the folder is not the old files with every file of the package");
  } else {
    if (r >= 0) fail("a result that is neither 1 nor a negative refusal");
    if (plainlyInstallable(d)) fail("a well-formed package of plain files was refused");
    expectFolder(before, "the package was refused, but the folder is not the old files");
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &dir = dataDir();
  qevfuzz::resetEngine();
  qevfuzz::clearScratch();
  for (const auto &f : oldFolder()) qevfuzz::writeFile(dir + f.first, f.second);
  qevfuzz::writeFile(dir + "update.tmp", Bytes(data, data + size));
  SetDataPath(dir.c_str());

  const Decoded d = decode(data, size);
  Folder installed = oldFolder();
  for (const auto &f : d.files) installed[f.first] = f.second;
  installed["vqrelease.qev"] = le32(d.release);

  const long first = installOnce(d, oldFolder(), installed);
  NeedDataUpdate(6, 0);
  NeedDataUpdate(5, 1);
  // The next operation opens whatever is installed now.
  JumpToRecord(2);
  ValidateCard(2, "4111111111111111", "");
  // The same package again (it is left in place): the same outcome.
  const long second = installOnce(d, first == 1 ? installed : oldFolder(), installed);
  if ((first == 1) != (second == 1)) fail("installing the same package twice gave different outcomes");
  closeData();
  return 0;
}
