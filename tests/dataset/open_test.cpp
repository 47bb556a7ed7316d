// Recognising and opening a data-set pair: the format-version rules, the
// header directory and tail, and files that are short or corrupt.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "core/engine_state.h"
#include "format/reader.h"
#include "state/registry.h"
#include "qevbank.h"
#include "support/platform_tables.h"
#include "support/test_support.h"

namespace {

using qevtest::EngineTest;
using qevtest::TempDir;

// Builds small data-set pairs in memory, alters chosen bytes or lengths, writes them to a
// temporary folder and checks whether the engine opens them and what it then holds. The table
// tests run one body over many cases: OpenTable changes the contents, NotARegularFile replaces a
// file with a FIFO, folder or link. The single tests that follow inspect the decoded fields in
// slot 0 and the file lengths, which relies on the first open of a test landing in that slot. The
// Reader tests work below that level, on one plain file and on the byte decoders.
qevbuild::DatasetSource twoBranches(int32_t version) {
  qevbuild::DatasetSource s;
  s.formatVersion = version;
  s.branches = {qevtest::sampleBranch(401276), qevtest::sampleBranch(81122)};
  return s;
}

// Stores v least significant byte first, whatever the host: 999 (0x3E7) becomes E7 03 00 00.
// Nothing checks the range, so the caller must ensure that at + 4 does not exceed the vector's
// size.
void putLE32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns the slot the data set was loaded into, or a negative value when the pair is refused.
long openIn(const TempDir &dir) { return qev::vqLoadDataset("", dir.path().c_str(), 1); }

// A change to a freshly built image and whether the pair must still open.
struct OpenCase {
  const char *what;
  int32_t version;
  // Runs on the image in memory before it is written, so the engine sees only the altered files.
  std::function<void(qevbuild::DatasetImage &)> change;
  bool opens;
};

class OpenTable : public EngineTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTable, VersionAndShapeRules) {
  const OpenCase &c = GetParam();
  qevbuild::DatasetImage image = qevtest::build(twoBranches(c.version));
  c.change(image);
  TempDir dir;
  qevtest::writeImage(image, dir);
  const long slot = openIn(dir);
  EXPECT_EQ(slot >= 0, c.opens) << c.what;
  if (slot < 0) {
    // A refused pair must leave no trace: a handle still set in some slot would mean bacs.qev
    // stayed open after the failure.
    for (const datasetType &set : qev::dataset) EXPECT_EQ(set.bacsHandle, nullptr) << c.what;
    EXPECT_EQ(qev::datasets, 0) << c.what;
  }
}

auto noChange = [](qevbuild::DatasetImage &) {};
// Counts from the end, so 1 is the last byte; the image must hold at least fromEnd bytes. XOR with
// 1 guarantees a different value whatever the byte was, which setting a constant would not.
auto flipTailByte(size_t fromEnd) {
  return [fromEnd](qevbuild::DatasetImage &im) { im.bacsi[im.bacsi.size() - fromEnd] ^= 0x01; };
}

