// Running the command-line programs from the tests: a shell command's exit
// status and output, a scratch folder, and whole files.
#ifndef QEV_TESTS_CLI_SUPPORT_H
#define QEV_TESTS_CLI_SUPPORT_H

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qevclitest {

struct Run {
  int status;       // the exit status, -1 when the program did not exit
  std::string out;  // standard output, and standard error too when asked
};

inline Run shell(const std::string &cmd) {
  Run r{-1, ""};
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::vector<uint8_t> readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string &path, const std::string &text) {
  writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A new folder (with a trailing "/"), removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/qevcli-XXXXXX";
    if (mkdtemp(name)) path_ = std::string(name) + "/";
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    const int rc = std::system(("rm -rf '" + path_ + "'").c_str());
    (void)rc;
  }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + name; }

 private:
  std::string path_;
};

// The wrong things people give where a file is expected, made in a scratch
// folder: each with the words of the one-line message a tool gives for it
// (after the path).  `oversized` is a sparse file of 300 MiB, larger than
// any limit of the tools.
struct BadInput {
  const char *what;
  std::string path;
  std::string message;  // what follows "PATH: "
};

class BadInputs {
 public:
  explicit BadInputs(const std::string &overLimit) {
    const std::string folder = dir_ / "folder", fifo = dir_ / "fifo", big = dir_ / "oversized",
                      missing = dir_ / "missing";
    const int rc = std::system(("mkdir '" + folder + "' && mkfifo '" + fifo + "' && truncate -s 300M '" + big + "'")
                                   .c_str());
    (void)rc;
    inputs_ = {{"a folder", folder, "is a folder, not a file"},
               {"a FIFO", fifo, "is a FIFO, not a file"},
               {"a device", "/dev/zero", "is a device, not a file"},
               {"an oversized file", big, "is 314572800 bytes, over the limit of " + overLimit},
               {"a missing file", missing, "cannot be read: No such file or directory"}};
  }
  const std::vector<BadInput> &all() const { return inputs_; }
  const ScratchDir &dir() const { return dir_; }

 private:
  ScratchDir dir_;
  std::vector<BadInput> inputs_;
};

// Runs `command` (stderr kept apart) under a time limit, so that a tool that
// blocks on a FIFO or reads a device without end fails the test instead of
// hanging it: status 124 then.
inline Run bounded(const std::string &command, std::string *err, const ScratchDir &dir) {
  const std::string errFile = dir / "stderr.txt";
  Run r = shell("timeout 10 " + command + " 2>'" + errFile + "'");
  std::ifstream in(errFile, std::ios::binary);
  err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

}  // namespace qevclitest

#endif
