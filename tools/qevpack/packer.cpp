#include "packer.h"

#include <zlib.h>

namespace qevpack {

namespace {

void put32(std::vector<uint8_t> &out, int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void putText(std::vector<uint8_t> &out, const std::string &s) {
  put32(out, static_cast<int64_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

bool buildPackage(int32_t release, const std::vector<PackageEntry> &entries, size_t chunkSize,
                  std::vector<uint8_t> *out, std::string *error) {
  if (chunkSize == 0 || chunkSize > 64u * 1024 * 1024) {
    *error = "chunk size must be between 1 byte and 64 MiB";
    return false;
  }
  std::vector<uint8_t> p;
  put32(p, release);
  // Header: file format 1, version 1.0, reserved bytes and padding.
  put32(p, 1);
  put32(p, 1);
  put32(p, 0);
  p.resize(p.size() + 256, 0);
  for (const PackageEntry &e : entries) {
    const std::string location = e.location.empty() ? e.name : e.location;
    if (e.name.empty() || e.name.size() > kMaxName || location.size() > kMaxName) {
      *error = "entry name \"" + e.name + "\" must be 1 to 254 bytes";
      return false;
    }
    putText(p, location);
    putText(p, e.name);
    p.resize(p.size() + 16, 0);  // sysT
    for (size_t at = 0; at < e.bytes.size(); at += chunkSize) {
      const size_t n = std::min(chunkSize, e.bytes.size() - at);
      uLongf packedSize = compressBound(static_cast<uLong>(n));
      std::vector<uint8_t> packed(packedSize);
      if (compress2(packed.data(), &packedSize, e.bytes.data() + at, static_cast<uLong>(n), Z_BEST_COMPRESSION) !=
          Z_OK) {
        *error = "cannot compress " + e.name;
        return false;
      }
      put32(p, static_cast<int64_t>(packedSize));
      put32(p, static_cast<int64_t>(n));
      p.insert(p.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    }
    put32(p, 0);  // end of the entry's chunks
  }
  put32(p, 0);  // end of the package
  *out = std::move(p);
  return true;
}

}  // namespace qevpack
