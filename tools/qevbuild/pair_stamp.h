// The pair stamp the compiler writes into the tail of "bacsi.qev": the
// release the pair was compiled as and the digest of both files, so that a
// search index built from the pair (whose identity covers the tail) answers
// for that exact pair and no other, and so that the checker can tell a pair
// changed after it was compiled.
#ifndef QEVBUILD_PAIR_STAMP_H
#define QEVBUILD_PAIR_STAMP_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevbuild {

// Writes the stamp into the tail of `bacsi` (a data set with a tail; others
// are left as they are).
void stampPair(const std::vector<uint8_t> &bacs, std::vector<uint8_t> *bacsi, int32_t release);

enum class StampState { None, Matches, Stale };
// Whether the pair carries a stamp, and whether its digest is the pair's;
// *release gets the stamped release.
StampState readPairStamp(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                         int32_t *release);

}  // namespace qevbuild

#endif
