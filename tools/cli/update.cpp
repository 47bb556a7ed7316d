// update: whether an offered release is wanted, and installing a package.
#include <cstdio>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {

int updateNeed(const Output &out, long release, bool rollBack) {
  const bool need = NeedDataUpdate(release, rollBack ? 1 : 0) == 1;
  if (out.json)
    out.emit({{"release", release}, {"needed", need}});
  else
    std::printf("release %ld %s\n", release, need ? "is wanted" : "is not wanted");
  return need ? kPositive : kNegative;
}

int updateApply(const Output &out) {
  const long result = nativeApplyUpdate();
  const char *status = result == 1 ? "installed" : result == -1 ? "no package" : "damaged";
  if (out.json)
    out.emit({{"result", result}, {"status", status}});
  else if (result == 1)
    std::printf("update installed\n");
  if (result == -1) {
    if (!out.json) complain("there is no \"update.tmp\" in the data directory");
    return kNegative;
  }
  if (result != 1) {
    if (!out.json) complain("the update package is damaged: nothing was installed");
    return kFailure;
  }
  return kPositive;
}

}  // namespace qevcli
