// qevpack end to end: key pairs, signed and unsigned packages, and the
// verdicts of verify, with the packer library as the second opinion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli_support.h"
#include "packer.h"

namespace {

using qevclitest::readBytes;
using qevclitest::ScratchDir;
using qevclitest::shell;
using qevclitest::writeBytes;
using qevclitest::writeText;

// Merges stderr into the captured output, since the tests look for verdicts and error messages in
// the same string.
qevclitest::Run qevpack(const std::string &args) { return shell(std::string(QEV_PACK) + " " + args + " 2>&1"); }

// Gives the permission bits without the file type, or 0 if the path cannot be read by stat. The
// tests below use 0 to mean that no such file was written.
mode_t modeOf(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Reads a key file and parses its text into raw bytes through the packer library, expecting the
// given length. A parse failure is recorded but does not end the test, so a caller that depends on
// the key must check its size.
std::vector<uint8_t> keyFile(const std::string &path, size_t bytes) {
  std::vector<uint8_t> key;
  const std::vector<uint8_t> raw = readBytes(path);
  EXPECT_TRUE(qevpack::parseKeyText(std::string(raw.begin(), raw.end()), bytes, &key)) << path;
  return key;
}

// Two small files to pack, and a key pair made by keygen.
class QevpackTest : public ::testing::Test {
 public:
  // Runs before each test of the fixture, so each has its own folder, files and key pair. A failed
  // ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    writeBytes(dir_ / "bacs.qev", bacs_);
    writeBytes(dir_ / "bacsi.qev", bacsi_);
    const auto r = qevpack("keygen --secret " + dir_ / "pack.sec" + " --public " + dir_ / "pack.pub");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // Lists the pair in the order that expected() uses. The order counts, because packages are
  // compared byte for byte.
  std::string files() const { return dir_ / "bacs.qev" + " " + dir_ / "bacsi.qev"; }
  // Builds the unsigned package in process, to hold against what the program writes. The entries
  // carry bare file names although the program is given full paths, so the program must strip the
  // folders.
  std::vector<uint8_t> expected(int32_t release) const {
    std::vector<uint8_t> p;
    std::string error;
    EXPECT_TRUE(qevpack::buildPackage(release, {{"bacs.qev", bacs_, ""}, {"bacsi.qev", bacsi_, ""}},
                                      qevpack::kDefaultChunkSize, &p, &error))
        << error;
    return p;
  }

  // The fields are public because the lambdas in WrongFilesAreRefusedAtOnce reach them through a
  // const QevpackTest reference, which protected access would not allow.
  ScratchDir dir_;
  // Written with parentheses to get 5000 copies of 'b'; braces would ask for a list of two values.
  const std::vector<uint8_t> bacs_ = std::vector<uint8_t>(5000, 'b');
  // Includes a zero byte and bytes above 0x7F, which would be lost or changed if the packer
  // treated contents as text.
  const std::vector<uint8_t> bacsi_ = {0, 1, 2, 3, 0xFF, 0x80};
};

TEST_F(QevpackTest, KeygenWritesAKeyPairWithPrivateAndPublicModes) {
  // Only the owner may read or write the secret key, while the public key is readable by everyone.
  EXPECT_EQ(modeOf(dir_ / "pack.sec"), 0600u);
  EXPECT_EQ(modeOf(dir_ / "pack.pub"), 0644u);
  const std::vector<uint8_t> secret = keyFile(dir_ / "pack.sec", qevpack::kSecretKeyBytes);
  const std::vector<uint8_t> pub = keyFile(dir_ / "pack.pub", qevpack::kPublicKeyBytes);
  // Ends the test if the key did not parse, since signing below needs all its bytes.
  ASSERT_EQ(secret.size(), qevpack::kSecretKeyBytes);
  // The secret key holds its public half: a package signed with it verifies.
  std::vector<uint8_t> p = expected(3);
  // Signs the package in place, so p is no longer the unsigned package after this call.
  ASSERT_TRUE(qevpack::signPackage(&p, secret));
  EXPECT_EQ(qevpack::verifyPackage(p, pub), qevpack::Verdict::Valid);
  // A second pair is a different one.
  ASSERT_EQ(qevpack("keygen --secret " + dir_ / "b.sec" + " --public " + dir_ / "b.pub").status, 0);
  EXPECT_NE(readBytes(dir_ / "b.pub"), readBytes(dir_ / "pack.pub"));
}

TEST_F(QevpackTest, KeygenNeverOverwritesAKeyFile) {
  const std::vector<uint8_t> secret = readBytes(dir_ / "pack.sec"), pub = readBytes(dir_ / "pack.pub");
  // Two paths for keygen and the one that the refusal must name. In the last case neither path
  // exists beforehand, yet the message must still say that the file exists.
  struct Case {
    std::string secretPath, publicPath, named;
  };
  const Case cases[] = {
      {dir_ / "pack.sec", dir_ / "new.pub", dir_ / "pack.sec"},  // the secret exists
      {dir_ / "new.sec", dir_ / "pack.pub", dir_ / "pack.pub"},  // the public key exists
      {dir_ / "same", dir_ / "same", dir_ / "same"},             // one file for both
  };
  for (const Case &c : cases) {
    const auto r = qevpack("keygen --secret " + c.secretPath + " --public " + c.publicPath);
    EXPECT_EQ(r.status, 2) << c.secretPath << " " << c.publicPath;
    EXPECT_NE(r.out.find(c.named + " already exists"), std::string::npos) << r.out;
    // Checked after each case. When the public path is taken, a secret key written first must be
    // removed again, or a half pair would remain and block the next keygen with that name.
    EXPECT_EQ(modeOf(dir_ / "new.sec"), 0u) << "a secret key without its public key was left";
    EXPECT_EQ(modeOf(dir_ / "same"), 0u);
  }
  // Beyond the refusal, the old keys must still hold the same bytes after all three attempts.
  EXPECT_EQ(readBytes(dir_ / "pack.sec"), secret);
  EXPECT_EQ(readBytes(dir_ / "pack.pub"), pub);
  EXPECT_EQ(modeOf(dir_ / "new.pub"), 0u);
  // Here the path is free but its folder does not exist, so the error comes from creating the file
  // and must name it.
  const auto r = qevpack("keygen --secret " + dir_ / "nofolder/x.sec" + " --public " + dir_ / "x.pub");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(dir_ / "nofolder/x.sec"), std::string::npos) << r.out;
}

TEST_F(QevpackTest, UnsignedPackageIsExactlyThePackersAndSignedDiffersOnlyInTheSignature) {
  ASSERT_EQ(qevpack("--release 7 -o " + dir_ / "plain.tmp" + " " + files()).status, 0);
  EXPECT_EQ(readBytes(dir_ / "plain.tmp"), expected(7));
  // Same release and files as the plain package, so that the signature is the one thing that can
  // differ.
  const auto r = qevpack("--release 7 --sign " + dir_ / "pack.sec" + " -o " + dir_ / "signed.tmp" + " " + files());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> plain = readBytes(dir_ / "plain.tmp"), signedPackage = readBytes(dir_ / "signed.tmp");
  // An unsigned package is as long as a signed one: the room for the signature is there either
  // way. Equal sizes also keep the loop below within both vectors.
  ASSERT_EQ(signedPackage.size(), plain.size());
  // Skips bytes 16 to 95, the 80 bytes that signing may change. Byte 15 before them and byte 96
  // after them must already match.
  for (size_t i = 0; i < plain.size(); ++i)
    if (i < 16 || i >= 96) {
      ASSERT_EQ(signedPackage[i], plain[i]) << "byte " << i;
    }
  EXPECT_EQ(qevpack::verifyPackage(signedPackage, keyFile(dir_ / "pack.pub", qevpack::kPublicKeyBytes)),
            qevpack::Verdict::Valid);
}

TEST_F(QevpackTest, VerifyGivesEachVerdictItsOwnStatus) {
  ASSERT_EQ(qevpack("--release 7 -o " + dir_ / "plain.tmp" + " " + files()).status, 0);
  ASSERT_EQ(qevpack("--release 7 --sign " + dir_ / "pack.sec" + " -o " + dir_ / "signed.tmp" + " " + files()).status, 0);
  ASSERT_EQ(qevpack("keygen --secret " + dir_ / "other.sec" + " --public " + dir_ / "other.pub").status, 0);
  std::vector<uint8_t> altered = readBytes(dir_ / "signed.tmp");
  // Flips one bit of the last byte, so a signature that did not reach the end of the package would
  // miss it.
  altered.back() ^= 1;
  writeBytes(dir_ / "altered.tmp", altered);
  std::vector<uint8_t> release = readBytes(dir_ / "signed.tmp");
  // Byte 0 lies before the signature area that starts at byte 16, so this shows that the leading
  // bytes are signed too.
  release[0] ^= 1;
  writeBytes(dir_ / "release.tmp", release);
  // Three bytes are too few to reach the signature area. The expected verdict is "not signed", not
  // a read error.
  writeBytes(dir_ / "short.tmp", {'Q', 'E', 'V'});
  writeText(dir_ / "bad.pub", "not a key\n");
  const std::vector<uint8_t> secret = readBytes(dir_ / "pack.sec");
  // A well-formed key of the wrong kind: verify must refuse a secret key passed as the public one.
  writeText(dir_ / "secret_as_public.pub", std::string(secret.begin(), secret.end()));

  // Key and package are file names within dir_, and says is a piece of text that the output must
  // contain.
  struct Case {
    const char *key, *package;
    int status;
    const char *says;
  };
  // Status 0 is valid, 3 not signed, 4 another key, 5 altered, and 2 an input that cannot be used.
  // A package signed by another key must be told apart from an altered one, though neither
  // verifies with the key given.
  const Case cases[] = {
      {"pack.pub", "signed.tmp", 0, "valid"},
      {"pack.pub", "plain.tmp", 3, "NOT SIGNED"},
      {"pack.pub", "short.tmp", 3, "NOT SIGNED"},
      {"other.pub", "signed.tmp", 4, "signed by another key"},
      {"pack.pub", "altered.tmp", 5, "ALTERED"},
      {"pack.pub", "release.tmp", 5, "ALTERED"},
      {"bad.pub", "signed.tmp", 2, "bad.pub is not a public key file"},
      {"secret_as_public.pub", "signed.tmp", 2, "secret_as_public.pub is not a public key file"},
      {"missing.pub", "signed.tmp", 2, "missing.pub"},
      {"pack.pub", "missing.tmp", 2, "missing.tmp"},
  };
  for (const Case &c : cases) {
    const auto r = qevpack("verify --public-key " + dir_ / c.key + " " + dir_ / c.package);
    EXPECT_EQ(r.status, c.status) << c.key << " " << c.package << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.key << " " << c.package << "\n" << r.out;
  }
}

TEST_F(QevpackTest, SigningWithAnythingButASecretKeyWritesNothing) {
  writeText(dir_ / "junk.sec", "zz\n");
  // A public key, text that is no key, and a file that does not exist: each must be named in the
  // error and leave no output.
  for (const std::string &key : {dir_ / "pack.pub", dir_ / "junk.sec", dir_ / "missing.sec"}) {
    const auto r = qevpack("--release 7 --sign " + key + " -o " + dir_ / "out.tmp" + " " + files());
    EXPECT_EQ(r.status, 2) << key;
    EXPECT_NE(r.out.find(key), std::string::npos) << r.out;
    EXPECT_EQ(modeOf(dir_ / "out.tmp"), 0u) << key;
  }
}

// The search index beside "bacs.qev" travels with the pair, unless it is
// listed already or left out on purpose.
TEST_F(QevpackTest, PacksTheSearchIndexBesideThePair) {
  const std::vector<uint8_t> index = {'x', 'y'};
  writeBytes(dir_ / "bacsx.qev", index);
  std::vector<uint8_t> withIndex;
  std::string error;
  ASSERT_TRUE(qevpack::buildPackage(4, {{"bacs.qev", bacs_, ""}, {"bacsi.qev", bacsi_, ""}, {"bacsx.qev", index, ""}},
                                    qevpack::kDefaultChunkSize, &withIndex, &error))
      << error;
  struct Case {
    std::string args;
    std::vector<uint8_t> package;
  };
  // The index is found beside the pair, or listed by hand and still packed once, or left out by
  // the option, which gives the same bytes as a package made without an index.
  const Case cases[] = {{files(), withIndex},
                        {files() + " " + dir_ / "bacsx.qev", withIndex},
                        {"--no-search-index " + files(), expected(4)}};
  for (const Case &c : cases) {
    // The same output path is used in each round, so a package must replace the one already there.
    const auto r = qevpack("--release 4 -o " + dir_ / "update.tmp" + " " + c.args);
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.out;
    EXPECT_EQ(readBytes(dir_ / "update.tmp"), c.package) << c.args;
  }
  // bacsx.qev does lie in this folder, but the list holds only bacsi.qev of the pair, so it must
  // come back unchanged.
  const std::vector<std::string> other = {dir_ / "bacsi.qev", dir_ / "pack.pub"};
  EXPECT_EQ(qevpack::withSearchIndex(other), other) << "without bacs.qev, no index";
}

// A folder, a FIFO, a device, an oversized or a missing file given as a
// file to pack, a key or a package to verify: one line naming it and what is
// wrong, exit status 2, nothing written.
TEST_F(QevpackTest, WrongFilesAreRefusedAtOnce) {
  // One place where a path is taken, with its size limit as the messages word it. Key files have a
  // much smaller limit than packages, so the bad inputs are made anew for each place.
  struct Place {
    const char *what;
    std::string limit;
    std::string (*args)(const std::string &path, const QevpackTest &t);
  };
  const Place places[] = {
      {"a file to pack", "256 MiB",
       [](const std::string &p, const QevpackTest &t) { return "--release 3 -o " + t.dir_ / "out.tmp" + " " + p; }},
      {"the search index beside a pair", "256 MiB",
       [](const std::string &p, const QevpackTest &t) {
         // Keeps the path up to and including its last slash, so ".../pair/bacsx.qev" gives
         // ".../pair/". The command then names the pair alone, and the packer has to come upon the
         // index by itself.
         const std::string folder = p.substr(0, p.rfind('/') + 1);
         return "--release 3 -o " + t.dir_ / "out.tmp" + " " + folder + "bacs.qev " + folder + "bacsi.qev";
       }},
      {"a secret key", "4 KiB",
       [](const std::string &p, const QevpackTest &t) {
         return "--release 3 --sign " + p + " -o " + t.dir_ / "out.tmp" + " " + t.files();
       }},
      {"a public key", "4 KiB",
       [](const std::string &p, const QevpackTest &t) {
         // bacs.qev is no signed package, but the exact error expected below is about the key, so
         // the key must be refused before any verdict.
         return "verify --public-key " + p + " " + t.dir_ / "bacs.qev";
       }},
      {"a package to verify", "256 MiB",
       [](const std::string &p, const QevpackTest &t) { return "verify --public-key " + t.dir_ / "pack.pub" + " " + p; }},
  };
  for (const Place &place : places) {
    const qevclitest::BadInputs bad(place.limit);
    for (const qevclitest::BadInput &in : bad.all()) {
      // The index beside a pair: a link of its name to the bad input (no
      // index is no fault).
      std::string path = in.path;
      if (std::string(place.what) == "the search index beside a pair") {
        path = bad.dir() / "pair/bacsx.qev";
        // -f replaces the link of the previous round. -n treats an existing link to a folder as
        // the link itself; without it, the round after the folder case would put its link inside
        // that folder.
        ASSERT_EQ(shell("mkdir -p " + bad.dir() / "pair" + " && cp " + files() + " " + bad.dir() / "pair" +
                        " && ln -sfn '" + in.path + "' " + path).status,
                  0);
        // A dangling link counts as no index at all, so packing would succeed and there is no
        // error to compare.
        if (std::string(in.what) == "a missing file") continue;
      }
      std::string err;
      const auto r = qevclitest::bounded(std::string(QEV_PACK) + " " + place.args(path, *this), &err, dir_);
      EXPECT_EQ(r.status, 2) << place.what << ", " << in.what << "\n" << err;
      // For the index beside a pair, path is the link's name, so the message must name the file as
      // the packer found it and not the link's target.
      EXPECT_EQ(err, "qevpack: " + path + ": " + in.message + "\n") << place.what << ", " << in.what;
      EXPECT_EQ(modeOf(dir_ / "out.tmp"), 0u) << place.what << ", " << in.what;
    }
  }
  const std::string help = qevpack("--help").out;
  EXPECT_NE(help.find("each file to pack at most 256 MiB"), std::string::npos) << help;
  EXPECT_NE(help.find("a key file at most 4 KiB"), std::string::npos) << help;
}

// Uses a plain folder instead of the fixture, since no key pair is needed.
TEST(Qevpack, PackingNeedsAReleaseAndFiles) {
  ScratchDir dir;
  writeText(dir / "a", "a");
  // In turn: files without a release, a release without files, and no arguments at all.
  for (const std::string &args : {"-o " + dir / "out.tmp" + " " + dir / "a", "--release 3 -o " + dir / "out.tmp", std::string()}) {
    EXPECT_EQ(qevpack(args).status, 2) << args;
    EXPECT_EQ(modeOf(dir / "out.tmp"), 0u) << args;
  }
  // The command line is complete this time, so the error is about the missing file and must name
  // it.
  const auto missing = qevpack("--release 3 -o " + dir / "out.tmp" + " " + dir / "nofile");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find(dir / "nofile"), std::string::npos) << missing.out;
  EXPECT_EQ(qevpack("--help").status, 0);
}

}  // namespace