// The sizes sit on either side of each limit. The header takes 103 bytes: 24 longs (96), a
// three-byte length and one more long, so 102 fails and 103 opens in format 1000. The tail takes
// 112 bytes and is needed from format 1500 in these cases, so 111 fails there.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenTable,
    ::testing::Values(
        OpenCase{"format 2000 with its signature", 2000, noChange, true},
        OpenCase{"format 999 is not a data set", 2000, [](qevbuild::DatasetImage &im) { putLE32(im.bacs, 0, 999); },
                 false},
        OpenCase{"a negative version word", 2000,
                 [](qevbuild::DatasetImage &im) { putLE32(im.bacs, 0, 0xFFFFFFFF); }, false},
        OpenCase{"format 1000 opens whatever its tail holds", 1000,
                 [](qevbuild::DatasetImage &im) { im.bacsi.resize(im.bacsi.size() + 112, 0x77); }, true},
        OpenCase{"format 1500 ignores the signature", 1500, flipTailByte(1), true},
        OpenCase{"format 2000, signature byte 1 changed", 2000, flipTailByte(5), false},
        OpenCase{"format 2000, signature byte 2 changed", 2000, flipTailByte(4), false},
        OpenCase{"format 2000, signature byte 3 changed", 2000, flipTailByte(3), false},
        OpenCase{"format 2000, signature byte 4 changed", 2000, flipTailByte(2), false},
        OpenCase{"format 2000, signature byte 5 changed", 2000, flipTailByte(1), false},
        OpenCase{"bacs.qev of 3 bytes", 2000, [](qevbuild::DatasetImage &im) { im.bacs.resize(3); }, false},
        OpenCase{"bacs.qev empty", 2000, [](qevbuild::DatasetImage &im) { im.bacs.clear(); }, false},
        OpenCase{"bacsi.qev shorter than its header", 1000,
                 [](qevbuild::DatasetImage &im) { im.bacsi.resize(102); }, false},
        OpenCase{"bacsi.qev of exactly the header", 1000,
                 [](qevbuild::DatasetImage &im) { im.bacsi.resize(103); }, true},
        OpenCase{"bacsi.qev shorter than its tail", 1500,
                 [](qevbuild::DatasetImage &im) { im.bacsi.resize(111); }, false},
        OpenCase{"bacsi.qev empty, format 2000", 2000, [](qevbuild::DatasetImage &im) { im.bacsi.clear(); },
                 false},
        OpenCase{"header pointers far beyond the file", 2000,
                 [](qevbuild::DatasetImage &im) {
                   // Overwrites the 24 longs at offsets 0 to 92; the next two lines do the same
                   // for the long at 99 and the first one of the tail. The pair is still expected
                   // to open, so a successful open says nothing about whether these positions lie
                   // inside the file.
                   for (size_t at = 0; at + 4 <= 96; at += 4) putLE32(im.bacsi, at, 0x7FFFFFF0);
                   putLE32(im.bacsi, 99, 0x7FFFFFF0);
                   putLE32(im.bacsi, im.bacsi.size() - 112, 0x7FFFFFF0);
                 },
                 true}));

TEST_F(EngineTest, MissingBacsiClosesBacs) {
  TempDir dir;
  qevtest::writeImage(qevtest::build(twoBranches(2000)), dir);
  ASSERT_EQ(std::remove(dir.file("bacsi.qev").c_str()), 0);
  EXPECT_EQ(openIn(dir), -1);
  // bacs.qev is present and good here, so this catches a handle left over when the second file of
  // the pair cannot be opened.
  EXPECT_EQ(qev::dataset[0].bacsHandle, nullptr);
  EXPECT_EQ(qev::datasets, 0);
}

TEST_F(EngineTest, MissingBacsFailsTheOpen) {
  TempDir dir;
  EXPECT_EQ(openIn(dir), -1);
}

// A data file replaced by something that is not a regular file.  A FIFO
// would block an ordinary open until a writer came, with the engine's lock
// held; every such file is refused at once and the operation reports -4.
struct SpecialFileCase {
  const char *what;
  const char *name;  // the data file replaced
  // Returns 0 on success, as mkfifo, mkdir and symlink do; the test asserts it, so a file that
  // could not be created is not mistaken for a refusal.
  std::function<int(const std::string &path)> make;
};

class NotARegularFile : public EngineTest, public ::testing::WithParamInterface<SpecialFileCase> {};

TEST_P(NotARegularFile, RefusedWithoutWaiting) {
  const SpecialFileCase &c = GetParam();
  TempDir dir;
  qevtest::writeImage(qevtest::build(twoBranches(2000)), dir);
  const std::string path = dir.file(c.name);
  ASSERT_EQ(std::remove(path.c_str()), 0) << c.what;
  ASSERT_EQ(c.make(path), 0) << c.what;
  SetDataPath(dir.path().c_str());
  EXPECT_EQ(JumpToRecord(1), QEV_ERR_OPENING_FILES) << c.what;
  for (const datasetType &set : qev::dataset) EXPECT_EQ(set.bacsHandle, nullptr) << c.what;
  // The second call shows that the first refusal left no half-open state that would let a retry
  // through or make it wait.
  EXPECT_EQ(JumpToRecord(1), QEV_ERR_OPENING_FILES) << c.what << ": the retry is refused too";
}

