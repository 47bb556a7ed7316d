// The data-set writer: record layout, direct index, header, extension area
// and tail, checked byte by byte and read back through the engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/codec.h"
#include "install/install.h"
#include "format/reader.h"
#include "state/registry.h"
#include "check.h"
#include "dataset_writer.h"
#include "engine_limits.h"
#include "support/platform_tables.h"
#include "support/test_support.h"

namespace {

using qevbuild::BranchRecord;
using qevbuild::DatasetImage;
using qevbuild::DatasetSource;

// Reads a little-endian long at a byte offset counted from 0. Offsets need no alignment, as the
// record has longs at 13 and 41; the caller must leave four bytes from there.
int32_t longAt(const std::vector<uint8_t> &b, size_t at) { return qev::le32(&b[at]); }

TEST(PackBranchRecord, FieldsLandAtTheirOffsets) {
  BranchRecord r = qevtest::sampleBranch(401276);
  // Crushes to A1 38 02, which is looked for at bytes 4 to 6, straight after the sort code.
  r.bankBIC = "ABC";
  r.ownerBankCode = 4012;
  r.postcode = "A";
  r.stdCode = 113;
  // Negative, so the sign has to survive the four-byte store.
  r.phone = -10123456;
  r.bacsAllowed = 111111;
  r.chapsEReturnIndicator = 'E';
  r.CCCCDebitAgencySortCode = 123456;
  r.CCCCReturnIndicator = 'R';
  uint8_t out[594];
  std::string error;
  ASSERT_TRUE(qevbuild::packBranchRecord(r, out, &error)) << error;
  const std::vector<uint8_t> b(out, out + 594);
  EXPECT_EQ(longAt(b, 0), 401276);
  EXPECT_EQ(b[4], 0xA1);
  EXPECT_EQ(b[5], 0x38);
  EXPECT_EQ(b[6], 0x02);
  EXPECT_EQ(longAt(b, 297), 4012);
  // Postcode "A" is 0x41 - 0x20 = 0x21. Its eight characters take 48 bits, six bytes, which brings
  // the next long to 492.
  EXPECT_EQ(b[486], 0x21);
  EXPECT_EQ(longAt(b, 492), 113);
  EXPECT_EQ(longAt(b, 496), -10123456);
  EXPECT_EQ(b[500], 'M' - 32);  // bacsStatus, one crushed character
  EXPECT_EQ(longAt(b, 536), 111111);
  // Unlike bacsStatus, the return indicators are stored as plain character codes, without taking
  // off 32.
  EXPECT_EQ(b[575], 'E');       // raw
  EXPECT_EQ(longAt(b, 589), 123456);
  // The last byte of the record: the long at 589 ends at 592, and the record is 594 bytes.
  EXPECT_EQ(b[593], 'R');
}

// Every number field of the record and of the extension entry at its
// hand-worked offset, each with its own value.
TEST(PackBranchRecord, EveryNumberLandsAtItsOffset) {
  struct Case {
    size_t at;
    int32_t BranchRecord::*field;
  };
  const Case record[] = {
      {0, &BranchRecord::sortCode},
      {13, &BranchRecord::subBranchSuffix},
      {41, &BranchRecord::deletedDate},
      {46, &BranchRecord::mainBranchSortCode},
      {297, &BranchRecord::ownerBankCode},
      {492, &BranchRecord::stdCode},
      {496, &BranchRecord::phone},
      {501, &BranchRecord::bacsLastChange},
      {505, &BranchRecord::bacsClosedClearing},
      {510, &BranchRecord::bacsRedirectToSortCode},
      {514, &BranchRecord::bacsSettlementBank},
      {518, &BranchRecord::bacsSettlementSection},
      {522, &BranchRecord::bacsSettlementSubSection},
      {526, &BranchRecord::bacsHandlingBank},
      {530, &BranchRecord::bacsHandlingBankStream},
      {536, &BranchRecord::bacsAllowed},
      {541, &BranchRecord::chapsPLastChange},
      {545, &BranchRecord::chapsPClosedClearing},
      {549, &BranchRecord::chapsPSettlementBank},
      {554, &BranchRecord::chapsELastChange},
      {558, &BranchRecord::chapsEClosedClearing},
      {571, &BranchRecord::chapsEEuroSettlementMember},
      {577, &BranchRecord::CCCCLastChange},
      {581, &BranchRecord::CCCCClosedClearing},
      {585, &BranchRecord::CCCCSettlementBank},
      {589, &BranchRecord::CCCCDebitAgencySortCode},
  };
  BranchRecord r = qevtest::sampleBranch(401276);
  // Values differ in size and alternate in sign, so two swapped fields or a lost sign show up:
  // mainBranchSortCode, at i = 3, gets -1003 and must be found at byte 46. Sort code and dates get
  // values that make no sense as such, which packBranchRecord does not check.
  for (size_t i = 0; i < sizeof record / sizeof record[0]; ++i)
    r.*record[i].field = static_cast<int32_t>(1000 + i) * (i % 2 ? -1 : 1);
  uint8_t out[594];
  std::string error;
  ASSERT_TRUE(qevbuild::packBranchRecord(r, out, &error)) << error;
  const std::vector<uint8_t> b(out, out + 594);
  for (size_t i = 0; i < sizeof record / sizeof record[0]; ++i)
    EXPECT_EQ(longAt(b, record[i].at), static_cast<int32_t>(1000 + i) * (i % 2 ? -1 : 1)) << "byte " << record[i].at;

  using qevbuild::BranchExtension;
  const struct {
    size_t at;
    int32_t BranchExtension::*field;
  } extension[] = {
      {0, &BranchExtension::StdCode2},         {4, &BranchExtension::Phone2},
      {10, &BranchExtension::FPSLastChange},   {14, &BranchExtension::FPSClosedClearing},
      {19, &BranchExtension::FPSRedirectToSortCode}, {24, &BranchExtension::FPSSettlementBank},
      {29, &BranchExtension::FPSHandlingBank},
  };
  BranchExtension e;
  // 70000 and up do not fit in 16 bits, so a field cut to two bytes would fail.
  for (size_t i = 0; i < sizeof extension / sizeof extension[0]; ++i) e.*extension[i].field = static_cast<int32_t>(70000 + i);
  e.ccccGBNIIndicator = 'G';
  e.FPSStatus = 'S';
  e.FPSRedirectedFromFlag = 'R';
  // 201 and 202 are over 127, so these connection numbers must be kept as unsigned bytes.
  e.FPSSettlementBankConnection = 201;
  e.FPSHandlingBankConnection = 202;
  e.FPSAccountNumberedFlag = 'Y';
  e.FPSAgencyType = 'D';
  uint8_t entry[35];
  qevbuild::packBranchExtension(e, entry);
  // The single-byte fields checked below fill the gaps between the longs: 8 and 9, 18, 23, 28, and
  // 33 and 34, which close the 35-byte entry.
  const std::vector<uint8_t> x(entry, entry + 35);
  for (size_t i = 0; i < sizeof extension / sizeof extension[0]; ++i)
    EXPECT_EQ(longAt(x, extension[i].at), static_cast<int32_t>(70000 + i)) << "byte " << extension[i].at;
  EXPECT_EQ(x[8], 'G');
  EXPECT_EQ(x[9], 'S');
  EXPECT_EQ(x[18], 'R');
  EXPECT_EQ(x[23], 201);
  EXPECT_EQ(x[28], 202);
  EXPECT_EQ(x[33], 'Y');
  EXPECT_EQ(x[34], 'D');
}

// Each text field holds the characters of its presented field and no more.
TEST(PackBranchRecord, EachTextHoldsItsPresentedWidth) {
  const struct {
    const char *name;
    std::string BranchRecord::*field;
    size_t chars;
  } cases[] = {
      {"bankBIC", &BranchRecord::bankBIC, 8},
      {"branchBIC", &BranchRecord::branchBIC, 3},
      {"shortBranchTitle", &BranchRecord::shortBranchTitle, 27},
      {"centralBankCountryCode", &BranchRecord::centralBankCountryCode, 2},
      {"supervisoryBody", &BranchRecord::supervisoryBody, 1},
      {"branchTypeIndicator", &BranchRecord::branchTypeIndicator, 1},
      {"majorLocationName", &BranchRecord::majorLocationName, 30},
      {"minorLocationName", &BranchRecord::minorLocationName, 30},
      {"branchName", &BranchRecord::branchName, 35},
      {"branchName2", &BranchRecord::branchName2, 35},
      {"fullBranchTitle", &BranchRecord::fullBranchTitle, 105},
      {"ownerBankShortName", &BranchRecord::ownerBankShortName, 20},
      {"ownerBankFullName", &BranchRecord::ownerBankFullName, 70},
      {"property", &BranchRecord::property, 65},
      {"street", &BranchRecord::street, 60},
      {"locality", &BranchRecord::locality, 60},
      {"town", &BranchRecord::town, 30},
      {"county", &BranchRecord::county, 30},
      {"postcode", &BranchRecord::postcode, 8},
      {"bacsStatus", &BranchRecord::bacsStatus, 1},
      {"bacsRedirectedFromFlag", &BranchRecord::bacsRedirectedFromFlag, 1},
      {"bacsAccountNumberedFlag", &BranchRecord::bacsAccountNumberedFlag, 1},
      {"bacsDDIVoucherFlag", &BranchRecord::bacsDDIVoucherFlag, 1},
      {"chapsPStatus", &BranchRecord::chapsPStatus, 1},
      {"chapsEStatus", &BranchRecord::chapsEStatus, 1},
      {"chapsEEuroRoutingBICBank", &BranchRecord::chapsEEuroRoutingBICBank, 8},
      {"chapsEEuroRoutingBICBranch", &BranchRecord::chapsEEuroRoutingBICBranch, 3},
      {"CCCCStatus", &BranchRecord::CCCCStatus, 1},
  };
  for (const auto &c : cases) {
    // Starts from a fresh record for each field, so an overlong text from the round before cannot
    // cause the error.
    BranchRecord r = qevtest::sampleBranch(401276);
    uint8_t out[594];
    std::string error;
    // A run of W never leaves 0x20 in the last byte of a field, which packText would refuse for a
    // reason that has nothing to do with length.
    r.*c.field = std::string(c.chars, 'W');
    EXPECT_TRUE(qevbuild::packBranchRecord(r, out, &error)) << c.name << ": " << error;
    // One character more must fail even where the bytes have room: branchBIC has the three bytes
    // from 10 to 12, enough for four characters, but its limit is 3.
    r.*c.field = std::string(c.chars + 1, 'W');
    EXPECT_FALSE(qevbuild::packBranchRecord(r, out, &error)) << c.name;
    // rfind with position 0 matches only at the start, so the message has to begin with the field
    // name and a colon.
    EXPECT_EQ(error.rfind(std::string(c.name) + ":", 0), 0u) << error;
  }
}

TEST(PackBranchRecord, ErrorNamesTheField) {
  BranchRecord r = qevtest::sampleBranch(401276);
  // One over the 30 characters a town may have.
  r.town = std::string(31, 'T');
  uint8_t out[594];
  std::string error;
  EXPECT_FALSE(qevbuild::packBranchRecord(r, out, &error));
  EXPECT_EQ(error.rfind("town:", 0), 0u) << error;
}

TEST(PackBranchRecord, ReadsBackThroughTheEngine) {
  BranchRecord r = qevtest::sampleBranch(81122, "Cardiff Queen Street");
  // The longest title allowed: 105 characters take 630 of the 632 bits in its 79 bytes, so a
  // decoder that stops early would lose the end.
  r.fullBranchTitle = std::string(105, 'F');
  r.ownerBankFullName = "WESTERN SAMPLE BANK LIMITED";
  // Arguments go day, month, year, as the text 01/03/2022 below shows.
  r.deletedDate = qevbuild::dateNumber(1, 3, 2022);
  uint8_t out[594];
  std::string error;
  ASSERT_TRUE(qevbuild::packBranchRecord(r, out, &error)) << error;
  CrushRec c;
  qev::decodeCrushRec(out, &c);
  char text[qev::kUncrushMax];
  // The last argument is the field's width in bytes, not characters: 35 characters are 210 bits,
  // so 27 bytes. Likewise 105 take 79, 70 take 53 and 30 take 23.
  qev::uncrush(reinterpret_cast<const unsigned char *>(c.branchName), text, 27);
  EXPECT_STREQ(text, "CARDIFF QUEEN STREET");
  qev::uncrush(reinterpret_cast<const unsigned char *>(c.fullBranchTitle), text, 79);
  EXPECT_EQ(std::string(text), std::string(105, 'F'));
  qev::uncrush(reinterpret_cast<const unsigned char *>(c.ownerBankFullName), text, 53);
  EXPECT_STREQ(text, "WESTERN SAMPLE BANK LIMITED");
  qev::uncrush(reinterpret_cast<const unsigned char *>(c.town), text, 23);
  EXPECT_STREQ(text, "LEEDS");
  qev::dateText(c.deletedDate, text);
  EXPECT_STREQ(text, "01/03/2022");
  EXPECT_EQ(c.sortCode, 81122);
}

TEST(BuildDataset, RecordsAreSortedBetweenVersionAndEndMarker) {
  DatasetSource s;
  // Given out of order on purpose, since buildDataset has to do the sorting.
  s.branches = {qevtest::sampleBranch(401277), qevtest::sampleBranch(81122), qevtest::sampleBranch(401276)};
  DatasetImage im = qevtest::build(s);
  // Three branches plus the version record in front and the end marker behind.
  ASSERT_EQ(im.bacs.size(), 5u * 594);
  // The version record keeps the format number, 2000 by default, where other records have their
  // sort code.
  EXPECT_EQ(longAt(im.bacs, 0), 2000);
  EXPECT_EQ(longAt(im.bacs, 594), 81122);
  EXPECT_EQ(longAt(im.bacs, 2 * 594), 401276);
  EXPECT_EQ(longAt(im.bacs, 3 * 594), 401277);
  // One more than the highest sort code, 999999, so the marker keeps the file in ascending order.
  EXPECT_EQ(longAt(im.bacs, 4 * 594), 1000000);
}

TEST(BuildDataset, DirectIndexNamesTheFirstRecordOfEachPrefix) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(81122), qevtest::sampleBranch(401276), qevtest::sampleBranch(401277),
                qevtest::sampleBranch(401301), qevtest::sampleBranch(999999)};
  DatasetImage im = qevtest::build(s);
  // A prefix is the sort code divided by 100, and its four-byte entry is at (prefix - 1) * 4:
  // 401276 gives 4012 and byte 16044.
  auto entry = [&](int prefix) { return longAt(im.bacsi, static_cast<size_t>(prefix - 1) * 4); };
  // Record numbers count from 1 and the version record is number 1, so the first branch is record
  // 2.
  EXPECT_EQ(entry(811), 2);
  EXPECT_EQ(entry(4012), 3);  // 401276 and 401277 share it; the first wins
  EXPECT_EQ(entry(4013), 5);
  EXPECT_EQ(entry(9999), 6);
  // 0 marks a prefix that has no branch.
  EXPECT_EQ(entry(4014), 0);
  EXPECT_EQ(longAt(im.bacsi, 399), 0);  // no sort code without a prefix
  EXPECT_TRUE(im.notes.empty());
}

