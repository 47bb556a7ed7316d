/*
 * Derives the search index from the bytes of a compiled pair, then either installs it in a folder
 * or compares it with the copy already there. The writers and the checker all build the index anew
 * from the pair they are given, so a stored index is judged by those bytes alone. The writers
 * explain a failure through *error; the checker returns a list, empty when it finds no fault.
 */
#include "search_index_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "format/datafiles.h"
#include "install/install.h"
#include "input_file.h"
#include "input_limits.h"
#include "search_index_builder.h"

namespace qevbuild {

namespace {

// An empty folder gives the bare name, so the path is relative to the current directory. With an
// empty name, "out" and "out/" both give "out/".
std::string inFolder(const std::string &dir, const char *name) {
  return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name;
}

}  // namespace

bool writeSearchIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi, const std::string &dir,
                      std::string *error) {
  const std::vector<uint8_t> index = buildSearchIndex(bacs.data(), bacs.size(), bacsi.data(), bacsi.size());
  // The entry points into index's own buffer, so index must live until the install call returns.
  const qev::WholeFile file = {qev::kSearchIndexFile, index.data(), index.size()};
  if (qev::installWholeFiles(inFolder(dir, "").c_str(), &file, 1) == QEV_UPDATE_INSTALLED) return true;
  *error = inFolder(dir, qev::kSearchIndexFile) + ": cannot be written";
  return false;
}

bool writeDatasetWithIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                           const std::string &dir, std::string *error) {
  const std::vector<uint8_t> index = buildSearchIndex(bacs.data(), bacs.size(), bacsi.data(), bacsi.size());
  // The three in one step, as an update installs them.
  const qev::WholeFile files[] = {{qev::kBacsName, bacs.data(), bacs.size()},
                                  {qev::kBacsiName, bacsi.data(), bacsi.size()},
                                  {qev::kSearchIndexFile, index.data(), index.size()}};
  if (qev::installWholeFiles(inFolder(dir, "").c_str(), files, 3) == QEV_UPDATE_INSTALLED) return true;
  *error = inFolder(dir, "") + ": cannot write the data set and its search index; the folder keeps its old files";
  return false;
}

std::vector<std::string> checkSearchIndex(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                                          const std::string &dir) {
  const std::string path = inFolder(dir, qev::kSearchIndexFile);
  struct stat st;
  // Only a missing file counts as having no index; any other stat failure goes on to the read
  // below.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  std::vector<uint8_t> stored;
  std::string error;
  if (!qevtools::readInputFile(path, kMaxDataFileBytes, &stored, &error)) return {error};
  const std::vector<uint8_t> expected = buildSearchIndex(bacs.data(), bacs.size(), bacsi.data(), bacsi.size());
  if (stored == expected) return {};
  // Finds the first differing byte, counted from 0. When one is a prefix of the other this is the
  // shorter length: 100 stored bytes matching the start of 120 expected give 100.
  size_t at = 0;
  while (at < stored.size() && at < expected.size() && stored[at] == expected[at]) ++at;
  return {std::string(qev::kSearchIndexFile) + ", byte " + std::to_string(at) +
          ": the search index is not the one the records give (the engine does not use it)"};
}

}  // namespace qevbuild
