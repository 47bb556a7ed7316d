// libqevbank.so exports exactly the C names that the public headers
// (qevbank.h, qevbank_session.h, qevbank_fields.h, qevbank_vocabulary.h)
// declare with QEV_API: nothing internal, no C++ symbol.  The engine is
// built once: the archive the tests link holds the shipped objects, and no
// installed binary carries a test hook.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The name of a declaration that starts with QEV_API: the identifier just
// before the first "(" (functions) or "[" or ";" (variables).
std::string declaredName(const std::string &line) {
  const size_t end = line.find_first_of("([;");
  if (end == std::string::npos) return "";
  size_t stop = end;
  while (stop > 0 && line[stop - 1] == ' ') --stop;
  size_t start = stop;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '_')) --start;
  return line.substr(start, stop - start);
}

std::set<std::string> declaredNames() {
  std::set<std::string> names;
  for (const char *path : {QEV_PUBLIC_HEADER, QEV_SESSION_HEADER, QEV_FIELDS_HEADER, QEV_VOCABULARY_HEADER}) {
    std::ifstream header(path);
    std::string line;
    while (std::getline(header, line))
      if (line.rfind("QEV_API ", 0) == 0) names.insert(declaredName(line));
  }
  return names;
}

// The native methods Engine.java and Session.java declare, under their
// exported names.
std::set<std::string> javaNativeNames() {
  std::set<std::string> names;
  const std::pair<const char *, const char *> classes[] = {{QEV_ENGINE_JAVA, "Java_qev_vq_Engine_"},
                                                           {QEV_SESSION_JAVA, "Java_qev_vq_Session_"}};
  for (const auto &[path, prefix] : classes) {
    std::ifstream java(path);
    std::string line;
    while (std::getline(java, line)) {
      const size_t text = line.find_first_not_of(' ');
      if (text == std::string::npos || line[text] == '*' || line[text] == '/') continue;  // a comment
      if (line.find(" native ") == std::string::npos) continue;
      const std::string name = declaredName(line);
      if (!name.empty()) names.insert(prefix + name);
    }
  }
  return names;
}

// Every symbol name nm lists for `library` (demangled with `options` -C).
std::set<std::string> symbolNames(const std::string &options, const char *library) {
  const std::string cmd = std::string(QEV_NM) + " " + options + " --defined-only " + library + " 2>/dev/null";
  std::set<std::string> names;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return names;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    // A sanitizer build adds its own markers beside instrumented globals.
    if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3 && std::strncmp(name, "__odr_asan", 10) != 0)
      names.insert(name);
  }
  pclose(p);
  return names;
}

std::set<std::string> exportedNames() { return symbolNames("-D", QEV_SHARED_LIBRARY); }

// The tests' ways to make the system behave differently for the engine: the
// platform tables of tests/support/platform_tables.h.  They live in the test
// support library alone.
const char *const kTestHooks[] = {
    "qevtest::PlatformFaults::PlatformFaults()", "qevtest::PlatformFaults::failAt(int)",
    "qevtest::PlatformFaults::failFrom(int)",    "qevtest::PlatformFaults::stopAt(int)",
    "qevtest::PlatformFaults::changes() const",  "qevtest::FixedToday::FixedToday(qev::LocalDate)",
    "qevtest::ReadFaults::ReadFaults(unsigned long)", "qevtest::ReadFaults::reads() const",
    "qevtest::ReadFaults::refused() const",
};

// The hooks a testing build of the engine once had, compiled in only there:
// there is one engine build now, and none of them is in it.
const char *const kRemovedHooks[] = {
    "qev::readFailAt", "qev::readCalls", "qev::readsPastEnd()", "qev::setCardTodayForTests(qev::CardDate const*)",
    "qev::postcodeJumps", "qev::directoryBisection", "qev::searchIndexUse", "qev::validateBySearch",
    "qev::clearUpdatePublicKeys()", "qev::inAnyFields(CrushRec const&, char*)",
    "qev::storeCrushRec(CrushRec const&, unsigned char*)", "qev::updateStopBeforeStep", "qev::updateSteps",
    "qev::searchIndexInUse()", "qev::searchIndexWhole()", "qev::keptDirectorySlots()",
    "qev::updateFailWriteAt", "qev::updateWriteCalls", "qev::updateFailWritesFrom",
};

// What the engine keeps for itself in every build: its platform table, its
// run-time switches, its statistics and its shutdown.  In the shipped
// objects, never exported.
const char *const kInternal[] = {
    "qev::setPlatform(qev::Platform const*)", "qev::tuning", "qev::liveSnapshots()", "qev::foldersInUse()",
    "qev::cardTableDecodes()", "qev::keptDirectorySlots(datasetType const*)",
    "qev::searchIndexWhole(datasetType const*)",
    "qev::resetEngineState()", "qev::forgetFolders()",
};