TEST(BuildDataset, SortCodesWithoutAPrefixReadTheLongAt399) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(42), qevtest::sampleBranch(401276)};
  DatasetImage im = qevtest::build(s);
  // Sort code 42 has prefix 0, which has no entry of its own. Its record number goes in the long
  // at byte 399, across the last byte of entry 100 (396 to 399) and the first three of entry 101.
  EXPECT_EQ(longAt(im.bacsi, 399), 2);
  EXPECT_TRUE(im.notes.empty());
}

TEST(BuildDataset, Blocks0100And0101DecideTheBytesAt399) {
  DatasetSource s;
  // 10012 has prefix 100, whose entry covers byte 399, so it and 42 cannot both have their record
  // numbers there.
  s.branches = {qevtest::sampleBranch(42), qevtest::sampleBranch(10012)};
  DatasetImage im = qevtest::build(s);
  // Writing 2 at byte 399 as well would have made this long 3 + (2 << 24). The conflict is
  // reported as a note, and the build still succeeds.
  EXPECT_EQ(longAt(im.bacsi, 396), 3);  // the entry of prefix 0100 stands
  ASSERT_EQ(im.notes.size(), 1u);
  EXPECT_NE(im.notes[0].text.find("399"), std::string::npos);
}

TEST(BuildDataset, HeaderOverlaysTheIndexStart) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  s.header.set(qevbuild::kPCodeIndex, 0x01020304);
  s.header.set(qevbuild::kValidationBuildingRecs, 77);
  s.header.set(qevbuild::kValidationBuildingLen, 0x00ABCDEF);
  s.header.set(qevbuild::kValidationBINRanges, 4242);
  DatasetImage im = qevtest::build(s);
  // Header numbers are little-endian too, so the low byte 0x04 comes first.
  EXPECT_EQ(im.bacsi[0], 0x04);
  EXPECT_EQ(im.bacsi[3], 0x01);
  EXPECT_EQ(longAt(im.bacsi, 92), 77);
  // This length has only three bytes, 96 to 98: the next number starts at 99, and a fourth byte
  // would overwrite its low byte.
  EXPECT_EQ(im.bacsi[96], 0xEF);
  EXPECT_EQ(im.bacsi[98], 0xAB);
  EXPECT_EQ(longAt(im.bacsi, 99), 4242);
}