auto makeFifo = [](const std::string &path) { return mkfifo(path.c_str(), 0600); };

INSTANTIATE_TEST_SUITE_P(
    Cases, NotARegularFile,
    ::testing::Values(SpecialFileCase{"bacs.qev a FIFO", "bacs.qev", makeFifo},
                      SpecialFileCase{"bacsi.qev a FIFO", "bacsi.qev", makeFifo},
                      SpecialFileCase{"bacs.qev a link to a FIFO", "bacs.qev",
                                      [](const std::string &path) {
                                        // The FIFO gets a name of its own and the link takes the
                                        // data file's name, so the engine meets it only by
                                        // following the link.
                                        const std::string fifo = path + ".fifo";
                                        return mkfifo(fifo.c_str(), 0600) == 0 ? symlink(fifo.c_str(), path.c_str())
                                                                               : -1;
                                      }},
                      SpecialFileCase{"bacsi.qev a folder", "bacsi.qev",
                                      [](const std::string &path) { return mkdir(path.c_str(), 0700); }},
                      SpecialFileCase{"bacs.qev a link to a device", "bacs.qev",
                                      [](const std::string &path) { return symlink("/dev/zero", path.c_str()); }}));

TEST_F(EngineTest, HeaderDirectoryAndTailAreDecodedByOffset) {
  qevbuild::DatasetImage image = qevtest::build(twoBranches(2000));
  // Every header long gets its own value: 1000 + offset.
  for (size_t at = 0; at + 4 <= 96; at += 4) putLE32(image.bacsi, at, static_cast<uint32_t>(1000 + at));
  image.bacsi[96] = 0x01;  // validationBuildingLen, three bytes: 0x030201
  image.bacsi[97] = 0x02;
  image.bacsi[98] = 0x03;
  putLE32(image.bacsi, 99, 0x0A0B0C0D);
  // The tail is found from the end of the file, not from a header field. Only its first twelve
  // bytes are changed below; the signature in the last five stays intact, or format 2000 would
  // refuse to open.
  const size_t tail = image.bacsi.size() - 112;
  putLE32(image.bacsi, tail, 5001);
  putLE32(image.bacsi, tail + 4, 40);
  putLE32(image.bacsi, tail + 8, 5003);
  TempDir dir;
  qevtest::writeImage(image, dir);
  ASSERT_EQ(openIn(dir), 0);
  const datasetType &d = qev::dataset[0];
  // Listed in the order of the file, so the index gives the offset: entry 5, bankIndexEnd, is read
  // from offset 20 and must hold 1020. Two fields swapped in the decoder would both fail.
  const int32_t expected[24] = {
      d.pCodeIndex,          d.pCodeIndexEnd,       d.branchIndex,         d.branchIndexEnd,
      d.bankIndex,           d.bankIndexEnd,        d.townIndex,           d.townIndexEnd,
      d.STDIndex,            d.STDIndexEnd,         d.aliasPcodeIndex,     d.aliasPcodeIndexEnd,
      d.BICIndex,            d.BICIndexEnd,         d.redirectIndex,       d.redirectIndexEnd,
      d.bankCodeIndex,       d.bankCodeIndexEnd,    d.validationCodeStart, d.validationCodeRecs,
      d.validationRedirectStart, d.validationRedirectRecs, d.validationBuildingStart,
      d.validationBuildingRecs};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(expected[i], 1000 + 4 * i) << "field at offset " << 4 * i;
  EXPECT_EQ(d.validationBuildingLen, 0x030201);
  EXPECT_EQ(d.validationBINRanges, 0x0A0B0C0D);
  EXPECT_EQ(d.crushRec2Pos, 5001);
  EXPECT_EQ(d.crushRec2Len, 40);
  EXPECT_EQ(d.ibanCountry, 5003);
  EXPECT_EQ(qev::lofBacsi, static_cast<long>(image.bacsi.size()));
}

