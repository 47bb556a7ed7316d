// Writes the seed corpus of the fuzz targets: small data sets compiled from
// a few rows of the sample directory and cut-down reference tables, update
// packages and texts.  Run from the build: make_fuzz_seeds <source tree>
// <corpus folder>; the seeds it writes are checked in.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "compile.h"
#include "dataset_writer.h"
#include "fuzz_support.h"
#include "packer.h"
#include "search_indexes.h"
#include "signature_key.h"

namespace {

std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void writeText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void writeSeed(const std::string &path, const std::vector<uint8_t> &bytes) {
  if (!qevfuzz::writeFile(path, bytes)) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
  std::cout << path << ": " << bytes.size() << " bytes\n";
}

std::vector<uint8_t> bytesOf(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The header row, the first rows and the rows whose sort code starts with
// one of `prefixes`.
std::string someBranches(const std::string &csv, const std::vector<std::string> &prefixes, size_t first) {
  const std::vector<std::string> all = lines(csv);
  std::string out = all.at(0) + "\n";
  for (size_t i = 1; i < all.size(); ++i) {
    bool take = i <= first;
    for (const std::string &p : prefixes) take = take || all[i].compare(0, p.size(), p) == 0;
    if (take) out += all[i] + "\n";
  }
  return out;
}

// Every `step`th row of a table (and its header row when it has one).
std::string everyNth(const std::string &text, size_t step, bool header) {
  const std::vector<std::string> all = lines(text);
  std::string out;
  for (size_t i = 0; i < all.size(); ++i)
    if ((header && i == 0) || i % step == 0) out += all[i] + "\n";
  return out;
}

std::string rowsStarting(const std::string &text, const std::vector<std::string> &codes) {
  const std::vector<std::string> all = lines(text);
  std::string out = all.at(0) + "\n";
  for (size_t i = 1; i < all.size(); ++i)
    for (const std::string &c : codes)
      if (all[i].compare(0, c.size(), c) == 0) out += all[i] + "\n";
  return out;
}

qevbuild::DatasetImage compile(const qevbuild::CompileInputs &inputs) {
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  if (!qevbuild::compileDataSet(inputs, &image, &errors)) {
    for (const std::string &e : errors) std::cerr << e << "\n";
    std::exit(1);
  }
  return image;
}

std::vector<uint8_t> package(int32_t release, const std::vector<qevpack::PackageEntry> &entries, size_t chunk) {
  std::vector<uint8_t> out;
  std::string error;
  if (!qevpack::buildPackage(release, entries, chunk, &out, &error)) {
    std::cerr << error << "\n";
    std::exit(1);
  }
  return out;
}

std::vector<uint8_t> validateSeed(const std::vector<std::string> &texts, uint16_t flags,
                                  const qevbuild::DatasetImage &image) {
  std::string joined;
  for (const std::string &t : texts) joined += t + "\n";
  joined += static_cast<char>(flags & 0xFF);
  joined += static_cast<char>(flags >> 8);
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(joined.size()));
  out.push_back(static_cast<uint8_t>(joined.size() >> 8));
  for (char c : joined) out.push_back(static_cast<uint8_t>(c));
  const std::vector<uint8_t> set = qevfuzz::joinDataset(image.bacs, image.bacsi);
  out.insert(out.end(), set.begin(), set.end());
  return out;
}

// Packages for the signature target: signed by the key it trusts, not
// signed, signed by its other key, altered after signing, and too short to
// hold a signature.
void writeSignatureSeeds(const std::string &corpus) {
  const std::vector<uint8_t> signer = qevfuzz::fixedKeys(0).secretKey, other = qevfuzz::fixedKeys(1).secretKey;
  const std::vector<uint8_t> plain =
      package(11, {{"bacs.qev", bytesOf("signed data set"), ""}, {"notes.txt", bytesOf("release 11"), ""}}, 8);
  std::vector<uint8_t> good = plain, byOther = plain;
  if (signer.empty() || other.empty() || !qevpack::signPackage(&good, signer) ||
      !qevpack::signPackage(&byOther, other)) {
    std::cerr << "cannot sign the signature seeds\n";
    std::exit(1);
  }
  std::vector<uint8_t> altered = good;
  altered.back() ^= 0x20;
  writeSeed(corpus + "signature/signed", good);
  writeSeed(corpus + "signature/unsigned", plain);
  writeSeed(corpus + "signature/other_key", byOther);
  writeSeed(corpus + "signature/altered", altered);
  writeSeed(corpus + "signature/short", std::vector<uint8_t>(good.begin(), good.begin() + 60));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: make_fuzz_seeds <source tree> <corpus folder>\n";
    return 2;
  }
  const std::string src = std::string(argv[1]) + "/data/";
  const std::string corpus = std::string(argv[2]) + "/";
  const std::string &work = qevfuzz::scratchDir();

