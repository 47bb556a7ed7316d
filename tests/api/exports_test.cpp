// libqevbank.so exports exactly the C names that qevbank.h and
// qevbank_session.h declare with QEV_API: nothing internal, no C++ symbol; and it carries none of the test
// hooks that the testing build of the engine has.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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
  for (const char *path : {QEV_PUBLIC_HEADER, QEV_SESSION_HEADER}) {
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

// The test hooks (engine/testing.h), by their qualified names.
const char *const kTestHooks[] = {
    
    "qev::cardTableDecodes()", 
    "qev::postcodeJumps",     "qev::keptDirectorySlots()", "qev::liveSnapshots()", "qev::foldersInUse()",
    "qev::directoryBisection", "qev::searchIndexUse", "qev::searchIndexInUse()", "qev::searchIndexWhole()",
    "qev::resetEngineState()",
    "qev::inAnyFields(CrushRec const&, char*)", "qev::storeCrushRec(CrushRec const&, unsigned char*)",
    
    "qev::forgetFolders()", "qev::validateBySearch",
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
  const std::set<std::string> natives = javaNativeNames();
  ASSERT_TRUE(natives.count("Java_qev_vq_Engine_getBankSortCode"));
  ASSERT_TRUE(natives.count("Java_qev_vq_Session_getBankSortCode"));
  const std::set<std::string> exported = exportedNames();
  for (const std::string &name : declared) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
  for (const std::string &name : exported) {
    if (name.rfind("Java_", 0) == 0)
      EXPECT_TRUE(natives.count(name)) << "no native method of Engine.java or Session.java: " << name;
    else
      EXPECT_TRUE(declared.count(name)) << "exported but not public: " << name;
  }
  // Built with the native methods (a JDK or the NDK at hand), the library
  // has every one the Java classes declare: a missing one fails only when
  // an app first calls it.
  if (exported.count("Java_qev_vq_Engine_getBankSortCode")) {
    for (const std::string &name : natives) EXPECT_TRUE(exported.count(name)) << "not in the library: " << name;
  }
}

// The quoted includes of every source file in `folder` of the project.
std::set<std::pair<std::string, std::string>> quotedIncludes(const std::string &folder) {
  std::set<std::pair<std::string, std::string>> found;
  for (const auto &entry : std::filesystem::directory_iterator(std::string(QEV_SOURCE_DIR) + "/" + folder)) {
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include \"", 0) != 0) continue;
      const size_t end = line.find('"', 10);
      if (end != std::string::npos) found.insert({entry.path().filename().string(), line.substr(10, end - 10)});
    }
  }
  return found;
}

// The layers: the native methods use the public headers and their own files
// only, and the text helpers do not reach into the data-set layer (which
// builds on them).
TEST(Layers, IncludesStayWithinTheirLayer) {
  const auto jni = quotedIncludes("jni");
  ASSERT_FALSE(jni.empty());
  for (const auto &[file, header] : jni)
    EXPECT_TRUE(header == "qevbank.h" || header == "qevbank_session.h" ||
                std::filesystem::exists(std::string(QEV_SOURCE_DIR) + "/jni/" + header))
        << "jni/" << file << " includes " << header;
  for (const auto &[file, header] : quotedIncludes("engine/text"))
    EXPECT_EQ(header.find("dataset/"), std::string::npos) << "engine/text/" << file << " includes " << header;
}

TEST(Exports, TestHooksOnlyInTheTestingBuild) {
  const std::set<std::string> shipped = allSymbols(QEV_SHARED_LIBRARY);
  const std::set<std::string> testing = allSymbols(QEV_TESTING_LIBRARY);
  ASSERT_TRUE(shipped.count("bitUncrush")) << "nm lists the library's own symbols";
  for (const char *hook : kTestHooks) {
    EXPECT_TRUE(testing.count(hook)) << "not in the testing build (a stale entry?): " << hook;
    EXPECT_FALSE(shipped.count(hook)) << "in the shipped library: " << hook;
  }
}

}  // namespace
