// Writing update packages: the release number, a header, and each file as
// a run of zlib-compressed chunks.
#ifndef QEVPACK_PACKER_H
#define QEVPACK_PACKER_H

#include <cstdint>
#include <string>
#include <vector>

namespace qevpack {

struct PackageEntry {
  std::string name;      // the file's name inside the data directory
  std::vector<uint8_t> bytes;
  std::string location;  // stored but not used by the engine; empty: the name
};

constexpr size_t kDefaultChunkSize = 1024 * 1024;
constexpr size_t kMaxName = 254;

// Builds a package.  Fails (with a reason) on an empty or over-long name or
// a chunk size of 0.
bool buildPackage(int32_t release, const std::vector<PackageEntry> &entries, size_t chunkSize,
                  std::vector<uint8_t> *out, std::string *error);

}  // namespace qevpack

#endif