  // A cut-down reference folder and branch directory.
  for (const char *sub : {"ref", "ref/modulus", "ref/iban"}) mkdir((work + sub).c_str(), 0755);
  writeText(work + "ref/modulus/valacdos.txt", everyNth(readText(src + "reference/modulus/valacdos.txt"), 40, false));
  writeText(work + "ref/modulus/scsubtab.txt", readText(src + "reference/modulus/scsubtab.txt"));
  writeText(work + "ref/iban/countries.tsv",
            rowsStarting(readText(src + "reference/iban/countries.tsv"), {"GB", "IE", "DE", "MT", "NO"}));
  writeText(work + "ref/building_societies.csv", readText(src + "reference/building_societies.csv"));
  // One branch of each bank, so that every settlement and handling bank has
  // its names, and a few redirected, building-society and Irish branches.
  const std::vector<std::string> banks = {"040043", "053006", "070116", "086011", "107907", "125012",
                                          "134020", "160014", "200915", "230511", "800045", "900107"};
  std::vector<std::string> more = banks;
  for (const char *p : {"04007", "05300", "07013", "9001"}) more.push_back(p);
  writeText(work + "branches.csv", someBranches(readText(src + "sample/branches.csv"), more, 0));
  writeText(work + "few.csv", someBranches(readText(src + "sample/branches.csv"), banks, 0));

  qevbuild::CompileInputs full;
  full.branches = work + "branches.csv";
  full.cards = src + "reference/cards/ranges.csv";
  full.aliases = src + "sample/postcode_aliases.csv";
  full.redirects = src + "sample/redirects.csv";
  full.reference = work + "ref";
  const qevbuild::DatasetImage sample = compile(full);
  qevbuild::CompileInputs bare;
  bare.branches = work + "few.csv";
  const qevbuild::DatasetImage few = compile(bare);

  // A format without the extension area, built directly.
  qevbuild::DatasetSource old;
  old.formatVersion = 1000;
  old.withExtension = false;
  for (int i = 0; i < 3; ++i) {
    qevbuild::BranchRecord r;
    r.sortCode = 400000 + i;
    r.branchName = i ? "HIGH STREET" : "MARKET PLACE";
    r.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
    r.ownerBankCode = 4012;
    r.town = "LEEDS";
    r.postcode = "LS1 6HD";
    r.bacsStatus = "M";
    old.branches.push_back(r);
  }
  std::string error;
  if (!qevbuild::addSearchTables(old, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 400002}}, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  qevbuild::DatasetImage oldImage;
  if (!qevbuild::buildDataset(old, &oldImage, &error)) {
    std::cerr << error << "\n";
    return 1;
  }

  writeSeed(corpus + "dataset/sample", qevfuzz::joinDataset(sample.bacs, sample.bacsi));
  writeSeed(corpus + "dataset/few", qevfuzz::joinDataset(few.bacs, few.bacsi));
  writeSeed(corpus + "dataset/format1000", qevfuzz::joinDataset(oldImage.bacs, oldImage.bacsi));
  writeSeed(corpus + "dataset/empty", {});

  writeSeed(corpus + "validate/uk_account",
            validateSeed({"4111111111111111", "12/30", "040071", "12345678", "", ""}, 0, sample));
  writeSeed(corpus + "validate/iban",
            validateSeed({"5555555555554444", "", "", "", "", "GB29 NWBK 6016 1331 9268 19"}, 0, sample));
  writeSeed(corpus + "validate/society",
            validateSeed({"378282246310005", "01/20", "07-01-30", "21034567", "ABC/123", "IE29AIBK93115212345678"}, 3,
                         sample));
  writeSeed(corpus + "validate/no_tables", validateSeed({"4111111111111111", "13/99", "400001", "1", "", "DE"}, 64, few));

  const std::vector<qevpack::PackageEntry> files = {{"bacs.qev", few.bacs, ""}, {"bacsi.qev", few.bacsi, ""}};
  writeSeed(corpus + "update/dataset", package(7, files, qevpack::kDefaultChunkSize));
  writeSeed(corpus + "update/small_chunks",
            package(8, {{"notes.txt", bytesOf(std::string(300, 'x') + "release notes"), "/sdcard/notes.txt"}}, 64));
  writeSeed(corpus + "update/outside", package(9, {{"../escape", bytesOf("no"), ""}, {"a/b", bytesOf("x"), ""}}, 16));
  std::vector<uint8_t> cut = package(10, files, 4096);
  cut.resize(cut.size() / 2);
  writeSeed(corpus + "update/truncated", cut);
  writeSeed(corpus + "update/empty", {});
  writeSignatureSeeds(corpus);

  writeSeed(corpus + "text/street", bytesOf("1 high st.\nHIGH\nROAD\n\x20\x01\x05"));
  writeSeed(corpus + "text/names", bytesOf("The Royal Bank of Scotland plc\nN WALES & CO LIMITED\nST\n\xff\x00\x10"));
  writeSeed(corpus + "text/postcode", bytesOf("sw1a 1aa\nN1 2AB\nCRO 2AB\n\x90\x01\x20"));
  writeSeed(corpus + "text/wildcards", bytesOf("*ND*\nLONDON\nL*D^\n\x10\x00\x00"));
  writeSeed(corpus + "text/long",
            bytesOf(std::string(300, 'A') + " " + std::string(40, ' ') + "B\n" + std::string(270, 'Z') + "\n" +
                    std::string(258, '&') + "\n\x2c\x01\xfe"));
  writeSeed(corpus + "text/spaces", bytesOf("A     B\t12     \tC\nABC\nABD\n\x05\x00\xfd"));
  return 0;
}
