// The search index file beside a compiled pair: writing it and checking it.
#ifndef QEVBUILD_SEARCH_INDEX_FILE_H
#define QEVBUILD_SEARCH_INDEX_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevbuild {

// Writes the pair and its search index into `dir`, all three in one step.
bool writeDatasetWithIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                           const std::string &dir, std::string *error);

// Writes the search index of the pair into `dir` (beside the pair, which
// must be there already), replacing any index there in one step.
bool writeSearchIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi, const std::string &dir,
                      std::string *error);

// The faults of the index file in `dir` against the pair: none when the
// folder has no index or it is the one the pair's records give.
std::vector<std::string> checkSearchIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                                          const std::string &dir);

}  // namespace qevbuild

#endif