// Every symbol's demangled name, local ones included: a line of nm -C is
// "address type name", and a name may hold spaces.
std::set<std::string> allSymbols(const char *library) {
  const std::string cmd = std::string(QEV_NM) + " -C --defined-only " + library + " 2>/dev/null";
  std::set<std::string> names;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return names;
  char line[2048];
  while (std::fgets(line, sizeof line, p)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    const size_t a = l.find(' ');
    const size_t b = a == std::string::npos ? a : l.find(' ', a + 1);
    if (b != std::string::npos) names.insert(l.substr(b + 1));
  }
  pclose(p);
  return names;
}

TEST(Exports, ExactlyThePublicApi) {
  const std::set<std::string> declared = declaredNames();
  ASSERT_GT(declared.size(), 10u);
  ASSERT_TRUE(declared.count("bitUncrush"));
  ASSERT_TRUE(declared.count("VQDir"));
  ASSERT_TRUE(declared.count("qev_open"));
  ASSERT_TRUE(declared.count("qev_field_at"));
  ASSERT_TRUE(declared.count("qev_account_reason"));
  const std::set<std::string> natives = javaNativeNames();
  ASSERT_TRUE(natives.count("Java_qev_vq_Engine_getBankSortCode"));
  ASSERT_TRUE(natives.count("Java_qev_vq_Session_field"));
  const std::set<std::string> exported = exportedNames();
  for (const std::string &name : declared) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
  for (const std::string &name : exported) {
    if (name.rfind("Java_", 0) == 0)
      EXPECT_TRUE(natives.count(name)) << "no native method of Engine.java or Session.java: " << name;
    else
      EXPECT_TRUE(declared.count(name)) << "exported but not public: " << name;
  }
  // The library has every native method the Java classes declare (a
  // missing one fails only when an app first calls it), unless it was
  // built without them (QEV_JNI off).
  for (const std::string &name : natives) EXPECT_EQ(exported.count(name), QEV_JNI ? 1u : 0u) << name;
}

// The engine's archive the tests link is the shipped library's objects: it
// holds the engine's internal names, no test hook and none of the old ones.
TEST(Exports, OneEngineBuildWithoutTestHooks) {
  const std::set<std::string> shipped = allSymbols(QEV_SHARED_LIBRARY);
  const std::set<std::string> engine = allSymbols(QEV_ENGINE_LIBRARY);
  const std::set<std::string> support = allSymbols(QEV_TEST_SUPPORT_LIBRARY);
  const std::set<std::string> exported = exportedNames();
  ASSERT_TRUE(shipped.count("bitUncrush")) << "nm lists the library's own symbols";
  for (const char *hook : kTestHooks) {
    EXPECT_TRUE(support.count(hook)) << "not in the test support (a stale entry?): " << hook;
    EXPECT_FALSE(engine.count(hook)) << "in the engine: " << hook;
    EXPECT_FALSE(shipped.count(hook)) << "in the shipped library: " << hook;
  }
  for (const char *hook : kRemovedHooks) {
    EXPECT_FALSE(engine.count(hook)) << "back in the engine: " << hook;
    EXPECT_FALSE(shipped.count(hook)) << "back in the shipped library: " << hook;
  }
  for (const char *name : kInternal) {
    EXPECT_TRUE(engine.count(name)) << "not in the engine (a stale entry?): " << name;
    EXPECT_FALSE(exported.count(name)) << "exported: " << name;
  }
}

// The ELF files under `dir`, at any depth.
std::vector<std::string> elfFiles(const std::string &dir) {
  std::vector<std::string> found;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char magic[4] = {};
    if (in.read(magic, 4) && std::memcmp(magic, "\177ELF", 4) == 0) found.push_back(entry.path().string());
  }
  return found;
}

// Whatever `cmake --install` puts in place (the library, the tools, and
// anything else it installs) carries no test hook: no symbol of the tests'
// support, and none of the hooks the engine once had.
TEST(Exports, NoTestHookInAnyInstalledBinary) {
  char tmpl[] = "/tmp/qevinstall.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string prefix = std::string(tmpl) + "/prefix";
  const std::string cmd = std::string("\"") + QEV_CMAKE + "\" --install \"" + QEV_BUILD_DIR + "\" --prefix \"" + prefix +
                          "\" >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::vector<std::string> binaries = elfFiles(prefix);
  bool sawLibrary = false;
  for (const std::string &file : binaries) {
    sawLibrary = sawLibrary || file.find("libqevbank.so") != std::string::npos;
    std::set<std::string> names = allSymbols(file.c_str());
    const std::set<std::string> dynamic = symbolNames("-C -D", file.c_str());
    names.insert(dynamic.begin(), dynamic.end());
    for (const std::string &name : names)
      EXPECT_EQ(name.find("qevtest::"), std::string::npos) << file << ": " << name;
    for (const char *hook : kRemovedHooks) EXPECT_FALSE(names.count(hook)) << file << ": " << hook;
  }
  EXPECT_TRUE(sawLibrary) << "libqevbank.so is not among the installed files";
#ifdef QEV_TOOLS
  for (const char *tool : {"qevbuild", "qevpack", "qevbank"}) {
    bool found = false;
    for (const std::string &file : binaries) found = found || std::filesystem::path(file).filename() == tool;
    EXPECT_TRUE(found) << tool << " is not among the installed files";
  }
#endif
  std::filesystem::remove_all(tmpl);
}

}  // namespace
