// Which folder may include which: the table of the layers of engine/,
// tools/, bindings/ and jni/.  A file that includes a header of a folder its
// own may not reach (an arrow that runs up, or a binding that reaches past
// the public headers) fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder -> the folders (besides itself) whose headers it may include.
// Lower layers first: each may reach only those before it.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"engine/include", {}},
    {"engine", {"engine/include"}},  // engine_limits.h, lock.h: constants and the lock
    {"engine/text", {"engine", "engine/include"}},
    {"engine/format", {"engine/text", "engine", "engine/include"}},
    {"engine/core", {"engine/format", "engine/text", "engine", "engine/include"}},
    {"engine/present", {"engine/core", "engine/format", "engine/text", "engine", "engine/include"}},
    {"engine/search", {"engine/present", "engine/core", "engine/format", "engine/text", "engine", "engine/include"}},
    {"engine/validation",
     {"engine/search", "engine/core", "engine/format", "engine/text", "engine", "engine/include"}},
    {"engine/cards", {"engine/core", "engine/format", "engine/text", "engine", "engine/include"}},
    {"engine/vocabulary", {"engine/validation", "engine/text", "engine", "engine/include"}},
    {"engine/install", {"engine/format", "engine/text", "engine", "engine/include"}},
    {"engine/state",
     {"engine/install", "engine/vocabulary", "engine/cards", "engine/validation", "engine/search", "engine/present",
      "engine/core", "engine/format", "engine/text", "engine", "engine/include"}},
    // The Java native methods and the bindings: the public headers only.
    {"jni", {"engine/include"}},
    {"bindings/node", {"engine/include"}},
    {"bindings/python", {"engine/include"}},
    {"bindings/postgres", {"engine/include"}},
    {"bindings/describe", {"engine/include"}},
    // The tools: the client and the service over the public headers; the
    // packer and the compiler, which write the files, over the format (the
    // compiler also presents every record, for the texts the search index
    // carries).
    {"tools/common", {}},
    {"tools/cli", {"tools/common", "engine/include"}},
    {"tools/server", {"tools/common", "engine/include"}},
    {"tools/qevpack", {"tools/common", "engine/install", "engine", "engine/include"}},
    {"tools/qevbuild",
     {"tools/common", "engine/state", "engine/install", "engine/cards", "engine/validation", "engine/search",
      "engine/present", "engine/core", "engine/format", "engine/text", "engine", "engine/include"}},
};

// The include roots a quoted include may be found under, besides its own
// folder: the build's include directories.
const char *const kRoots[] = {"engine/include", "engine", "tools/common", "tools/qevbuild", "tools/qevpack"};

std::string folderOf(const fs::path &relative) {
  std::vector<std::string> parts;
  for (const auto &p : relative) parts.push_back(p.string());
  if (parts.size() < 2) return parts.empty() ? "" : parts[0];
  if (parts[0] == "engine") return parts.size() == 2 ? "engine" : "engine/" + parts[1];
  if (parts[0] == "tools" || parts[0] == "bindings") return parts[0] + "/" + parts[1];
  return parts[0];
}

TEST(Layers, EveryIncludeStaysWithinItsLayer) {
  const fs::path root = QEV_SOURCE_DIR;
  const std::regex include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
  const std::regex source(".*\\.(c|cc|cpp|h|hpp)$");
  size_t checked = 0;
  for (const char *top : {"engine", "tools", "bindings", "jni"}) {
    for (const auto &entry : fs::recursive_directory_iterator(root / top)) {
      const fs::path rel = fs::relative(entry.path(), root);
      const std::string relText = rel.string();
      if (!entry.is_regular_file() || !std::regex_match(relText, source)) continue;
      if (relText.find("node_modules") != std::string::npos || relText.find("/build/") != std::string::npos) continue;
      const std::string from = folderOf(rel);
      const auto allowed = kMayInclude.find(from);
      ASSERT_NE(allowed, kMayInclude.end()) << relText << ": its folder " << from << " is not in the table";
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        fs::path target = (entry.path().parent_path() / m[1].str()).lexically_normal();
        if (!fs::exists(target)) {
          target.clear();
          for (const char *r : kRoots)
            if (fs::exists(root / r / m[1].str())) {
              target = (root / r / m[1].str()).lexically_normal();
              break;
            }
        }
        if (target.empty()) continue;  // a generated header or one of a dependency
        const std::string to = folderOf(fs::relative(target, root));
        ++checked;
        EXPECT_TRUE(to == from || allowed->second.count(to))
            << relText << " (" << from << ") includes " << m[1].str() << " of " << to;
      }
    }
  }
  EXPECT_GT(checked, 500u);
}

}  // namespace