TEST(BuildDataset, SortCodesUnderTheHeaderAreRefused) {
  // The header runs up to byte 103, which covers the entries of prefixes 1 to 26. 100 has prefix 1
  // and 2699 has prefix 26, the two ends of the refused range.
  for (int32_t code : {100, 2699}) {
    DatasetSource s;
    s.branches = {qevtest::sampleBranch(code)};
    DatasetImage im;
    std::string error;
    EXPECT_FALSE(qevbuild::buildDataset(s, &im, &error)) << code;
    EXPECT_NE(error.find("header"), std::string::npos) << error;
  }
  // 99 has prefix 0 and uses the long at 399, while 2700 has prefix 27, whose entry starts at byte
  // 104, just past the header.
  for (int32_t code : {99, 2700}) {
    DatasetSource s;
    s.branches = {qevtest::sampleBranch(code)};
    DatasetImage im;
    std::string error;
    EXPECT_TRUE(qevbuild::buildDataset(s, &im, &error)) << code << ": " << error;
  }
}

TEST(BuildDataset, BadSortCodesAndTextsBuildNothing) {
  DatasetSource s;
  // One over the highest sort code, and the very value that marks the end of the records.
  s.branches = {qevtest::sampleBranch(1000000)};
  DatasetImage im;
  std::string error;
  EXPECT_FALSE(qevbuild::buildDataset(s, &im, &error));
  EXPECT_TRUE(im.bacs.empty());
  // One character over the limit of 35. The message must name both the branch and the field, as a
  // caller with many branches could not find the bad one otherwise.
  s.branches = {qevtest::sampleBranch(401276, std::string(36, 'N'))};
  EXPECT_FALSE(qevbuild::buildDataset(s, &im, &error));
  EXPECT_NE(error.find("401276"), std::string::npos);
  EXPECT_NE(error.find("branchName"), std::string::npos);
  s.formatVersion = 999;
  // Removes the bad branch, so that only the unknown format version can cause the refusal.
  s.branches.clear();
  EXPECT_FALSE(qevbuild::buildDataset(s, &im, &error));
}

