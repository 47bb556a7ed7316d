// qevpack: writes an update package from a list of files, signed or not;
// makes signing keys and checks signed packages.
//
//   qevpack --release N [--sign SECRET] [-o update.tmp] FILES...
//   qevpack keygen --secret FILE --public FILE
//   qevpack verify --public-key FILE PACKAGE
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "input_file.h"
#include "key_commands.h"
#include "packer.h"

// Parses the command line, hands over to a subcommand if one was given, and otherwise packs.
// Packing reads the key and the files, checks the names, builds the package in memory, signs it if
// asked and only then writes it out, so an error before that point leaves no output file behind.
int main(int argc, char **argv) {
  using qevpack::kExitError;
  CLI::App app{"qevpack: writes a qevbank update package (\"update.tmp\") from a list of files"};
  int32_t release = 0;
  size_t chunkSize = qevpack::kDefaultChunkSize;
  std::string output = "update.tmp";
  std::string secretPath;
  std::vector<std::string> files;
  // Required only when packing; checked below so that the subcommands need neither.
  auto *releaseOption = app.add_option("--release", release, "Release number recorded when the package is installed");
  app.add_option("--chunk-size", chunkSize, "Bytes of a file per compressed chunk")->capture_default_str();
  app.add_option("-o,--output", output, "Package file to write")->capture_default_str();
  app.add_option("--sign", secretPath, "Sign the package with the secret key in this file (from qevpack keygen)");
  app.add_option("FILES", files,
                 "Files to pack; each is installed under its own name (the search index beside bacs.qev goes too)");
  bool noSearchIndex = false;
  app.add_flag("--no-search-index", noSearchIndex, "Do not add the search index found beside bacs.qev");

  std::string keySecret, keyPublic;
  CLI::App *keygen = app.add_subcommand("keygen", "Make a signing key pair");
  keygen->add_option("--secret", keySecret, "Secret key file to create (mode 0600; never overwritten)")->required();
  keygen->add_option("--public", keyPublic, "Public key file to create (mode 0644), for the apps")->required();

  std::string verifyKey, verifyPackage;
  CLI::App *verify = app.add_subcommand("verify", "Check that a package is signed by a key and unaltered");
  verify->add_option("--public-key", verifyKey, "Public key file")->required();
  verify->add_option("PACKAGE", verifyPackage, "Package to check")->required();
  app.footer("Files: each file to pack at most " + qevtools::sizeText(qevpack::kMaxPackedFileBytes) +
             ", a package to verify at most " + qevtools::sizeText(qevpack::kMaxPackageFileBytes) +
             ", a key file at most " + qevtools::sizeText(qevpack::kMaxKeyFileBytes) +
             "; each must be a regular file (a folder, a device or a FIFO is refused).\n"
             "Exit status: 0 done (verify: valid), 2 error, and for verify 3 not signed, 4 signed by another key, "
             "5 altered.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    // `exit` prints the help or error text and returns 0 for a help request. Its other codes are
    // folded into `kExitError`, so they cannot be mistaken for the statuses of `verify`.
    return app.exit(e) == 0 ? 0 : kExitError;
  }
  if (*keygen) return qevpack::keygen(keySecret, keyPublic);
  if (*verify) return qevpack::verify(verifyKey, verifyPackage);
  // Tests whether the option was given, not its value, so `--release 0` is accepted. It has to
  // follow the subcommands, which return before it.
  if (!*releaseOption || files.empty()) {
    std::fprintf(stderr, "qevpack: packing needs --release N and at least one file\nRun with --help for more information.\n");
    return kExitError;
  }

  std::vector<uint8_t> secretKey;
  // Read ahead of the files, so an unusable key stops the run before any packing is done. An empty
  // `secretKey` later means that no signature was asked for.
  if (!secretPath.empty() && !qevpack::readSecretKey(secretPath, &secretKey)) return kExitError;
  if (!noSearchIndex) files = qevpack::withSearchIndex(files);
  std::vector<qevpack::PackageEntry> entries;
  for (const std::string &path : files) {
    qevpack::PackageEntry e;
    std::string error;
    // The first file that cannot be read ends the run; a package is not built from the remaining
    // ones.
    if (!qevtools::readInputFile(path, qevpack::kMaxPackedFileBytes, &e.bytes, &error)) {
      std::fprintf(stderr, "qevpack: %s\n", error.c_str());
      return kExitError;
    }
    // Only the last part of the path is kept: "data/bacs.qev" is packed as "bacs.qev". Two files
    // of the same name from different folders therefore clash, and `checkInstallable` refuses
    // them.
    const size_t slash = path.find_last_of('/');
    e.name = slash == std::string::npos ? path : path.substr(slash + 1);
    entries.push_back(std::move(e));
  }
  std::vector<uint8_t> package;
  std::string error;
  // The names are checked first, because `buildPackage` accepts entries that `checkInstallable`
  // would refuse.
  if (!qevpack::checkInstallable(entries, &error) ||
      !qevpack::buildPackage(release, entries, chunkSize, &package, &error)) {
    std::fprintf(stderr, "qevpack: %s\n", error.c_str());
    return kExitError;
  }
  // Signing comes last because the signature covers the finished bytes; a later change to the
  // package would make it invalid.
  if (!secretKey.empty() && !qevpack::signPackage(&package, secretKey)) {
    std::fprintf(stderr, "qevpack: cannot sign with %s\n", secretPath.c_str());
    return kExitError;
  }
  // The package is written beside its target and then renamed over it, so a failed write leaves an
  // earlier package at `output` as it was.
  const std::string tmp = output + ".new";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(package.data()), static_cast<std::streamsize>(package.size()));
  out.close();
  // The stream is tested after `close`, so a failure to open, to write or to flush the last
  // buffered bytes is caught here. The rename is then skipped and the partial file removed.
  if (!out || std::rename(tmp.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "qevpack: cannot write %s\n", output.c_str());
    std::remove(tmp.c_str());
    return kExitError;
  }
  return 0;
}
