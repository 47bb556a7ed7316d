// Corrupt search tables: every case answers with a result code, reads
// nothing outside the files and ends.
#include <gtest/gtest.h>

#include <functional>

#include "format/reader.h"
#include "search_fixture.h"

namespace {

using qevtest::fieldRequest;
using qevtest::lookupRequest;

// Edits the built tables in place: image is a reference, so each change lands in the data set the
// test later writes to disk. The offset helpers read header slots and rows as they stand at the
// call, so a case must take an offset before it damages the slot or pointer that leads there.
struct Image {
  qevbuild::DatasetImage &image;
  int32_t header(size_t at) const { return qev::le32(&image.bacsi[at]); }
  // The checked access is to the last of the four bytes, then steps back to the first, so a write
  // that would run past the end throws instead of spilling over.
  void put32(size_t at, int32_t v) { qevbuild::putLE32(&image.bacsi.at(at + 3) - 3, v); }
  void put16(size_t at, int16_t v) {
    image.bacsi[at] = static_cast<uint8_t>(v);
    // The cast to unsigned keeps the sign out of the shift: -5 is 0xFFFB, stored low byte first as
    // FB FF.
    image.bacsi[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  }
  // Slots count from 1 and take six bytes, so slot 1 is at byte 0 and slot 3 at byte 12. The
  // 64-bit parameter keeps the product from overflowing for large slot numbers.
  static size_t slot6(int64_t slot) { return static_cast<size_t>((slot - 1) * 6); }
  // The first row of a 6-byte directory and the first run it names.
  size_t firstRow(qevbuild::HeaderSlot index) const { return slot6(header(index) + 1); }
  size_t firstRun(qevbuild::HeaderSlot index) const { return slot6(qev::le32(&image.bacsi[firstRow(index) + 2])); }
  // The same for a name directory, whose rows hold 24-bit pointers.
  size_t firstNameRun(qevbuild::HeaderSlot index) const {
    const size_t row = firstRow(index);
    // The high byte comes first, then a little-endian low half, which is made unsigned so that
    // 0x8000 and above does not subtract. Bytes 01 02 00 give 65536 + 2 = slot 65538.
    return slot6(image.bacsi[row + 3] * 65536 + static_cast<uint16_t>(qev::le16(&image.bacsi[row + 4])));
  }
};

// The name serves both as failure message and, with punctuation replaced, as test name, so names
// must stay distinct after that replacement.
struct CorruptCase {
  const char *name;
  std::function<void(Image &)> damage;
  const char *lookup;  // a lookup string, or a postcode field when it starts with "P:"
};

class CorruptIndexTest : public qevtest::SearchTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptIndexTest, AnswersAndEnds) {
  std::vector<qevbuild::BranchRecord> branches;
  // Sort codes run from 400000 to 400039 over two alternating titles, three STD codes and one BIC,
  // so several records share each of these keys.
  for (int i = 0; i < 40; ++i) {
    qevbuild::BranchRecord b = qevtest::sampleBranch(400000 + i, i % 2 ? "HIGH STREET" : "MARKET PLACE");
    b.stdCode = 113 + i % 3;
    b.bankBIC = "NEXBGB2L";
    branches.push_back(b);
  }
  qevbuild::DatasetSource s;
  s.branches = branches;
  std::string error;
  ASSERT_TRUE(qevbuild::addSearchTables(s, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 500000}, {400001, 500001}}, &error));
  image_ = qevtest::build(s);
  Image img{image_};
  // Damage goes in after the tables are built, since the helpers follow their pointers, and before
  // the image is written and opened.
  GetParam().damage(img);
  qevtest::writeImage(image_, dir_);
  SetDataPath(dir_.path().c_str());

  SearchRec q = fieldRequest();
  if (std::strncmp(GetParam().lookup, "P:", 2) == 0)
    std::strcpy(q.postcode, GetParam().lookup + 2);
  else
    q = lookupRequest(GetParam().lookup);
  long end = 0;
  const std::vector<long> found = results(q, 0, &end);
  // Damage may change which records are found, so the test bounds their number and does not
  // compare them with a list.
  EXPECT_LT(found.size(), 100000u) << GetParam().name;
  EXPECT_TRUE(end == QEV_ERR_NO_MATCH || end == QEV_ERR_NO_MORE) << GetParam().name << ": " << end;

  char text[16] = "400001";
  long r = GetFirstRedirect(text);
  // The cap turns an endless chain into a failure: it stops with steps at 100000 and r still
  // QEV_OK, so both checks below fail.
  int steps = 0;
  while (r == QEV_OK && ++steps < 100000) r = GetNextRedirect(text);
  EXPECT_EQ(r, QEV_ERR_NO_MORE) << GetParam().name;
  EXPECT_LT(steps, 100000) << GetParam().name;
}