TEST(BuildDataset, ExtensionAreaAndTail) {
  DatasetSource s;
  // Wider than the 35 bytes an entry uses, to prove that entries are found by the stride and not
  // by their own size.
  s.extensionStride = 40;
  BranchRecord b = qevtest::sampleBranch(401276);
  b.extension.FPSStatus = 'M';
  b.extension.Phone2 = 7654321;
  s.branches = {b};
  qevbuild::PlacedTable table;
  table.bytes = std::vector<uint8_t>(10, 0xAB);
  table.ibanCountry = true;
  s.tables = {table};
  DatasetImage im = qevtest::build(s);
  ASSERT_EQ(im.tablePositions.size(), 1u);
  // The index is 9999 entries of four bytes, so the first table starts right after it at byte
  // 39996.
  EXPECT_EQ(im.tablePositions[0], 39996u);
  // The tail is the last 112 bytes of the file, so its place is worked out from the end.
  const size_t tail = im.bacsi.size() - 112;
  const int32_t pos = longAt(im.bacsi, tail);
  // The extension area follows the ten table bytes: it starts at byte 40006 counted from 0, stored
  // as 40007.
  EXPECT_EQ(pos, 39996 + 10 + 1);  // a position counted from 1
  EXPECT_EQ(longAt(im.bacsi, tail + 4), 40);
  EXPECT_EQ(longAt(im.bacsi, tail + 8), 39996 + 1);  // the IBAN pointer names the table
  EXPECT_EQ(std::memcmp(&im.bacsi[im.bacsi.size() - 5], "-N U?", 5), 0);
  // The version record and the end marker have entries too, so an entry can be found by record
  // number alone. 40006 + 3 * 40 puts the tail at 40126.
  EXPECT_EQ(tail, static_cast<size_t>(pos - 1) + 3 * 40);  // one entry per record, three records
  // Record 2's entry: Phone2 at offset 4, FPSStatus at offset 9.
  const size_t entry = static_cast<size_t>(pos - 1) + 40;
  EXPECT_EQ(longAt(im.bacsi, entry + 4), 7654321);
  EXPECT_EQ(im.bacsi[entry + 9], 'M');
}

