// The data directory when a host has filled VQDir to its last byte without a
// terminator: nothing past its 255 bytes is read, and the directory is cut at
// 254 characters as SetDataPath cuts a longer path.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "format/data_dir.h"
#include "state/registry.h"
#include "qevbank.h"
#include "support/test_support.h"

namespace {

using qevtest::EngineTest;
using qevtest::TempDir;

// Puts `text` at the start of VQDir and `fill` in every byte after it, the
// last one included: no terminator anywhere.
void fillUnterminated(const std::string &text, char fill) {
  // Filling first and copying second leaves `fill` only in the bytes `text` does not reach; a text
  // of the full 255 bytes leaves none of it. The std::min keeps a longer text from writing past
  // the array.
  std::memset(VQDir, fill, sizeof VQDir);
  std::memcpy(VQDir, text.data(), std::min(text.size(), sizeof VQDir));
}

// `name` also becomes the suffix of the generated test name, so it has to be unique in the list
// and made of letters, digits or underscores, as GoogleTest requires.
struct Operation {
  const char *name;
  std::function<long()> run;
};

class UnterminatedDataDir : public EngineTest, public ::testing::WithParamInterface<Operation> {};

// The directory of 'q' bytes names no existing folder, so each call must fail at opening its
// files. The call may shorten only its own copy, qev::bacsDir: that one ends at 254 characters
// while VQDir keeps all 255 bytes.
TEST_P(UnterminatedDataDir, NoDataSetAndVQDirLeftAsItWas) {
  fillUnterminated("", 'q');
  // Compared by memcmp over the full size, since a string comparison would run off the end of an
  // array without a terminator.
  char before[sizeof VQDir];
  std::memcpy(before, VQDir, sizeof before);
  EXPECT_EQ(GetParam().run(), QEV_ERR_OPENING_FILES) << GetParam().name;
  EXPECT_EQ(std::memcmp(VQDir, before, sizeof before), 0) << GetParam().name;
  EXPECT_EQ(strnlen(qev::bacsDir, sizeof qev::bacsDir), qev::kDataDirMax) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    EngineOperations, UnterminatedDataDir,
    ::testing::Values(Operation{"JumpToRecord", [] { return JumpToRecord(2); }},
                      Operation{"BankGetFirst",
                                [] {
                                  SearchRec q{};
                                  std::strcpy(q.lookup, "401276");
                                  long flags = 0;
                                  return BankGetFirst(&q, &flags);
                                }},
                      Operation{"GetFirstRedirect",
                                [] {
                                  char code[9] = "401276";
                                  return GetFirstRedirect(code);
                                }},
                      Operation{"ValidateAcc3",
                                [] {
                                  long flags = 0, type = 0, needRoll = 0;
                                  char sortCode[255] = "401276", account[255] = "12345678", roll[255] = "";
                                  char iban[255] = "", country[256] = "";
                                  return ValidateAcc3(&flags, sortCode, account, &type, roll, &needRoll, iban,
                                                      country);
                                }},
                      Operation{"ValidateCard", [] { return ValidateCard(2, "4111111111111111", ""); }}),
    [](const ::testing::TestParamInfo<Operation> &info) { return std::string(info.param.name); });

// Repeated separators still name the same folder, so the padded path opens the data set. If the
// 255th byte were taken in, the path would end in "/X", which does not exist, and the jump would
// fail.
TEST_F(EngineTest, UnterminatedDataDirIsCutAt254Characters) {
  TempDir dir;
  qevbuild::DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  qevtest::writeImage(qevtest::build(s), dir);
  // The folder padded with separators to 254 characters, then one more byte
  // where a terminator would go.
  std::string folder = dir.path();
  // resize must lengthen the path here; on a longer one it would cut the folder's name instead.
  ASSERT_LT(folder.size(), qev::kDataDirMax);
  folder.resize(qev::kDataDirMax, '/');
  fillUnterminated(folder, 'X');
  EXPECT_EQ(JumpToRecord(1), QEV_OK);
  EXPECT_EQ(std::string(qev::bacsDir), folder);
}

// `length` is what dataDirLength gives whatever the value of `cap`; `fits` is what copyDataDir
// returns for a buffer of `cap` bytes, terminator included.
struct CopyCase {
  const char *what;
  std::string text;  // VQDir's bytes; shorter than 255 means terminated
  size_t cap;
  bool fits;
  size_t length;
};

class CopyDataDir : public EngineTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyDataDir, BoundedByVQDir) {
  const CopyCase &c = GetParam();
  // The extra byte is the terminator, so 254 characters fill VQDir exactly and still count as
  // terminated.
  if (c.text.size() < sizeof VQDir)
    std::memcpy(VQDir, c.text.c_str(), c.text.size() + 1);
  else
    fillUnterminated(c.text, c.text.back());
  EXPECT_EQ(qev::dataDirLength(), c.length) << c.what;
  // Larger than the biggest `cap` of 255, so out[c.cap] below is always a byte of this array.
  char out[300];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(qev::copyDataDir(out, c.cap), c.fits) << c.what;
  // Tested before `fits`, which is false here too: with no room even for a terminator, the buffer
  // must stay untouched.
  if (c.cap == 0) {
    EXPECT_EQ(out[0], '#') << c.what;  // nothing written
  } else if (c.fits) {
    EXPECT_EQ(std::string(out), c.text.substr(0, c.length)) << c.what;
  } else {
    // A directory that does not fit gives an empty string, not a shortened path.
    EXPECT_EQ(out[0], '\0') << c.what;
  }
  EXPECT_EQ(out[c.cap], '#') << c.what;  // nothing past the buffer
}

// "/data/vq/" has 9 characters and needs 10 bytes with its terminator, so a `cap` of 10 fits and 9
// does not. The 255 unterminated bytes count as 254 and fit in 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyDataDir,
    ::testing::Values(CopyCase{"terminated", "/data/vq/", 255, true, 9},
                      CopyCase{"exactly fits", "/data/vq/", 10, true, 9},
                      CopyCase{"one byte short", "/data/vq/", 9, false, 9},
                      CopyCase{"empty buffer", "/data/vq/", 0, false, 9},
                      CopyCase{"empty directory", "", 1, true, 0},
                      CopyCase{"254 characters", std::string(254, 'a'), 255, true, 254},
                      CopyCase{"unterminated", std::string(255, 'b'), 255, true, 254},
                      CopyCase{"unterminated, small buffer", std::string(255, 'c'), 100, false, 254}));

}  // namespace
