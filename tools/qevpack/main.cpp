// qevpack: writes an update package from a list of files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packer.h"

int main(int argc, char **argv) {
  CLI::App app{"qevpack: writes a qevbank update package (\"update.tmp\") from a list of files"};
  int32_t release = 0;
  size_t chunkSize = qevpack::kDefaultChunkSize;
  std::string output = "update.tmp";
  std::vector<std::string> files;
  app.add_option("--release", release, "Release number recorded when the package is installed")->required();
  app.add_option("--chunk-size", chunkSize, "Bytes of a file per compressed chunk")->capture_default_str();
  app.add_option("-o,--output", output, "Package file to write")->capture_default_str();
  app.add_option("FILES", files, "Files to pack; each is installed under its own name")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  std::vector<qevpack::PackageEntry> entries;
  for (const std::string &path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "qevpack: cannot read %s\n", path.c_str());
      return 2;
    }
    qevpack::PackageEntry e;
    const size_t slash = path.find_last_of('/');
    e.name = slash == std::string::npos ? path : path.substr(slash + 1);
    e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    entries.push_back(std::move(e));
  }
  std::vector<uint8_t> package;
  std::string error;
  if (!qevpack::buildPackage(release, entries, chunkSize, &package, &error)) {
    std::fprintf(stderr, "qevpack: %s\n", error.c_str());
    return 2;
  }
  const std::string tmp = output + ".new";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(package.data()), static_cast<std::streamsize>(package.size()));
  out.close();
  if (!out || std::rename(tmp.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "qevpack: cannot write %s\n", output.c_str());
    std::remove(tmp.c_str());
    return 2;
  }
  return 0;
}