TEST(BuildDataset, TablesAreAlignedToTheirSlotsAndPointedAt) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  qevbuild::PlacedTable bytes, slots;
  bytes.bytes = std::vector<uint8_t>(5, 1);
  // The second number is the unit the pointer counts in: 1 for bytes, 39 for rows of 39 bytes.
  bytes.pointers = {{qevbuild::kValidationBINRanges, 1}};  // byte position from 1
  slots.bytes = std::vector<uint8_t>(39, 2);
  slots.pointers = {{qevbuild::kValidationCodeStart, 39}};  // slot from 1 in 39-byte rows
  s.tables = {bytes, slots};
  DatasetImage im = qevtest::build(s);
  ASSERT_EQ(im.tablePositions.size(), 2u);
  EXPECT_EQ(im.tablePositions[0], 39996u);
  EXPECT_EQ(longAt(im.bacsi, 99), 39997);
  // A pointer in rows can only name multiples of 39, so a gap may be left after the first table.
  // That table ends before byte 40001, and the lowest multiple from there is 1026 * 39 = 40014,
  // which would be row 1027 counted from 1.
  EXPECT_EQ(im.tablePositions[1] % 39, 0u);
  EXPECT_GE(im.tablePositions[1], 40001u);
  EXPECT_EQ(static_cast<size_t>(longAt(im.bacsi, 72) - 1) * 39, im.tablePositions[1]);
  EXPECT_EQ(im.bacsi[im.tablePositions[1]], 2);
}

