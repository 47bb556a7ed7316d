// Writes the small data set the Java tests read: a few branches with known
// fields, bank names in the bank-code index, and raw bytes that are not
// UTF-8 in single-character fields.  Beside it, for the update tests, a
// public key and packages of that data set signed with its secret key or
// with another one.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dataset_writer.h"
#include "packer.h"

namespace {

bool writeBytes(const std::string &path, const void *data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char *>(data), static_cast<std::streamsize>(n));
  out.close();
  return static_cast<bool>(out);
}

// A package of the data set with this release, signed with `secretKey`.
bool writeSigned(const std::string &path, int32_t release, const qevbuild::DatasetImage &image,
                 const std::vector<uint8_t> &secretKey, std::string *error) {
  std::vector<uint8_t> package;
  if (!qevpack::buildPackage(release, {{"bacs.qev", image.bacs, ""}, {"bacsi.qev", image.bacsi, ""}},
                             qevpack::kDefaultChunkSize, &package, error))
    return false;
  if (!qevpack::signPackage(&package, secretKey) || !writeBytes(path, package.data(), package.size())) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// update_key.pub; signed_update.tmp (release 5) and signed_older.tmp
// (release 4) signed with its key; other_key_update.tmp (release 6) signed
// with another key.
bool writeSignedPackages(const std::string &dir, const qevbuild::DatasetImage &image, std::string *error) {
  qevpack::KeyPair keys, other;
  if (!qevpack::generateKeyPair(&keys) || !qevpack::generateKeyPair(&other)) {
    *error = "no random source for keys";
    return false;
  }
  const std::string pub = qevpack::keyText(keys.publicKey);
  if (!writeBytes(dir + "/update_key.pub", pub.data(), pub.size())) {
    *error = "cannot write " + dir + "/update_key.pub";
    return false;
  }
  return writeSigned(dir + "/signed_update.tmp", 5, image, keys.secretKey, error) &&
         writeSigned(dir + "/signed_older.tmp", 4, image, keys.secretKey, error) &&
         writeSigned(dir + "/other_key_update.tmp", 6, image, other.secretKey, error);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: java_fixture DIR\n");
    return 2;
  }
  using qevbuild::BranchRecord;
  BranchRecord cardiff;
  cardiff.sortCode = 81122;
  cardiff.subBranchSuffix = 7;
  cardiff.bankBIC = "WSMBGB21";
  cardiff.branchBIC = "CDF";
  cardiff.branchName = "CARDIFF QUEEN STREET";
  cardiff.shortBranchTitle = "CARDIFF QUEEN ST";
  cardiff.ownerBankShortName = "WESTERN SAMPLE";
  cardiff.ownerBankFullName = "WESTERN SAMPLE BANK LIMITED";
  cardiff.ownerBankCode = 812;
  cardiff.majorLocationName = "CARDIFF";
  cardiff.street = "40 QUEEN STREET";
  cardiff.town = "CARDIFF";
  cardiff.postcode = "CF10 2GP";
  cardiff.stdCode = 29;
  cardiff.phone = 20345678;
  cardiff.bacsStatus = "M";
  cardiff.bacsLastChange = qevbuild::dateNumber(14, 3, 2022);
  cardiff.bacsSettlementBank = 4012;
  cardiff.bacsAllowed = 101;
  cardiff.CCCCStatus = "M";
  cardiff.CCCCReturnIndicator = static_cast<char>(0xE9);  // a Latin-1 byte, not UTF-8
  cardiff.extension.FPSStatus = 'M';
  cardiff.extension.FPSAgencyType = static_cast<char>(0xC3);  // the first byte of a cut character
  cardiff.extension.FPSSettlementBank = 4012;
  cardiff.extension.Phone2 = 20345679;
  cardiff.extension.StdCode2 = 29;

  BranchRecord leeds;
  leeds.sortCode = 401276;
  leeds.branchName = "";
  leeds.shortBranchTitle = "LEEDS BRIGGATE";
  leeds.ownerBankShortName = "NORTHERN EXAMPLE";
  leeds.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
  leeds.ownerBankCode = 4012;
  leeds.minorLocationName = "BRIGGATE";
  leeds.majorLocationName = "LEEDS";
  leeds.town = "LEEDS";
  leeds.bacsStatus = "M";

  BranchRecord dublin;
  dublin.sortCode = 900010;
  dublin.branchName = "DUBLIN GRAFTON STREET";
  dublin.ownerBankShortName = "EMERALD TEST";
  dublin.ownerBankFullName = "EMERALD TEST BANK";
  dublin.ownerBankCode = 9000;
  dublin.stdCode = -3531;
  dublin.phone = 6712345;
  dublin.bacsStatus = "I";
  dublin.bacsSettlementSection = -3531;
  dublin.bacsSettlementSubSection = 6712346;

  qevbuild::DatasetSource source;
  source.branches = {cardiff, leeds, dublin};
  // Records: 2 = 081122, 3 = 401276, 4 = 900010.
  qevbuild::PlacedTable index;
  const std::pair<int, int> entries[] = {{812, 2}, {4012, 3}, {9000, 4}, {32767, 0}};
  for (const auto &e : entries) {
    const size_t at = index.bytes.size();
    index.bytes.resize(at + 6);
    index.bytes[at] = static_cast<uint8_t>(e.first);
    index.bytes[at + 1] = static_cast<uint8_t>(e.first >> 8);
    qevbuild::putLE32(&index.bytes[at + 2], e.second);
  }
  index.pointers = {{qevbuild::kBankCodeIndex, 6}};
  source.header.set(qevbuild::kBankCodeIndexEnd, 2);
  source.tables = {index};

  qevbuild::DatasetImage image;
  std::string error;
  const std::string dir = argv[1];
  std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0 || !qevbuild::buildDataset(source, &image, &error) ||
      !qevbuild::writeDataset(image, dir, &error) || !writeSignedPackages(dir, image, &error)) {
    std::fprintf(stderr, "java_fixture: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
