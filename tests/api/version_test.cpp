// The version is written once, in VERSION: the header, the library, and
// every package (npm, Python, the PostgreSQL extension) say the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "qevbank.h"

namespace {

// A file that can't be opened is a non-fatal failure and reads as empty text, so the caller's
// later checks still run.
std::string readAll(const std::string &path) {
  std::ifstream in(std::string(QEV_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Line ends are stripped so that "1.2.3\r\n" compares equal to "1.2.3".
std::string version() {
  std::string v = readAll("VERSION");
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

// The first group of `pattern` in the file `path`.
std::string found(const std::string &path, const std::string &pattern) {
  std::smatch m;
  // The match holds iterators into this string, so it must outlive `m`.
  const std::string text = readAll(path);
  // The fallback text can't equal a version of digits and dots, so a missing pattern fails the
  // comparison and names the file.
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "(not found in " + path + ")";
}

TEST(Version, IsWrittenOnceAndEveryPackageSaysIt) {
  const std::string v = version();
  ASSERT_TRUE(std::regex_match(v, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << v;
  EXPECT_EQ(QEV_VERSION, v);
  EXPECT_EQ(qev_version(), v);
  EXPECT_EQ(std::to_string(QEV_VERSION_MAJOR) + "." + std::to_string(QEV_VERSION_MINOR) + "." +
                std::to_string(QEV_VERSION_PATCH),
            v);
  EXPECT_EQ(found("bindings/node/package.json", "\"version\"\\s*:\\s*\"([^\"]+)\""), v);
  // The leading newline ties the key to a line start, so a key merely ending in "version" doesn't
  // match.
  EXPECT_EQ(found("bindings/python/pyproject.toml", "\\nversion\\s*=\\s*\"([^\"]+)\""), v);
  EXPECT_EQ(found("bindings/python/src/qevbank/__init__.py", "__version__\\s*=\\s*\"([^\"]+)\""), v);
  EXPECT_EQ(found("bindings/postgres/qevbank.control", "default_version\\s*=\\s*'([^']+)'"), v);
  EXPECT_EQ(found("bindings/postgres/Makefile", "qevbank--([0-9.]+)\\.sql"), v);
}

}  // namespace