TEST(BuildDataset, Format1000HasNoTail) {
  DatasetSource s;
  s.formatVersion = 1000;
  s.branches = {qevtest::sampleBranch(401276)};
  DatasetImage im = qevtest::build(s);
  // Just the 9999 index entries of four bytes, with nothing after them.
  EXPECT_EQ(im.bacsi.size(), 39996u);
}

// Record numbers are record keys, and keys stop below 100000: the version
// record, the branches and the end marker must fit in 99,999 records.
TEST(BuildDataset, RefusesMoreBranchesThanRecordKeysAddress) {
  DatasetSource s;
  // All copies of one valid branch, so only their number can be refused. The limit is 99999 less
  // the version record and the end marker, 99997.
  s.branches.assign(qevbuild::kMaxBranchRecords + 1, qevtest::sampleBranch(401276));
  DatasetImage im;
  std::string error;
  EXPECT_FALSE(qevbuild::buildDataset(s, &im, &error));
  EXPECT_NE(error.find("99998 branch records"), std::string::npos) << error;
  EXPECT_NE(error.find("at most 99997"), std::string::npos) << error;
  EXPECT_NE(error.find("record keys stop at 99999"), std::string::npos) << error;
  // The refusal must leave nothing half built in the image.
  EXPECT_TRUE(im.bacs.empty());
}

TEST(BuildDataset, AcceptsBranchesUpToTheLastRecordKey) {
  DatasetSource s;
  // Leaves out the extension entries, which this test does not look at and which would be needed
  // for all 99,999 records.
  s.withExtension = false;
  for (size_t i = 0; i < qevbuild::kMaxBranchRecords; ++i)
    s.branches.push_back(qevtest::sampleBranch(static_cast<int32_t>(400000 + i)));
  const DatasetImage im = qevtest::build(s);
  ASSERT_EQ(im.bacs.size() / qevbuild::kRecordSize, static_cast<size_t>(qev::kMaxRecords));
  EXPECT_EQ(longAt(im.bacs, (im.bacs.size() / qevbuild::kRecordSize - 1) * qevbuild::kRecordSize),
            qevbuild::kEndMarkerSortCode);
  const qevbuild::CheckReport report = qevbuild::checkDataset(im.bacs, im.bacsi);
  // Looks only for faults about record keys; others the checker might report do not fail this
  // test.
  for (const qevbuild::CheckFault &f : report.faults)
    EXPECT_EQ(f.what.find("record keys"), std::string::npos) << qevbuild::formatFault(f);
}

