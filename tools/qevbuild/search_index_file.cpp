#include "search_index_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "dataset/datafiles.h"
#include "search/search_index.h"

namespace qevbuild {

namespace {

std::string inFolder(const std::string &dir, const char *name) {
  return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name;
}

}  // namespace

bool writeSearchIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi, const std::string &dir,
                      std::string *error) {
  const std::vector<uint8_t> index = qev::buildSearchIndex(bacs.data(), bacs.size(), bacsi.data(), bacsi.size());
  const std::string path = inFolder(dir, qev::kSearchIndexFile), staged = path + ".new";
  std::FILE *out = std::fopen(staged.c_str(), "wb");
  bool ok = out && std::fwrite(index.data(), 1, index.size(), out) == index.size();
  if (out) ok = std::fclose(out) == 0 && ok;
  ok = ok && std::rename(staged.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(staged.c_str());
    *error = path + ": cannot be written (the pair is written; searches scan without the index)";
  }
  return ok;
}

std::vector<std::string> checkSearchIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                                          const std::string &dir) {
  std::ifstream in(inFolder(dir, qev::kSearchIndexFile), std::ios::binary);
  if (!in) return {};
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<uint8_t> expected = qev::buildSearchIndex(bacs.data(), bacs.size(), bacsi.data(), bacsi.size());
  if (stored == expected) return {};
  size_t at = 0;
  while (at < stored.size() && at < expected.size() && stored[at] == expected[at]) ++at;
  return {std::string(qev::kSearchIndexFile) + ", byte " + std::to_string(at) +
          ": the search index is not the one the records give (the engine does not use it)"};
}

}  // namespace qevbuild
