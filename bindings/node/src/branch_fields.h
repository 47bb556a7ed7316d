// The presented records of a branch as JavaScript objects: every field of
// the branch record at the top, the scheme records grouped under bacs,
// chaps (sterling, with the euro fields under chaps.euro), cccc and fps.
#ifndef QEV_NODE_BRANCH_FIELDS_H
#define QEV_NODE_BRANCH_FIELDS_H

#include <napi.h>

#include "qevbank.h"

namespace qevnode {

struct PresentedBranch {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

// Every presented field, trimmed, and the record key.
napi_value branchObject(napi_env env, const PresentedBranch &branch);

}  // namespace qevnode

#endif
