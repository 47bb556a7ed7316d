// Installing an arbitrary update package into a data directory that holds a
// data set.  Whatever the package holds, the install must end; when it
// reports the package damaged, the previous data set must be there byte for
// byte and nothing staged, kept aside or journalled may be left behind.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "qevbank.h"

namespace {

const std::vector<uint8_t> kOldBacs = {'o', 'l', 'd', ' ', 'b', 'a', 'c', 's'};
const std::vector<uint8_t> kOldBacsi = {'o', 'l', 'd', ' ', 'b', 'a', 'c', 's', 'i'};
const std::vector<uint8_t> kOldRelease = {5, 0, 0, 0};

std::vector<uint8_t> readAll(const std::string &path) {
  std::vector<uint8_t> out;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

bool endsWith(const char *name, const char *suffix) {
  const size_t n = std::strlen(name), m = std::strlen(suffix);
  return n >= m && std::strcmp(name + n - m, suffix) == 0;
}

void fail(const char *why) {
  std::fprintf(stderr, "update: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::resetEngine();
  qevfuzz::clearScratch();
  const std::string &dir = qevfuzz::scratchDir();
  qevfuzz::writeFile(dir + "bacs.qev", kOldBacs);
  qevfuzz::writeFile(dir + "bacsi.qev", kOldBacsi);
  qevfuzz::writeFile(dir + "vqrelease.qev", kOldRelease);
  qevfuzz::writeFile(dir + "update.tmp", std::vector<uint8_t>(data, data + size));
  SetDataPath(dir.c_str());

  const long r = nativeApplyUpdate();
  if (r != 1 && r != QEV_UPDATE_DAMAGED) fail("a result other than 1 or -3 for a package that exists");
  if (r == QEV_UPDATE_DAMAGED) {
    if (readAll(dir + "bacs.qev") != kOldBacs || readAll(dir + "bacsi.qev") != kOldBacsi)
      fail("a damaged package changed the data set");
    if (readAll(dir + "vqrelease.qev") != kOldRelease) fail("a damaged package changed the release");
    if (DIR *d = opendir(dir.c_str())) {
      while (dirent *e = readdir(d))
        if (endsWith(e->d_name, ".upd") || endsWith(e->d_name, ".bak") || endsWith(e->d_name, ".jnl") ||
            endsWith(e->d_name, ".new"))
          fail("a damaged package left a staged file, a backup or a journal");
      closedir(d);
    }
  }
  NeedDataUpdate(6, 0);
  NeedDataUpdate(5, 1);
  // The next operation opens whatever is installed now.
  JumpToRecord(2);
  ValidateCard(2, "4111111111111111", "");
  // A second install of the same package (left in place) must end too.
  nativeApplyUpdate();
  closeData();
  return 0;
}