using qevbuild::HeaderSlot;
// Fits in an int32_t, as does its negation, but times the six bytes of a slot it is 12000000000,
// beyond 32 bits.
constexpr int32_t kBillions = 2000000000;

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptIndexTest,
    ::testing::Values(
        CorruptCase{"a run of negative length",
                    [](Image &i) { i.put16(i.firstRun(qevbuild::kPCodeIndex) + 4, -5); }, "LS1 6HD"},
        CorruptCase{"a run of the most negative length",
                    [](Image &i) { i.put16(i.firstRun(qevbuild::kPCodeIndex) + 4, -32768); }, "P:LS1 6HD"},
        CorruptCase{"a run longer than the file",
                    [](Image &i) { i.put16(i.firstRun(qevbuild::kPCodeIndex) + 4, 32767); }, "P:LS1 6HD"},
        CorruptCase{"a run of billions of records",
                    [](Image &i) { i.put32(i.firstRun(qevbuild::kPCodeIndex), kBillions); }, "P:LS1 6HD"},
        CorruptCase{"a run of negative records", [](Image &i) { i.put32(i.firstNameRun(qevbuild::kTownIndex), -7); },
                    "T=LEEDS"},
        CorruptCase{"a run pointer past the end",
                    [](Image &i) { i.put32(i.firstRow(qevbuild::kPCodeIndex) + 2, 0x7FFFFFF0); }, "LS1 6HD"},
        CorruptCase{"a negative run pointer",
                    [](Image &i) { i.put32(i.firstRow(qevbuild::kPCodeIndex) + 2, -3); }, "P:LS1 6HD"},
        CorruptCase{"a run end of billions",
                    [](Image &i) { i.put32(i.firstRow(qevbuild::kPCodeIndex) + 8, kBillions); }, "P:LS*"},
        CorruptCase{"a directory bound of billions",
                    [](Image &i) {
                      i.put32(qevbuild::kSTDIndexEnd, kBillions);
                    },
                    "#=0*"},
        CorruptCase{"an unsorted directory with a bound of billions",
                    [](Image &i) {
                      i.put32(qevbuild::kPCodeIndexEnd, kBillions);
                      // Six bytes on is the second row. Only its first two bytes are cleared; the
                      // run pointer behind them stays as built.
                      const size_t trailing = i.firstRow(qevbuild::kPCodeIndex) + 6;
                      i.image.bacsi[trailing] = 0;
                      i.image.bacsi[trailing + 1] = 0;
                    },
                    "P:S*"},
        CorruptCase{"a 24-bit run pointer past the end",
                    [](Image &i) { i.image.bacsi[i.firstRow(qevbuild::kBranchIndex) + 3] = 0xFF; }, "N=HIGH"},
        CorruptCase{"negative directory slots",
                    [](Image &i) {
                      // With the BIC start at -5 and its end at two billion, the range covers
                      // slots on both sides of the file.
                      i.put32(qevbuild::kPCodeIndex, -1000);
                      i.put32(qevbuild::kBICIndex, -5);
                      i.put32(qevbuild::kBICIndexEnd, kBillions);
                    },
                    "C=NEXB"},
        CorruptCase{"a BIC directory of billions", [](Image &i) { i.put32(qevbuild::kBICIndexEnd, kBillions); },
                    "C=ZZZZ"},
        CorruptCase{"an alias table far outside the file",
                    [](Image &i) { i.put32(qevbuild::kAliasPcodeIndex, kBillions); }, "P:LS1 9ZZ"},
        CorruptCase{"an alias pointer past the end and a bound of billions",
                    [](Image &i) {
                      const int32_t index = i.header(qevbuild::kAliasPcodeIndex);
                      // 'L' is 76, so this is the row 9 places after the directory's first, and
                      // the 2 skips to its pointer. The value written, 2147483392, exceeds even
                      // the enlarged bound set next.
                      i.put32(static_cast<size_t>((index + 'L' - 67) * 6 + 2), 0x7FFFFF00);
                      i.put32(qevbuild::kAliasPcodeIndexEnd, kBillions);
                    },
                    "P:LS1 9ZZ"},
        CorruptCase{"alias rows that never sort after the postcode",
                    [](Image &i) {
                      const int32_t index = i.header(qevbuild::kAliasPcodeIndex);
                      // 'Z' is 90, which selects the row 23 places after the first. Unlike the
                      // case above, the pointer stays small, so the walk starts at a low position
                      // with a bound far beyond the file.
                      i.put32(static_cast<size_t>((index + 'Z' - 67) * 6 + 2), 1);
                      i.put32(qevbuild::kAliasPcodeIndexEnd, kBillions);
                    },
                    "P:ZZ9 9ZZ"},
        CorruptCase{"a redirect directory of billions",
                    [](Image &i) {
                      i.put32(qevbuild::kRedirectIndexEnd, kBillions);
                      i.put16(Image::slot6(i.header(qevbuild::kRedirectIndex) + 1), 1);
                    },
                    "400001"},
        CorruptCase{"a redirect group of billions",
                    [](Image &i) { i.put32(Image::slot6(i.header(qevbuild::kRedirectIndex) + 2) + 2, kBillions); },
                    "400001"},
        CorruptCase{"a redirect directory outside the file",
                    [](Image &i) { i.put32(qevbuild::kRedirectIndex, -kBillions); }, "400001"}),
    [](const ::testing::TestParamInfo<CorruptCase> &info) {
      std::string n;
      // GoogleTest names take letters, digits and underscores, so "a 24-bit run" becomes
      // a_24_bit_run. The cast is needed because isalnum is undefined for negative char values.
      for (const char *p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

}  // namespace