TEST(WriteDataset, LeavesNoTemporaryFilesAndOpensInTheEngine) {
  qevtest::TempDir dir;
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(401276)};
  qevtest::writeImage(qevtest::build(s), dir);
  // Expects fopen to return null, meaning that no staged bacs file is left under its .new name.
  EXPECT_NE(std::fopen(dir.file("bacs.qev.new").c_str(), "rb") == nullptr, false);
  // Resets before the load so that state from an earlier test cannot affect it, and again
  // afterwards so that this data set does not carry over into later tests.
  qev::resetEngineState();
  EXPECT_EQ(qev::vqLoadDataset("", dir.path().c_str(), 1), 0);
  qev::resetEngineState();
}

// The two files are replaced as one step: a failure at any file operation
// of the write leaves the old pair, and no staged file stays behind.
TEST(WriteDataset, ReplacesBothFilesOrNeither) {
  qevtest::TempDir dir;
  DatasetSource oldSource, newSource;
  oldSource.branches = {qevtest::sampleBranch(401276)};
  // Two branches against one, so the new files differ from the old in size as well as content, and
  // a mixed pair cannot pass for either.
  newSource.branches = {qevtest::sampleBranch(206915), qevtest::sampleBranch(206916)};
  const DatasetImage oldImage = qevtest::build(oldSource), newImage = qevtest::build(newSource);
  qevtest::writeImage(oldImage, dir);
  const qevtest::FolderSnapshot oldFolder = qevtest::snapshotFolder(dir.path());
  bool sawFailure = true;
  // Each round makes a later file operation fail, starting with the first. The loop ends after a
  // round in which the write made fewer operations than at, so nothing was made to fail and every
  // step has had its turn.
  for (int at = 1; sawFailure; ++at) {
    std::string error;
    bool ok;
    {
      qevtest::PlatformFaults faults;
      faults.failAt(at);
      ok = qevbuild::writeDataset(newImage, dir.path(), &error);
      // Has to be read before the block closes, because faults ends there. The snapshot and the
      // restore below come after it.
      sawFailure = faults.changes() >= at;
    }
    const qevtest::FolderSnapshot now = qevtest::snapshotFolder(dir.path());
    // Success is possible in a round with a failure, if the operation that failed came after the
    // new pair was in place.
    if (ok) {
      // A clean-up step that failed may leave the journal of the finished
      // install and backups behind, removed by the next open or write.
      for (const auto &entry : now)
        EXPECT_TRUE(entry.first == "bacs.qev" || entry.first == "bacsi.qev" || entry.first == "vqupdate.jnl" ||
                    (entry.first.size() > 4 && entry.first.compare(entry.first.size() - 4, 4, ".bak") == 0))
            << "failing operation " << at << ": " << qevtest::snapshotNames(now);
      // On disk each file has one byte, 'f', in front of the image's bytes.
      std::vector<uint8_t> bacs{'f'}, bacsi{'f'};
      bacs.insert(bacs.end(), newImage.bacs.begin(), newImage.bacs.end());
      bacsi.insert(bacsi.end(), newImage.bacsi.begin(), newImage.bacsi.end());
      EXPECT_EQ(now.at("bacs.qev"), bacs) << "failing operation " << at;
      EXPECT_EQ(now.at("bacsi.qev"), bacsi) << "failing operation " << at;
      // Puts the old pair back for the next round. The comparison after it also shows that this
      // write removed any journal or backup left over.
      qevtest::writeImage(oldImage, dir);
      EXPECT_EQ(qevtest::snapshotFolder(dir.path()), oldFolder) << "failing operation " << at;
    } else {
      // Compares the whole folder, names and contents, so a leftover staged file fails here just
      // as a changed data file would.
      EXPECT_EQ(now, oldFolder) << "failing operation " << at << ": " << error;
    }
    // Stops the loop if failures never run out, instead of letting the test hang.
    ASSERT_LT(at, 200);
  }
}

TEST(WriteDataset, ReportsAFolderThatIsNotThere) {
  // A source without branches still builds, so the missing folder is the only thing that can fail.
  DatasetImage im = qevtest::build(DatasetSource{});
  std::string error;
  EXPECT_FALSE(qevbuild::writeDataset(im, "/nonexistent/folder", &error));
  EXPECT_NE(error.find("/nonexistent/folder"), std::string::npos);
}

}  // namespace
