// The data-set verifier: clean on everything the writer produces, and each
// deliberately broken data set reported with the fault it carries.
#include "check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bank_code_index.h"
#include "card_table.h"
#include "compile.h"
#include "crush_writer.h"
#include "format/codec.h"
#include "format/reader.h"
#include "engine_limits.h"
#include "search_indexes.h"
#include "support/test_support.h"
#include "validation_tables.h"

namespace {

using qevbuild::CheckReport;
using qevbuild::DatasetImage;
using qevbuild::DatasetSource;

// The sample directory compiled as the build compiles it.
const DatasetImage &sampleImage() {
  // A function-local static, so the sample is compiled on the first call and shared by the later
  // ones. It is const: a test that changes bytes takes its own copy first.
  static const DatasetImage image = [] {
    const qevbuild::CompileInputs inputs = qevtest::sampleInputs();
    DatasetImage built;
    std::vector<std::string> errors;
    const bool ok = qevbuild::compileDataSet(inputs, &built, &errors);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda returns
    // the image. The errors.empty() guard covers a failure that left no message.
    EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
    return built;
  }();
  return image;
}

// One formatted fault to a line, for failure messages; a clean report gives an empty string.
std::string listed(const CheckReport &report) {
  std::string out;
  for (const qevbuild::CheckFault &f : report.faults) out += qevbuild::formatFault(f) + "\n";
  return out;
}

// Checks with the default options, under which an absent or empty validation table is a fault.
// Fixtures without those tables go through structureChecked instead.
CheckReport checked(const DatasetImage &image) { return qevbuild::checkDataset(image.bacs, image.bacsi); }
// The checks of the layout alone: the fixtures below carry the validation
// tables only where they are the point.
CheckReport structureChecked(const DatasetImage &image) {
  qevbuild::CheckOptions options;
  options.validationTablesOptional = true;
  return qevbuild::checkDataset(image.bacs, image.bacsi, options);
}

// Byte access to an image under repair.
int32_t get32(const std::vector<uint8_t> &b, size_t at) { return qev::le32(&b.at(at + 3) - 3); }
// The bounds check is on the last byte of the value, then the pointer steps back to its first. An
// offset whose last byte is past the end throws std::out_of_range instead of reading beyond the
// vector.
int16_t get16(const std::vector<uint8_t> &b, size_t at) { return qev::le16(&b.at(at + 1) - 1); }
// Same scheme as get32: at() tests byte at + 3, so a write that would run over the end throws
// before it changes anything.
void put32(std::vector<uint8_t> &b, size_t at, int32_t v) { qevbuild::putLE32(&b.at(at + 3) - 3, v); }
// Stores the low 16 bits of v, low byte first. Going through uint32_t keeps the shift well defined
// for negative values: -3 is stored as FD FF, and -1 as FF FF, the end word of the card table's
// 16-bit lists.
void put16(std::vector<uint8_t> &b, size_t at, int32_t v) {
  b.at(at) = static_cast<uint8_t>(static_cast<uint32_t>(v));
  b.at(at + 1) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}
// A HeaderSlot is itself the byte offset of its long in bacsi, so it can also be passed straight
// to put32. What the long holds differs by slot: a slot number, a byte position, a bound or a row
// count.
int32_t header(const DatasetImage &image, qevbuild::HeaderSlot slot) { return get32(image.bacsi, slot); }
// Byte offset of a row whose number counts from 1 in units of its own size: slot 1 is byte 0, slot
// 3 of 6-byte rows is byte 12. The same slot number means another place for another row size, so
// the size must match the table. The slot must be at least 1.
size_t slotAt(int64_t slot, size_t rowSize) { return static_cast<size_t>(slot - 1) * rowSize; }
// Derived from the current size, so the result is out of date once bytes are inserted or the file
// is resized; ask again after such a change.
size_t tailAt(const DatasetImage &image) { return image.bacsi.size() - qevbuild::kTailBytes; }
// Whole records only, as the division drops a partial one. The count takes in the version record
// at the front and the end marker at the back.
int32_t records(const DatasetImage &image) { return static_cast<int32_t>(image.bacs.size() / qevbuild::kRecordSize); }
// Record numbers count from 1. Record 1 holds the format version, record 2 is the first branch,
// and recordAt(records(image)) is the end marker of an unbroken image.
size_t recordAt(int32_t n) { return static_cast<size_t>(n - 1) * qevbuild::kRecordSize; }

// The two ranges must not overlap. Passing an n smaller than the row swaps the keys alone and
// leaves the pointers behind them in place, which breaks the sort order while the pointers still
// rise.
void swapBytes(std::vector<uint8_t> &b, size_t a, size_t c, size_t n) {
  for (size_t i = 0; i < n; ++i) std::swap(b.at(a + i), b.at(c + i));
}

// Puts `bytes` just before the tail (the tables before it stay where they
// are) and returns their byte position counted from 1.
int32_t insertBeforeTail(DatasetImage &image, const std::vector<uint8_t> &bytes) {
  // The old start of the tail becomes the start of the inserted bytes. With the tail at offset
  // 1000 the bytes go to 1000, the function returns 1001, and the tail begins at 1000 plus their
  // length.
  const size_t at = tailAt(image);
  image.bacsi.insert(image.bacsi.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  return static_cast<int32_t>(at) + 1;
}

// The card table of the image from its start to just past its end word.
std::vector<uint8_t> cardTableBytes(const DatasetImage &image) {
  // The header gives the card table as a byte position from 1, not as a slot, so taking off 1 is
  // the whole conversion.
  const size_t start = static_cast<size_t>(header(image, qevbuild::kValidationBINRanges) - 1);
  size_t pos = start;
  // Walks the groups: a 16-bit type, 16-bit lengths up to a -1, then pairs of 32-bit range bounds
  // up to a 32-bit -1. A -1 where a type would stand ends the table. This relies on a well-formed
  // table, as in the sample; running off the file throws in get16 or get32.
  while (get16(image.bacsi, pos) != -1) {
    pos += 2;
    while (get16(image.bacsi, pos) != -1) pos += 2;
    // Past the -1 that closes the lengths; the ranges begin right after it, with no alignment.
    pos += 2;
    while (get32(image.bacsi, pos) != -1) pos += 8;
    // Past the four-byte -1 that closes the ranges, to the next group's type or the end word.
    pos += 4;
  }
  // The end word belongs to the returned bytes. CardTableWithoutEndWord depends on this when it
  // cuts off the last two.
  pos += 2;
  return std::vector<uint8_t>(image.bacsi.begin() + static_cast<std::ptrdiff_t>(start),
                              image.bacsi.begin() + static_cast<std::ptrdiff_t>(pos));
}

// Builds raw table bytes from pairs of a width in bytes and a value, low byte first: {2, 12} gives
// 0C 00 and {4, -1} gives four FF bytes. A width may be at most 4, since a larger one would shift
// a 32-bit value by 32 or more.
std::vector<uint8_t> words(std::initializer_list<std::pair<int, int32_t>> items) {
  std::vector<uint8_t> out;
  for (const auto &w : items) {
    const uint32_t u = static_cast<uint32_t>(w.second);
    for (int i = 0; i < w.first; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Everything the writer produces passes.

TEST(CheckSample, TheCompiledSampleHasNoFault) {
  const CheckReport report = checked(sampleImage());
  EXPECT_TRUE(report.clean()) << listed(report);
  // The streamed front() runs only when the expectation fails, that is when there is a note, so it
  // is not called on an empty vector.
  EXPECT_TRUE(report.notes.empty()) << report.notes.front();
  // Both sides count the version record and the end marker as records, not just the branches.
  EXPECT_EQ(report.records, records(sampleImage()));
}

TEST(CheckSample, AFolderWithTheSampleIsCheckedFromItsFiles) {
  qevtest::TempDir dir;
  qevtest::writeImage(sampleImage(), dir);
  CheckReport report;
  std::string error;
  // ASSERT, because the report means something only if the folder could be read.
  ASSERT_TRUE(qevbuild::checkDatasetFolder(dir.path(), &report, &error)) << error;
  EXPECT_TRUE(report.clean()) << listed(report);
}

TEST(CheckFolder, AFolderWithoutTheFilesHoldsNoDataSet) {
  qevtest::TempDir dir;
  CheckReport report;
  std::string error;
  EXPECT_FALSE(qevbuild::checkDatasetFolder(dir.path(), &report, &error));
  // The folder is empty here, so the error has to name the record file first. The text "bacs.qev"
  // does not occur within "bacsi.qev", so this search cannot be satisfied by the other file's
  // name.
  EXPECT_NE(error.find("bacs.qev"), std::string::npos) << error;
  // With the record file now in place, the same call must get past it and fail on the index file.
  qevtest::writeBytes(dir.file("bacs.qev"), sampleImage().bacs);
  EXPECT_FALSE(qevbuild::checkDatasetFolder(dir.path(), &report, &error)) << "bacsi.qev is missing";
  EXPECT_NE(error.find("bacsi.qev"), std::string::npos) << error;
}

// The source is made by a function, not stored, so it is built while its test runs and an EXPECT
// that fails in it is reported under that test. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct Fixture {
  const char *name;
  std::function<DatasetSource()> make;
};

// Works on its own copy of the source and returns it with the bank-code index and the search
// tables added. Failures are reported with EXPECT, since a function that returns a value cannot
// use ASSERT; the test then goes on with whatever was built.
DatasetSource withIndexes(DatasetSource s, const std::vector<qevbuild::PostcodeAlias> &aliases = {},
                          const std::vector<qevbuild::SortCodeRedirect> &redirects = {}) {
  std::string error;
  EXPECT_TRUE(qevbuild::addBankCodeIndex(&s, &error)) << error;
  EXPECT_TRUE(qevbuild::addSearchTables(s, aliases, redirects, &error)) << error;
  return s;
}

class CheckWriterFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(CheckWriterFixtures, HaveNoFault) {
  // The same path for each fixture: make the source, let the writer lay it out, check the result.
  // A fault here means that writer and checker disagree about the layout.
  const DatasetImage image = qevtest::build(GetParam().make());
  const CheckReport report = structureChecked(image);
  EXPECT_TRUE(report.clean()) << listed(report);
}

// Each fixture takes the writer to a different edge of the format. One that needs the search
// indexes must pass through withIndexes; the others leave them out on purpose.
INSTANTIATE_TEST_SUITE_P(
    Writer, CheckWriterFixtures,
    ::testing::Values(
        Fixture{"NoBranchesAndEmptyIndexes", [] { return withIndexes(DatasetSource{}); }},
        Fixture{"NoTablesAtAll",
                [] {
                  // Skips withIndexes, so the checker meets a data set that has branches but no
                  // index at all and must not call that a fault.
                  DatasetSource s;
                  s.branches = {qevtest::sampleBranch(400001)};
                  return s;
                }},
        Fixture{"OneBranch",
                [] {
                  DatasetSource s;
                  s.branches = {qevtest::sampleBranch(400001)};
                  return withIndexes(s);
                }},
        Fixture{"ShortNamesCodesAndScatteredKeys",
                [] {
                  DatasetSource s;
                  // Names of one and two letters test keys shorter than their field. LONDON,
                  // LONDON ROAD and LONGTOWN share their first three letters but belong to records
                  // that are not neighbours, so one key has to lead to several separate runs.
                  s.branches = {qevtest::sampleBranch(400001, "AB"), qevtest::sampleBranch(400002, "LONDON"),
                                qevtest::sampleBranch(400003, "X"), qevtest::sampleBranch(400004, "LONDON ROAD"),
                                qevtest::sampleBranch(200405, "LONGTOWN"), qevtest::sampleBranch(309999, "1 HIGH ST")};
                  // A negative dialling code, and 1614, whose first digits are another record's
                  // whole code 161.
                  s.branches[0].stdCode = -353;
                  s.branches[1].stdCode = 161;
                  s.branches[2].stdCode = 1614;
                  s.branches[3].stdCode = 20;
                  // Two records that do not adjoin share one BIC, and a third has a BIC shorter
                  // than the eight characters the field holds.
                  s.branches[1].bankBIC = "NEXBGB2L";
                  s.branches[3].bankBIC = "NEXBGB2L";
                  s.branches[4].bankBIC = "NEX";
                  // A one-letter postcode, and below it an empty one; neither may be reported as
                  // unreachable.
                  s.branches[2].postcode = "L";
                  s.branches[4].postcode = "";
                  // A second owning bank, so that the bank-code index has more than one code to
                  // keep in order.
                  s.branches[5].ownerBankCode = 77;
                  s.branches[5].ownerBankFullName = "OTHER BANK";
                  s.branches[5].town = "YO";
                  // The aliases are given out of order, LS before AB, while the checker faults an
                  // alias table that is not sorted, so the writer has to sort them. Sort code
                  // 400001 has two redirect targets.
                  return withIndexes(s, {{"LS1 6HD", "LS2 7EE"}, {"AB1 2CD", "AB1 2CE"}},
                                     {{400001, 400002}, {400001, 400003}, {200405, 400004}});
                }},
        Fixture{"SortCodesWithoutAPrefix",
                [] {
                  // 50 / 100 is block 0, but the direct index counts blocks from 1, so this record
                  // has no ordinary entry there. 400001 falls in block 4000.
                  DatasetSource s;
                  s.branches = {qevtest::sampleBranch(50), qevtest::sampleBranch(400001)};
                  return withIndexes(s);
                }},
        Fixture{"BaseFormatWithoutTail",
                [] {
                  DatasetSource s;
                  // The lowest version the checker accepts; VersionBelow1000 shows 999 being
                  // refused.
                  s.formatVersion = 1000;
                  s.branches = {qevtest::sampleBranch(400001), qevtest::sampleBranch(400002)};
                  return withIndexes(s);
                }},
        Fixture{"TailWithoutExtension",
                [] {
                  DatasetSource s;
                  s.formatVersion = 1500;
                  s.withExtension = false;
                  s.branches = {qevtest::sampleBranch(400001)};
                  return withIndexes(s);
                }},
        Fixture{"WideExtensionEntries",
                [] {
                  DatasetSource s;
                  // Wider than the 35 bytes the checker demands of an extension entry, so it has
                  // to step by the stride the data set states and not by a fixed width.
                  s.extensionStride = 48;
                  s.branches = {qevtest::sampleBranch(400001), qevtest::sampleBranch(400009)};
                  return withIndexes(s);
                }},
        Fixture{"ValidationAndCardTables",
                [] {
                  DatasetSource s = withIndexes([] {
                    DatasetSource b;
                    b.branches = {qevtest::sampleBranch(400001)};
                    return b;
                  }());
                  std::string error;
                  qevtest::addReferenceValidationTables(&s);
                  // The first group must be of type 12, or the checker reports it. Here it has the
                  // single length 0 and no ranges; the second group permits lengths 13 and 16 for
                  // numbers from 400000 to 499999.
                  std::vector<qevbuild::CardTypeGroup> groups = {{12, {0}, {}}, {2, {13, 16}, {{400000, 499999}}}};
                  std::vector<uint8_t> table;
                  EXPECT_TRUE(qevbuild::encodeCardTable(groups, &table, &error)) << error;
                  s.tables.push_back(qevbuild::cardTablePlacement(table));
                  return s;
                }},
        Fixture{"EmptyValidationTables",
                [] {
                  DatasetSource s;
                  s.branches = {qevtest::sampleBranch(400001)};
                  std::string error;
                  // The tables are present but have no rows. That passes here because the fixtures
                  // are checked with the validation tables optional; with the default options each
                  // of these tables would be a fault.
                  EXPECT_TRUE(qevbuild::addValidationTables(s, qevbuild::ValidationTables{}, &error)) << error;
                  return s;
                }}),
    [](const ::testing::TestParamInfo<Fixture> &info) { return std::string(info.param.name); });

TEST(CheckNotes, TablesTheDataSetLacksAreNotedNotFaulted) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(400001)};
  // The lenient check is needed: by default the absent weight, card and IBAN tables would be
  // faults and the report would not be clean.
  const CheckReport report = structureChecked(qevtest::build(s));
  EXPECT_TRUE(report.clean()) << listed(report);
  std::string notes;
  for (const std::string &n : report.notes) notes += n + "\n";
  for (const char *table : {"postcode index", "bank-code index", "weight table", "card table", "IBAN table"})
    EXPECT_NE(notes.find(table), std::string::npos) << table << " in\n" << notes;
}

TEST(CheckNotes, SortCodesBelowOneHundredBehindTakenBlocksAreNoted) {
  DatasetSource s;
  // The two records compete for one byte. 10001 is in block 100, whose long fills bytes 396 to 399
  // of the direct index, and the long for sort codes 000000 to 000099 starts at byte 399. Block
  // 100 is taken, so sort code 50 cannot be found that way.
  s.branches = {qevtest::sampleBranch(50), qevtest::sampleBranch(10001)};
  const DatasetImage image = qevtest::build(withIndexes(s));
  // Stops here if the writer raised no note, as the situation the checker should recognise would
  // then not have arisen.
  ASSERT_FALSE(image.notes.empty()) << "the writer notes it too";
  const CheckReport report = structureChecked(image);
  EXPECT_TRUE(report.clean()) << listed(report);
  bool noted = false;
  // Searches all the notes, since the data set also lacks its validation tables and those give
  // notes of their own.
  for (const std::string &n : report.notes) noted = noted || n.find("000000 to 000099") != std::string::npos;
  EXPECT_TRUE(noted);
}

// A data set without a validation table, or with one of no rows, checks
// nothing by it: each such table is a fault of its own, unless the caller
// asks for a data set without them (then a note).
TEST(CheckValidationTables, MissingOrEmptyTablesAreFaults) {
  DatasetSource none;
  none.branches = {qevtest::sampleBranch(400001)};
  // Copied before any table is added, so both cases have the same single branch and differ just in
  // the tables.
  DatasetSource empty = none;
  std::string error;
  // Adds empty weight, substitution, building-society and IBAN tables. It adds no card table,
  // which is why the second list still expects that one to be absent rather than empty.
  ASSERT_TRUE(qevbuild::addValidationTables(empty, qevbuild::ValidationTables{}, &error)) << error;
  const struct {
    const char *what;
    DatasetSource source;
    std::vector<std::string> faults;
  } cases[] = {
      {"none at all", none,
       {"weight table: not in the data set: the engine checks no account by it",
        "substitution table: not in the data set: the engine checks no account by it",
        "building-society table: not in the data set: the engine checks no building-society account by it",
        "IBAN table: not in the data set: the engine checks no IBAN by it",
        "card table: not in the data set: the engine checks no card by it"}},
      {"empty ones", empty,
       {"weight table: holds no rows: the engine checks no account by it",
        "substitution table: holds no rows: the engine checks no account by it",
        "building-society table: holds no rows: the engine checks no building-society account by it",
        "IBAN table: holds no rows: the engine checks no IBAN by it",
        "card table: not in the data set: the engine checks no card by it"}},
  };
  for (const auto &c : cases) {
    const DatasetImage image = qevtest::build(c.source);
    std::vector<std::string> faults;
    for (const qevbuild::CheckFault &f : checked(image).faults) faults.push_back(qevbuild::formatFault(f));
    // Compares the whole list, so an extra fault, a changed wording or a different order fails the
    // test as well as an absent fault.
    EXPECT_EQ(faults, c.faults) << c.what;
    // The same image under the lenient option: what was a fault above has to turn into a note that
    // still names the table.
    const CheckReport lenient = structureChecked(image);
    EXPECT_TRUE(lenient.clean()) << c.what << "\n" << listed(lenient);
    std::string notes;
    for (const std::string &n : lenient.notes) notes += n + "\n";
    for (const char *table : {"weight table", "substitution table", "building-society table", "IBAN table",
                              "card table"})
      EXPECT_NE(notes.find(table), std::string::npos) << c.what << ": " << table << " in\n" << notes;
  }
}

// A postcode the search repairs before it looks it up (a digit written for
// the letter O) is filed by the writer under the key of its raw text, so a
// search for the record's own postcode never reaches it.
TEST(CheckWriterFaults, APostcodeTheSearchRepairsIsFiledUnderItsRawKey) {
  DatasetSource s;
  s.branches = {qevtest::sampleBranch(400001), qevtest::sampleBranch(400002)};
  // A zero in place of the letter O. The search repairs the text to OX1 and looks under the key
  // OX, while the writer filed the record under 0X.
  s.branches[1].postcode = "0X1 1AA";
  const CheckReport report = structureChecked(qevtest::build(withIndexes(s)));
  // Exactly one fault: the first branch, whose postcode needs no repair, must stay reachable. The
  // second branch is record 3, because the version takes record 1.
  ASSERT_EQ(report.faults.size(), 1u) << listed(report);
  EXPECT_EQ(qevbuild::formatFault(report.faults[0]),
            "postcode index, record 3 (sort code 400002): not reachable by its postcode \"0X1 1AA\": no run of a "
            "row with key \"OX\" holds it");
}

// ---------------------------------------------------------------------------
// Broken data sets: one named change each, and the fault it must produce.

struct Broken {
  // One row per broken data set. breakIt is a plain function pointer, so its lambda can capture
  // nothing and has to work out its offsets from the image it is given. The table name must match
  // in full, the text just in part.
  const char *name;
  void (*breakIt)(DatasetImage &);
  const char *table;
  const char *what;  // part of the fault's text
};

class CheckBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(CheckBroken, IsReportedWithItsFault) {
  DatasetImage image = sampleImage();
  // A breaker that uses ASSERT returns from the breaker alone; the test goes on with the image as
  // it then stands.
  GetParam().breakIt(image);
  const CheckReport report = checked(image);
  // One matching fault is enough. A single change can upset several tables, so other faults beside
  // the expected one do not fail the test; they are listed if it is absent.
  bool found = false;
  for (const qevbuild::CheckFault &f : report.faults)
    found = found || (f.table == GetParam().table && f.what.find(GetParam().what) != std::string::npos);
  EXPECT_TRUE(found) << "expected " << GetParam().table << ": ..." << GetParam().what << "... among\n"
                     << listed(report);
}

// Directory helpers over the sample.
size_t dirRow(const DatasetImage &image, qevbuild::HeaderSlot head, int64_t i) {
  // i counts from 0. If the header holds 3000, row 0 is slot 3001 and begins at byte 18000. The
  // BIC, bank-code and validation tables differ: their first row is at the header's own slot.
  return slotAt(header(image, head) + 1 + i, 6);  // the 6-byte directories begin after their header slot
}
// A postcode row is a two-byte key and then the slot of its first run, hence the + 2. The runs are
// six bytes too: a four-byte record number and a two-byte count.
int32_t firstRunSlot(const DatasetImage &image) { return get32(image.bacsi, dirRow(image, qevbuild::kPCodeIndex, 0) + 2); }
int32_t firstAliasSlot(const DatasetImage &image) {
  // The first-letter rows start one slot before the header's slot: A at header - 1, B at the
  // header, C at header + 1. The pointer behind the two-byte key counts in 12-byte alias rows, not
  // in six-byte slots.
  return get32(image.bacsi, slotAt(header(image, qevbuild::kAliasPcodeIndex) - 1, 6) + 2);  // row of A
}
// The third long of the tail holds the position of the IBAN table, counted from 1; this returns
// the offset from 0.
size_t ibanAt(const DatasetImage &image) { return static_cast<size_t>(get32(image.bacsi, tailAt(image) + 8) - 1); }
// i counts from 0 and the first row is at the header's slot itself. Within the 39 bytes, the range
// start is at 0, its end at 4 and the algorithm code at 8.
size_t weightRow(const DatasetImage &image, int32_t i) {
  return slotAt(header(image, qevbuild::kValidationCodeStart) + i, 39);
}

// The entries run against the compiled sample, so some depend on what it holds, such as records in
// more than one block or two bank codes. Names must be unique and usable in a test name. The
// literal 594 is the record size in bytes, and offsets added to recordAt are field positions
// within a record.
const Broken kBroken[] = {
    // bacs.qev
    {"PartialRecord", [](DatasetImage &d) { d.bacs.resize(d.bacs.size() + 100, 0); }, "bacs.qev",
     "100 bytes after the last whole record"},
    {"VersionBelow1000", [](DatasetImage &d) { put32(d.bacs, 0, 999); }, "bacs.qev", "below 1000"},
    {"NoEndMarker", [](DatasetImage &d) { put32(d.bacs, recordAt(records(d)), 999999); }, "bacs.qev",
     "no record holds the end marker"},
    {"EndMarkerNotLast",
     [](DatasetImage &d) { d.bacs.insert(d.bacs.end(), d.bacs.begin() + 594, d.bacs.begin() + 2 * 594); },
     "bacs.qev", "the end marker is not the last record"},
    {"RecordsOfABlockApart",
     [](DatasetImage &d) {
       // The record after the first one of another block takes record 2's sort code.
       const int32_t sc = get32(d.bacs, recordAt(2));
       // The loop stops at the first record n whose block differs from that of record 2; a sort
       // code's block is the code divided by 100.
       int32_t n = 3;
       while (get32(d.bacs, recordAt(n)) / 100 == sc / 100) ++n;
       // Record n keeps its own block, so it now separates record n + 1 from the block whose sort
       // code that record has taken on.
       put32(d.bacs, recordAt(n + 1), sc);
     },
     "bacs.qev", "lies apart from the rest of block"},
    {"SortCodeNotSixDigits", [](DatasetImage &d) { put32(d.bacs, recordAt(3), -5); }, "bacs.qev",
     "is not six digits"},
    {"MoreRecordsThanKeys",
     [](DatasetImage &d) {
       // Copies of the last branch before the end marker, one record past the keys.
       const size_t last = recordAt(records(d) - 1);
       const std::vector<uint8_t> copy(d.bacs.begin() + last, d.bacs.begin() + last + 594);
       // Everything up to the end marker, which is put back after the copies. The copies carry the
       // last branch's sort code and adjoin it, so they do not split a block.
       std::vector<uint8_t> grown(d.bacs.begin(), d.bacs.begin() + recordAt(records(d)));
       while (grown.size() / 594 < static_cast<size_t>(qev::kMaxRecords)) grown.insert(grown.end(), copy.begin(), copy.end());
       // With kMaxRecords records already in place, the end marker becomes the one beyond the last
       // key.
       grown.insert(grown.end(), d.bacs.begin() + recordAt(records(d)), d.bacs.end());
       d.bacs = std::move(grown);
     },
     "bacs.qev", "record keys stop at 99999"},
    // header and tail
    {"HeaderCutShort", [](DatasetImage &d) { d.bacsi.resize(50); }, "header",
     "shorter than its header directory"},
    {"DirectIndexCutShort", [](DatasetImage &d) { d.bacsi.resize(20000); }, "direct index",
     "ends inside the direct index"},
    {"TailSignature", [](DatasetImage &d) { d.bacsi.back() ^= 1; }, "tail", "not the signature"},
    {"ExtensionPastTheEnd", [](DatasetImage &d) { put32(d.bacsi, tailAt(d) + 4, 1000); }, "extension area",
     "past the end of bacsi.qev"},
    {"ExtensionStrideTooSmall", [](DatasetImage &d) { put32(d.bacsi, tailAt(d) + 4, 20); }, "extension area",
     "below the 35 bytes"},
    // direct index
    {"DirectIndexNamesAnotherRecord",
     [](DatasetImage &d) {
       // A block's long is at (block - 1) * 4, so block 4000 is at byte 15996. It now says 3
       // although record 2 comes first.
       const int32_t block = get32(d.bacs, recordAt(2)) / 100;
       put32(d.bacsi, static_cast<size_t>(block - 1) * 4, 3);
     },
     "direct index", "the first record of the block is record 2"},
    {"DirectIndexEntryOfAnEmptyBlock", [](DatasetImage &d) { put32(d.bacsi, (9998 - 1) * 4, 5); }, "direct index",
     "no record has a sort code in the block"},
    {"NoPrefixLongNamesARecord", [](DatasetImage &d) { put32(d.bacsi, 399, 7); }, "direct index",
     "sort codes 000000 to 000099 is none"},
    // secondary indexes
    {"PostcodeDirectoryPastTheEnd",
     [](DatasetImage &d) {
       // One six-byte slot number past the last in the file. The end bound is moved along with it
       // and stays above the start, so the position is what is wrong and not the order of the
       // bounds.
       const int32_t past = static_cast<int32_t>(d.bacsi.size() / 6) + 100;
       put32(d.bacsi, qevbuild::kPCodeIndex, past);
       put32(d.bacsi, qevbuild::kPCodeIndexEnd, past + 5);
     },
     "postcode index", "lies past the end of bacsi.qev"},
    {"PostcodeBoundBeforeItsStart",
     [](DatasetImage &d) { put32(d.bacsi, qevbuild::kPCodeIndexEnd, header(d, qevbuild::kPCodeIndex) - 3); },
     "postcode index", "lies before the first slot"},
    {"UnsortedPostcodeDirectory",
     [](DatasetImage &d) {
       // Swaps the two-byte keys and leaves the run pointers, so the keys fall while the pointers
       // still rise.
       swapBytes(d.bacsi, dirRow(d, qevbuild::kPCodeIndex, 0), dirRow(d, qevbuild::kPCodeIndex, 1), 2);
     },
     "postcode index", "does not sort after the previous row's"},
    {"UnsortedBranchDirectory",
     [](DatasetImage &d) {
       swapBytes(d.bacsi, dirRow(d, qevbuild::kBranchIndex, 3), dirRow(d, qevbuild::kBranchIndex, 4), 3);
     },
     "branch-name index", "does not sort after the previous row's"},
    {"UnsortedTownDirectory",
     [](DatasetImage &d) {
       swapBytes(d.bacsi, dirRow(d, qevbuild::kTownIndex, 0), dirRow(d, qevbuild::kTownIndex, 1), 3);
     },
     "town index", "does not sort after the previous row's"},
    {"UnsortedDiallingCodeDirectory",
     [](DatasetImage &d) {
       swapBytes(d.bacsi, dirRow(d, qevbuild::kSTDIndex, 0), dirRow(d, qevbuild::kSTDIndex, 1), 2);
     },
     "dialling-code index", "does not sort after the previous row's"},
    {"UnsortedBICDirectory",
     [](DatasetImage &d) {
       // The BIC rows are 12 bytes wide and begin at the header's own slot, so dirRow does not fit
       // here. The first six bytes are the packed key.
       const int32_t first = header(d, qevbuild::kBICIndex);
       swapBytes(d.bacsi, slotAt(first, 12), slotAt(first + 1, 12), 6);
     },
     "BIC index", "does not sort after the previous row's"},
    {"RunPointersGoBackwards",
     [](DatasetImage &d) {
       // Equal pointers have to be reported too, not just falling ones. A row's runs end where the
       // next row's begin, so an equal pointer would leave the first row with none.
       put32(d.bacsi, dirRow(d, qevbuild::kPCodeIndex, 1) + 2, get32(d.bacsi, dirRow(d, qevbuild::kPCodeIndex, 0) + 2));
     },
     "postcode index", "is not above the previous row's"},
    {"TrailingRowPastTheEnd",
     [](DatasetImage &d) {
       // The last row ends just before the tail; the trailing row after it lies in the tail.
       put32(d.bacsi, qevbuild::kTownIndexEnd, static_cast<int32_t>(tailAt(d) / 6));
     },
     "town index", "the trailing row, which ends the last prefix's runs, lies in the tail"},
    {"DirectoryOverTheDirectIndex",
     [](DatasetImage &d) {
       // Slot 100 of six bytes is byte 594, well inside the direct index, whose long for block
       // 9998 alone lies at byte 39988. Start and end are in order, so the fault can come just
       // from the place.
       put32(d.bacsi, qevbuild::kBranchIndex, 100);
       put32(d.bacsi, qevbuild::kBranchIndexEnd, 110);
     },
     "branch-name index", "lies over the header or the direct index"},
    {"RunPastTheFile", [](DatasetImage &d) { put32(d.bacsi, slotAt(firstRunSlot(d), 6), records(d) + 10); },
     "postcode index", "run past the last record"},
    {"NegativeRunLength", [](DatasetImage &d) { put16(d.bacsi, slotAt(firstRunSlot(d), 6) + 4, -3); },
     "postcode index", "a run of -3 records"},
    {"RunStartsAtTheVersionRecord", [](DatasetImage &d) { put32(d.bacsi, slotAt(firstRunSlot(d), 6), 1); },
     "postcode index", "before the first branch record"},
    {"RunTakesInTheEndMarker", [](DatasetImage &d) { put32(d.bacsi, slotAt(firstRunSlot(d), 6), records(d)); },
     "postcode index", "take in the end marker"},
    {"RecordUnreachableByPostcode",
     [](DatasetImage &d) {
       // Changes the record and leaves the index as it was, so the new postcode has no run that
       // leads to this record. The other breakers named RecordUnreachable work the same way, each
       // on its own field.
       std::string why;
       ASSERT_TRUE(qevbuild::packText("ZZ9 9ZZ", 6, 8, &d.bacs.at(recordAt(2) + 486), &why)) << why;
     },
     "postcode index", "not reachable by its postcode \"ZZ9 9ZZ\""},
    {"RecordUnreachableByTown",
     [](DatasetImage &d) {
       // A packed field is shorter than its text: 30 characters go into 23 bytes here, 20 into 15
       // for the bank name and 8 into 6 for postcode and BIC. Both sizes have to agree with the
       // field.
       std::string why;
       ASSERT_TRUE(qevbuild::packText("QQQTOWN", 23, 30, &d.bacs.at(recordAt(2) + 440), &why)) << why;
     },
     "town index", "not reachable by its town \"QQQTOWN\""},
    {"RecordUnreachableByBankName",
     [](DatasetImage &d) {
       std::string why;
       ASSERT_TRUE(qevbuild::packText("QQQ BANK", 15, 20, &d.bacs.at(recordAt(2) + 229), &why)) << why;
     },
     "bank-name index", "not reachable by its bank name \"QQQ BANK\""},
    {"RecordUnreachableByDiallingCode", [](DatasetImage &d) { put32(d.bacs, recordAt(2) + 492, 9999); },
     "dialling-code index", "not reachable by its dialling code 09999"},
    {"RecordUnreachableByBIC",
     [](DatasetImage &d) {
       std::string why;
       ASSERT_TRUE(qevbuild::packText("QQQQGB2L", 6, 8, &d.bacs.at(recordAt(2) + 4), &why)) << why;
     },
     "BIC index", "not reachable by its bank BIC \"QQQQGB2L\""},
    // postcode aliases and redirects
    {"UnsortedAliases",
     [](DatasetImage &d) { swapBytes(d.bacsi, slotAt(firstAliasSlot(d), 12), slotAt(firstAliasSlot(d) + 1, 12), 12); },
     "postcode alias table", "does not sort after the previous row's"},
    {"AliasLetterPastItsFirstAlias",
     [](DatasetImage &d) {
       // The first-letter row of C is the slot right after the header's.
       const size_t rowOfD = slotAt(header(d, qevbuild::kAliasPcodeIndex) + 1 + 'D' - 'C', 6) + 2;
       // The search under D now starts one alias row later and passes over the alias the pointer
       // used to name.
       put32(d.bacsi, rowOfD, get32(d.bacsi, rowOfD) + 1);
     },
     "postcode alias table", "which is never found"},
    {"AliasBoundIntoTheTail",
     [](DatasetImage &d) { put32(d.bacsi, qevbuild::kAliasPcodeIndexEnd, static_cast<int32_t>(d.bacsi.size() / 12) + 9); },
     "postcode alias table", "lies in the tail of bacsi.qev"},
    {"UnsortedRedirects",
     [](DatasetImage &d) {
       swapBytes(d.bacsi, dirRow(d, qevbuild::kRedirectIndex, 0), dirRow(d, qevbuild::kRedirectIndex, 1), 2);
     },
     "redirect index", "does not sort after the previous row's"},
    {"RedirectTargetsIntoTheTail",
     [](DatasetImage &d) {
       // The row after the last counted one. Its pointer closes the last row's list of targets, so
       // a value beyond the file makes that list run into the tail.
       const int32_t trailing = header(d, qevbuild::kRedirectIndexEnd) + 1;
       put32(d.bacsi, slotAt(trailing, 6) + 2, static_cast<int32_t>(d.bacsi.size() / 6) + 50);
     },
     "redirect index", "lies in the tail of bacsi.qev"},
    {"RedirectTargetNotASortCode",
     [](DatasetImage &d) {
       // The row's pointer leads to a six-byte target slot, which holds its sort code as a long
       // from the third byte on. 1234567 has seven digits, one too many.
       const int32_t target = get32(d.bacsi, dirRow(d, qevbuild::kRedirectIndex, 0) + 2);
       put32(d.bacsi, slotAt(target, 6) + 2, 1234567);
     },
     "redirect index", "is not a sort code"},
    // bank-code index
    {"UnsortedBankCodes",
     [](DatasetImage &d) {
       // Swaps whole six-byte entries, so each bank code still goes with its own record and the
       // order alone is wrong.
       const int32_t first = header(d, qevbuild::kBankCodeIndex);
       swapBytes(d.bacsi, slotAt(first, 6), slotAt(first + 1, 6), 6);
     },
     "bank-code index", "does not sort after the previous entry's"},
    {"BankCodeBoundIntoTheTail", [](DatasetImage &d) { put32(d.bacsi, qevbuild::kBankCodeIndexEnd, 100000000); },
     "bank-code index", "lies in the tail of bacsi.qev (bound 100000000)"},
    {"BankCodeIndexPastTheEnd",
     [](DatasetImage &d) { put32(d.bacsi, qevbuild::kBankCodeIndex, static_cast<int32_t>(d.bacsi.size() / 6) + 4); },
     "bank-code index", "lies past the end of bacsi.qev"},
    {"BankCodeEntryNamesAnotherBank",
     [](DatasetImage &d) {
       // An entry is a two-byte bank code and a four-byte record number. Offset 8 is the record
       // number of the second entry (6 + 2), so the first code now names a record of another bank.
       const size_t first = slotAt(header(d, qevbuild::kBankCodeIndex), 6);
       put32(d.bacsi, first + 2, get32(d.bacsi, first + 8));
     },
     "bank-code index", "whose owning bank code is"},
    {"BankCodeBoundTooLow", [](DatasetImage &d) { put32(d.bacsi, qevbuild::kBankCodeIndexEnd, -1); },
     "bank-code index", "has no entry within the bound"},
    // weight and substitution tables
    {"WeightRowOutOfOrder", [](DatasetImage &d) { put32(d.bacsi, weightRow(d, 1), 0); }, "weight table",
     "lies before the previous row's"},
    {"WeightRangeBackwards",
     [](DatasetImage &d) { put32(d.bacsi, weightRow(d, 0), get32(d.bacsi, weightRow(d, 0) + 4) + 1); }, "weight table",
     "starts above its end"},
    {"WeightAlgorithmUnknown", [](DatasetImage &d) { d.bacsi.at(weightRow(d, 0) + 8) = 7; }, "weight table",
     "algorithm code 7"},
    {"WeightRowPastTheCountCanMatch",
     [](DatasetImage &d) {
       // weightRow counts from 0, so the row count itself is the index of the first row beyond the
       // table.
       const size_t past = weightRow(d, header(d, qevbuild::kValidationCodeRecs));
       // The range 0 to 999999 takes in any six-digit sort code, while the checker demands that
       // the row beyond the count match none.
       put32(d.bacsi, past, 0);
       put32(d.bacsi, past + 4, 999999);
     },
     "weight table", "so it must match none"},
    {"WeightCountIntoTheTail", [](DatasetImage &d) { put32(d.bacsi, qevbuild::kValidationCodeRecs, 50000000); },
     "weight table", "lies in the tail of bacsi.qev"},
    {"WeightTableBeforeTheFile", [](DatasetImage &d) { put32(d.bacsi, qevbuild::kValidationCodeStart, -4); },
     "weight table", "lies before the start of bacsi.qev"},
    {"SubstitutionRepeatsASortCode",
     [](DatasetImage &d) {
       // The second of the eight-byte rows gets the first one's sort code. The earlier row answers
       // for that code, which makes the later one useless.
       const size_t first = slotAt(header(d, qevbuild::kValidationRedirectStart), 8);
       put32(d.bacsi, first + 8, get32(d.bacsi, first));
     },
     "substitution table", "this row is never used"},
    {"SubstitutionRowPastTheCountReplaces",
     [](DatasetImage &d) {
       // Start plus count is the slot just after the last row: a table of 5 rows from slot 10
       // fills slots 10 to 14, and this is slot 15.
       const int32_t past = header(d, qevbuild::kValidationRedirectStart) + header(d, qevbuild::kValidationRedirectRecs);
       put32(d.bacsi, slotAt(past, 8), 123457);
     },
     "substitution table", "so it must replace none"},
    // building societies
    {"RollNumberRule29",
     [](DatasetImage &d) { d.bacsi.at(slotAt(header(d, qevbuild::kValidationBuildingStart), 84) + 81) = 29; },
     "building-society table", "roll-number rule 29 is not 0 to 28"},
    {"BuildingSocietyRangeBackwards",
     [](DatasetImage &d) {
       // The start becomes one more than the end, the smallest range that runs backwards. Each row
       // is 84 bytes, with the start at 0 and the end at 4.
       const size_t row = slotAt(header(d, qevbuild::kValidationBuildingStart), 84);
       put32(d.bacsi, row, get32(d.bacsi, row + 4) + 1);
     },
     "building-society table", "starts above its end"},
    {"BuildingSocietyDebitsCode",
     [](DatasetImage &d) { d.bacsi.at(slotAt(header(d, qevbuild::kValidationBuildingStart), 84) + 82) = 4; },
     "building-society table", "debits code 4"},
    // IBAN country table
    {"IbanRowLongerThanItsTable",
     [](DatasetImage &d) {
       // A row whose length byte claims 60 bytes, with 10 before the tail.
       std::vector<uint8_t> row = {60, 3, 'F', 'O', 'O', 'X', 'X', 10, 0, 0, 0};
       // The position comes back counted from 1, the form in which the tail stores it, so it is
       // written without conversion.
       const int32_t position = insertBeforeTail(d, row);  // moves the tail: find it afterwards
       put32(d.bacsi, tailAt(d) + 8, position);
     },
     "IBAN table", "runs past the end of the table"},
    {"IbanLengthsDisagree", [](DatasetImage &d) { d.bacsi.at(ibanAt(d) + 4 + d.bacsi.at(ibanAt(d) + 1)) += 1; },
     "IBAN table", "the format elements make"},
    {"IbanRowLengthByteWrong", [](DatasetImage &d) { d.bacsi.at(ibanAt(d)) += 2; }, "IBAN table", "but a name of"},
    {"IbanTableWithoutItsEnd",
     [](DatasetImage &d) {
       // A whole row, then the tail where its ending zero byte should be.
       std::vector<uint8_t> row = {16, 2, 'N', 'O', 'N', 'O', 8, 1, 2, 4, 0, 0, 0, 0, 0, 0, 0};
       // The first byte counts the bytes that follow it: 16 in a row of 17. The row therefore ends
       // exactly at the tail, and the next row's length would be read from the tail's first byte.
       const int32_t position = insertBeforeTail(d, row);  // moves the tail: find it afterwards
       put32(d.bacsi, tailAt(d) + 8, position);
     },
     "IBAN table", "without its ending zero byte"},
    // layout
    {"TablesOverlap",
     [](DatasetImage &d) {
       // The substitution table moved onto the middle of the weight table.
       const int64_t weights = (header(d, qevbuild::kValidationCodeStart) - 1) * 39;
       // Slot weights / 8 + 3 lies 9 to 16 bytes behind the start of the weight table. For a start
       // at byte 78000 it is slot 9753, which is byte 78016, still within the first 39-byte row.
       put32(d.bacsi, qevbuild::kValidationRedirectStart, static_cast<int32_t>(weights / 8 + 3));
       // The overlap must be reported even though the moved table counts no rows.
       put32(d.bacsi, qevbuild::kValidationRedirectRecs, 0);
     },
     "layout", "overlap"},
    // card number ranges
    {"CardTableWithoutEndWord",
     [](DatasetImage &d) {
       std::vector<uint8_t> table = cardTableBytes(d);
       // Cuts the end word alone; the -1 that closes the last group's ranges stays. As the copy is
       // put directly before the tail, no other table's bytes follow it that could pass for an end
       // word.
       table.resize(table.size() - 2);
       put32(d.bacsi, qevbuild::kValidationBINRanges, insertBeforeTail(d, table));
     },
     "card table", "the table has no end word"},
    {"CardTableFirstTypeNot12",
     [](DatasetImage &d) { put16(d.bacsi, static_cast<size_t>(header(d, qevbuild::kValidationBINRanges) - 1), 2); },
     "card table", "not 12"},
    {"CardGroupWithTenLengths",
     [](DatasetImage &d) {
       // Nine lengths of 16 and one of 19 make ten, one more than a group may hold. The rest of
       // the table is well formed, so nothing else in it hides the fault.
       const std::vector<uint8_t> table =
           words({{2, 12}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 16}, {2, 19},
                  {2, -1}, {4, 400000}, {4, 499999}, {4, -1}, {2, -1}});
       put32(d.bacsi, qevbuild::kValidationBINRanges, insertBeforeTail(d, table));
     },
     "card table", "a group holds at most nine"},
    {"CardRangeBackwards",
     [](DatasetImage &d) {
       // Correct in type, lengths and end words; just the bounds are reversed, 500000 before
       // 400000.
       const std::vector<uint8_t> table = words({{2, 12}, {2, 0}, {2, -1}, {4, 500000}, {4, 400000}, {4, -1}, {2, -1}});
       put32(d.bacsi, qevbuild::kValidationBINRanges, insertBeforeTail(d, table));
     },
     "card table", "starts above its end"},
    {"CardGroupWithoutLengths",
     [](DatasetImage &d) {
       // The -1 directly after the type closes the list of lengths before it has any.
       const std::vector<uint8_t> table = words({{2, 12}, {2, -1}, {4, -1}, {2, -1}});
       put32(d.bacsi, qevbuild::kValidationBINRanges, insertBeforeTail(d, table));
     },
     "card table", "permits no length"},
};

INSTANTIATE_TEST_SUITE_P(Faults, CheckBroken, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A hostile data set never crashes the checker and never keeps it busy
// without end.

TEST(CheckHostile, ExtremeHeaderAndTailValues) {
  const DatasetImage &sample = sampleImage();
  const int32_t size = static_cast<int32_t>(sample.bacsi.size());
  // Values at which position arithmetic tends to go wrong: the int32 limits, zero and its
  // neighbours, the last whole 12-byte and six-byte slots of the file, and its size in bytes.
  const int32_t values[] = {INT32_MIN, -1, 0, 1, 2, size / 12, size / 6, size, INT32_MAX};
  std::vector<size_t> fields;
  // The 24 longs from byte 0 to byte 92. With the card table's slot and the first three longs of
  // the tail added, 28 fields are tried with nine values each.
  for (size_t at = 0; at <= 92; at += 4) fields.push_back(at);
  fields.push_back(qevbuild::kValidationBINRanges);
  for (size_t t = 0; t < 3; ++t) fields.push_back(tailAt(sample) + 4 * t);
  for (size_t field : fields)
    for (int32_t v : values) {
      // A fresh copy for each value, so that a single field is wrong at a time.
      DatasetImage image = sample;
      put32(image.bacsi, field, v);
      const CheckReport report = checked(image);
      // The point is that the check returns at all. The record file is unchanged, so the count
      // still covers at least the version record and the end marker.
      EXPECT_GE(report.records, 2) << "field at " << field << " = " << v;
    }
}

TEST(CheckHostile, RandomCorruptionAndTruncation) {
  const DatasetImage &sample = sampleImage();
  // A fixed seed, and plain remainders instead of a library distribution, so that a round that
  // fails can be repeated with the same damage.
  std::mt19937 random(20261221);
  for (int round = 0; round < 150; ++round) {
    DatasetImage image = sample;
    // Rounds 0, 4, 8 and so on damage the record file, the others the index file.
    std::vector<uint8_t> &file = round % 4 == 0 ? image.bacs : image.bacsi;
    const int flips = 1 + static_cast<int>(random() % 64);
    for (int i = 0; i < flips; ++i) file[random() % file.size()] = static_cast<uint8_t>(random());
    // Every fifth round also cuts the file after the bytes were changed, to any length from
    // nothing up to its full size.
    if (round % 5 == 0) file.resize(random() % (file.size() + 1));
    // The result is left unchecked, since a random change can hit a byte that does not matter or
    // write back the same value. What counts is that the call comes back.
    const CheckReport report = checked(image);
    (void)report;
  }
  // Two empty files must give a report with a fault in it, not pass for want of anything to check.
  const CheckReport empty = qevbuild::checkDataset({}, {});
  EXPECT_FALSE(empty.clean());
}

}  // namespace
