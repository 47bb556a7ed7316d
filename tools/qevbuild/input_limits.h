// The largest files qevbuild reads, each refused before it is read when it
// is larger (and named in --help).
#ifndef QEVBUILD_INPUT_LIMITS_H
#define QEVBUILD_INPUT_LIMITS_H

#include <cstddef>

#include "engine_limits.h"

namespace qevbuild {

// A source table: the branch CSV or directory file (the real directory is
// a few tens of MB), the card, alias and redirect CSVs, the reference tables
// and the layout table.
constexpr size_t kMaxSourceFileBytes = size_t{256} << 20;
// A file of a data set ("bacs.qev", "bacsi.qev", "bacsx.qev") that check
// reads: an update cannot install a larger one.
constexpr size_t kMaxDataFileBytes = static_cast<size_t>(qev::kMaxEntryBytes);

}  // namespace qevbuild

#endif
