// The branch texts section of the search index
// (engine/present/branch_texts_format.h), made from the pair's bytes by
// presenting every record the plain way.
#ifndef QEVBUILD_BRANCH_TEXTS_BUILDER_H
#define QEVBUILD_BRANCH_TEXTS_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qevbuild {

// The most the section may take, on average per record of "bacs.qev":
// texts used least are left out (to the plain way) until it fits.
constexpr size_t kBranchTextsBudget = 100;

// The section's bytes; empty when the pair has no records or no header.
std::vector<uint8_t> buildBranchTexts(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                                      size_t budgetPerRecord = kBranchTextsBudget);

}  // namespace qevbuild

#endif