TEST_F(EngineTest, Format1000HasNoExtensionOrIbanTable) {
  qevbuild::DatasetImage image = qevtest::build(twoBranches(1000));
  image.bacsi.resize(image.bacsi.size() + 112, 0x11);  // a tail the engine must not read
  TempDir dir;
  qevtest::writeImage(image, dir);
  // Planted before the open so that the zeros below prove the fields are cleared, not merely left
  // untouched.
  qev::dataset[0].crushRec2Pos = 77;  // stale values from an earlier data set
  qev::dataset[0].ibanCountry = 77;
  ASSERT_EQ(openIn(dir), 0);
  EXPECT_EQ(qev::dataset[0].crushRec2Pos, 0);
  EXPECT_EQ(qev::dataset[0].ibanCountry, 0);
}

TEST_F(EngineTest, RecordCountIgnoresATrailingPartialRecord) {
  qevbuild::DatasetImage image = qevtest::build(twoBranches(2000));
  ASSERT_EQ(image.bacs.size(), 4u * 594);  // version record, two branches, end marker
  image.bacs.resize(image.bacs.size() + 100, 0);
  TempDir dir;
  qevtest::writeImage(image, dir);
  ASSERT_EQ(openIn(dir), 0);
  // The length keeps the extra bytes, 2476 in all; the integer division by 594 drops them and
  // still gives 4 records.
  EXPECT_EQ(qev::lofBacs, 4L * 594 + 100);
  EXPECT_EQ(qev::lofBacs / QEV_RECORD_SIZE, 4);
}

TEST(Reader, ReadsAreAllOrNothing) {
  TempDir dir;
  qevtest::writeBytes(dir.file("f"), {1, 2, 3, 4, 5, 6});
  qevDataFile *f = qev::openDataFile(dir.file("f").c_str());
  ASSERT_NE(f, nullptr);
  uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  const qevtest::ReadFaults reads;
  // Offset 2 plus 4 bytes ends exactly at the file's length of 6, the furthest a read may reach.
  EXPECT_TRUE(qev::readBytes(f, 2, out, 4));
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[3], 6);
  uint8_t untouched[4] = {9, 9, 9, 9};
  // The refusals, in turn: one byte past the end (3 + 4 = 7), a negative offset, an offset so
  // large that adding the length would overflow, and no file. The buffer must keep its 9s after
  // all of them.
  EXPECT_FALSE(qev::readBytes(f, 3, untouched, 4));
  EXPECT_FALSE(qev::readBytes(f, -1, untouched, 1));
  EXPECT_FALSE(qev::readBytes(f, INT64_MAX, untouched, 1));
  EXPECT_FALSE(qev::readBytes(nullptr, 0, untouched, 1));
  for (uint8_t b : untouched) EXPECT_EQ(b, 9);
  EXPECT_EQ(reads.refused(), 4u);
  EXPECT_TRUE(qev::readBytes(f, 6, untouched, 0));  // an empty read at the end is inside
  long v = 42;
  // Four bytes from offset 3 would also end at 7; a failed readLong leaves the caller's value as
  // it was.
  EXPECT_FALSE(qev::readLong(f, 3, &v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(qev::readLong(f, 0, &v));
  EXPECT_EQ(v, 0x04030201);
  qev::closeDataFile(f);
}

TEST(Reader, DecodesLittleEndianWhateverTheHost) {
  // The 32-bit and 16-bit decoders extend the sign, so FE FF is -2; the 24-bit one does not, and
  // FE FF FF stays the positive 0xFFFFFE.
  const uint8_t b[4] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(qev::le32(b), -2);
  EXPECT_EQ(qev::le16(b), -2);
  EXPECT_EQ(qev::le24(b), 0xFFFFFE);
}

}  // namespace
