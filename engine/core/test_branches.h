// The synthetic test branches that stand in the directory while the engine
// option testNumbers is set: record keys from kTestRecordKey on, one a
// sort code below, in this order.
#ifndef QEV_CORE_TEST_BRANCHES_H
#define QEV_CORE_TEST_BRANCHES_H

#include "positioning.h"

namespace qev {

constexpr int kTestBranchCount = 16;

// Sort code of the test branch with record key kTestRecordKey + i.
inline constexpr const char *kTestSortCodes[kTestBranchCount] = {
    "089999", "107999", "202959", "871427", "872427", "820000", "827999", "827101",
    "118765", "200915", "938063", "772798", "096090", "309070", "203099", "999999"};

// The sort code every other test branch names as its main branch: the last
// one's.
inline constexpr const char *kTestMainBranchSortCode = kTestSortCodes[kTestBranchCount - 1];

// The sort code of the test branch with this record key; null for a key
// outside them.
inline const char *testBranchSortCode(long key) {
  const long index = key - kTestRecordKey;
  return index >= 0 && index < kTestBranchCount ? kTestSortCodes[index] : nullptr;
}

}  // namespace qev

#endif
