// IBANs: the modulus 97 arithmetic on published examples, and the country
// table lookup with its corrupt forms.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/engine_state.h"
#include "state/registry.h"
#include "validation_fixtures.h"

namespace {

// Expected remainders of whole IBANs were worked out with arbitrary-precision
// arithmetic outside the engine.

// Remainder of a digit string by 97, one digit at a time (independent of
// the engine's pieces).
long referenceMod97(const std::string &digits) {
  long r = 0;
  // Reducing after each digit keeps r at 96 or less, so r * 10 + 9 is at most 969 and a string of
  // any length cannot overflow. The string must hold digits only.
  for (char c : digits) r = (r * 10 + (c - '0')) % 97;
  return r;
}

struct Mod97Case {
  const char *input;
  long expected;
  const char *why;
};

class Mod97 : public ::testing::TestWithParam<Mod97Case> {};

TEST_P(Mod97, PiecewiseRemainder) {
  const Mod97Case &c = GetParam();
  EXPECT_EQ(qev::calcMod97(c.input), c.expected) << c.why;
}

// The cases around nine digits sit at the edge of a piece: 999999999 leaves 33 and 1000000000
// leaves 34. The long case is already in checksum order, with WEST as 32 14 28 29 first, and GB as
// 16 11 and the check digits 82 last.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mod97,
    ::testing::Values(Mod97Case{"", 0, "empty"}, Mod97Case{"0", 0, "zero"}, Mod97Case{"96", 96, "below 97"},
                      Mod97Case{"97", 0, "97"}, Mod97Case{"98", 1, "98"},
                      Mod97Case{"999999999", 999999999 % 97, "one whole piece of nine digits"},
                      Mod97Case{"1000000000", 1000000000 % 97, "ten digits: a second piece of one"},
                      Mod97Case{"3214282912345698765432161182", 1, "GB82 WEST 1234 5698 7654 32 rearranged"},
                      Mod97Case{"0000000000000000000001", 1, "leading zeros"}));

TEST(Mod97Pieces, AgreesWithDigitByDigitOnLongNumbers) {
  // The fixed seed gives the same digits on each run, so a failure can be repeated. Lengths 1 to
  // 80 end in a last piece of each possible size, and a random digit may also start a number or a
  // piece with zeros.
  std::mt19937 gen(97);
  for (int n = 1; n <= 80; ++n) {
    std::string digits;
    for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + gen() % 10);
    EXPECT_EQ(qev::calcMod97(digits.c_str()), referenceMod97(digits)) << digits;
  }
  EXPECT_EQ(qev::calcMod97(nullptr), 0);
}

// The expected value is the remainder after the first four characters move to the end and each
// letter becomes two digits, A as 10 up to Z as 35. A valid IBAN leaves 1.
struct ChecksumCase {
  const char *iban;
  long expected;
  const char *why;
};

class Checksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, RearrangedRemainder) {
  const ChecksumCase &c = GetParam();
  EXPECT_EQ(qev::calcIBANChecksum(c.iban), c.expected) << c.why;
}

// The wrong sums follow from the valid 1. The last digit of the text has the six digits 161182
// after it once rearranged, so one more there adds 10^6 mod 97 = 27 and gives 28. One less in the
// tens place subtracts 10^7 mod 97 = 76 and gives -75, which is 22. Check digits 28 for 82
// subtract 54 and give -53, which is 44.
INSTANTIATE_TEST_SUITE_P(
    Cases, Checksum,
    ::testing::Values(ChecksumCase{"GB82 WEST 1234 5698 7654 32", 1, "the published example with spaces"},
                      ChecksumCase{"GB82WEST12345698765432", 1, "and without"},
                      ChecksumCase{"gb82 west 1234 5698 7654 32", 1, "lower-case letters count as capitals"},
                      ChecksumCase{"GB82 WEST 1234 5698 7654 33", 28, "the last digit one more"},
                      ChecksumCase{"GB82 WEST 1234 5698 7654 22", 22, "a digit changed"},
                      ChecksumCase{"GB28 WEST 1234 5698 7654 32", 44, "swapped check digits"},
                      ChecksumCase{"DE89 3704 0044 0532 0130 00", 1, "Germany"},
                      ChecksumCase{"IE29 AIBK 9311 5212 3456 78", 1, "Ireland"},
                      ChecksumCase{"FR14 2004 1010 0505 0001 3M02 606", 1, "France, a letter inside"},
                      ChecksumCase{"NO93 8601 1117 947", 1, "Norway, 15 characters"},
                      ChecksumCase{"MT84 MALT 0110 0001 2345 MTLC AST0 01S", 1, "Malta, 31 characters"},
                      ChecksumCase{"", 0, "empty"}, ChecksumCase{"GB8", 16, "shorter than four: GB8 -> 16118"}));

TEST(ChecksumText, NullAndOverlongTexts) {
  EXPECT_EQ(qev::calcIBANChecksum(nullptr), 0);
  // Only the first 255 characters count.
  std::string longText = "GB82WEST12345698765432";
  // This makes 322 characters. The 67 zeros beyond the limit would change the remainder if they
  // counted, so equal sums show that they are left out.
  longText += std::string(300, '0');
  EXPECT_EQ(qev::calcIBANChecksum(longText.c_str()), qev::calcIBANChecksum(longText.substr(0, 255).c_str()));
  // Punctuation becomes its (negative) code distance and never crashes.
  EXPECT_GE(qev::calcIBANChecksum("GB82-WEST-1234!"), -96);
  // The % operator takes the sign of its left operand, so a sum with negative codes can lie
  // anywhere from -96 to 96; the two calls check one bound each. The G ends the \x01 escape
  // because it is not a hex digit.
  EXPECT_LE(qev::calcIBANChecksum("\xff\xfe\x01GB82"), 96);
}

// The sum of a built UK or Irish IBAN, taken from its parts, is the sum of
// its text; parts of other forms are left to the text.
TEST(BuiltIbanChecksum, AgreesWithTheText) {
  // The sort code must have six characters and the account number eight, because the text below is
  // cut from them at fixed offsets.
  struct Parts {
    const char *country, *bank, *sortCode, *accountNo;
  };
  const Parts cases[] = {{"GB", "NWBK", "601613", "31926819"}, {"IE", "AIBK", "931152", "12345678"},
                         {"GB", "TESTB", "089999", "66374958"}, {"GB", "", "000000", "00000000"},
                         {"GB", "ab1", "999999", "99999999"},  {"gb", "ZZZZ", "123456", "00000001"}};
  for (const Parts &p : cases) {
    // The bank is cut to four characters before both calls, so TESTB counts as TEST, while the
    // empty bank and ab1 stay short. A longer bank would be refused, as the second loop shows.
    const std::string bank = std::string(p.bank).substr(0, 4);
    // The check digits are 00, the form from which the real ones are worked out. The first case
    // becomes "GB00 NWBK 6016 1331 9268 19": the sort code's last two digits share a group with
    // the account number's first two.
    const std::string text = std::string(p.country) + "00 " + bank + " " + std::string(p.sortCode, 4) + " " +
                             std::string(p.sortCode + 4, 2) + std::string(p.accountNo, 2) + " " +
                             std::string(p.accountNo + 2, 4) + " " + std::string(p.accountNo + 6, 2);
    EXPECT_EQ(qev::builtIbanChecksum(p.country, bank.c_str(), p.sortCode, p.accountNo), qev::calcIBANChecksum(text.c_str()))
        << text;
  }
  // Each case breaks one part: a space in the bank, a dash in the sort code, a digit in the
  // country, a bank of five characters. The answer -1 cannot be mistaken for a sum, since letters
  // and digits alone give 0 to 96.
  for (const Parts &p : {Parts{"GB", "NW K", "601613", "31926819"}, Parts{"GB", "NWBK", "6016-3", "31926819"},
                         Parts{"G1", "NWBK", "601613", "31926819"}, Parts{"GB", "NWBKX", "601613", "31926819"}})
    EXPECT_EQ(qev::builtIbanChecksum(p.country, p.bank, p.sortCode, p.accountNo), -1) << p.bank << p.sortCode;
}

// Every example IBAN of the reference country list passes.
TEST(ReferenceExamples, EveryExampleIbanPasses) {
  std::ifstream in(qevtest::referenceDir() + "iban/countries.tsv");
  ASSERT_TRUE(in) << "countries.tsv";
  std::string line;
  std::getline(in, line);
  // The column is looked up by its heading, so other columns may be added or moved. Zero also
  // stands for "not found", which is why the check after the header demands a later column than
  // the first.
  size_t exampleColumn = 0, column = 0;
  {
    std::istringstream header(line);
    std::string name;
    while (std::getline(header, name, '\t')) {
      if (name == "example_iban") exampleColumn = column;
      ++column;
    }
  }
  ASSERT_GT(exampleColumn, 0u);
  int examples = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string f;
    // Each read overwrites f, so after the loop it holds the field of the example column.
    for (size_t i = 0; i <= exampleColumn; ++i) std::getline(row, f, '\t');
    EXPECT_EQ(qev::calcIBANChecksum(f.c_str()), 1) << f;
    std::string wrong = f;
    // The last digit goes up by one, or from 9 to 0. Either step changes the number by 1 or 9
    // times a power of ten, which 97 cannot divide, so the sum must move away from 1. A final
    // letter, as in the Maltese example, becomes a non-digit and is skipped.
    wrong.back() = wrong.back() == '9' ? '0' : static_cast<char>(wrong.back() + 1);
    if (wrong.back() >= '0' && wrong.back() <= '9') {
      EXPECT_NE(qev::calcIBANChecksum(wrong.c_str()), 1) << wrong;
    }
    ++examples;
  }
  // The checks in the loop would pass if no row were read, so the count proves that the whole list
  // was seen. It has to change with the list.
  EXPECT_EQ(examples, 89);
}

// The country table.
qevbuild::IbanCountry country(const std::string &code, const std::string &name, int length,
                              std::vector<std::pair<uint8_t, uint8_t>> format, int sortStart, int sortLen,
                              int accountStart, int accountLen, int typeStart = 0, int typeLen = 0) {
  // Positions count from 0 over the whole IBAN, country code and check digits included. In BG80
  // BNBG 9661 10 20345678 the sort code starts at 8, the type at 12 and the account at 14. The
  // format pairs are element type and length, and cover what follows the first four characters: 4
  // + 6 + 8 = 18 of 22. A type length of 0 means the country has no account type.
  qevbuild::IbanCountry c;
  c.code = code;
  c.name = name;
  c.ibanLength = length;
  c.format = std::move(format);
  c.sortStart = sortStart;
  c.sortLength = sortLen;
  c.accountStart = accountStart;
  c.accountLength = accountLen;
  c.typeStart = typeStart;
  c.typeLength = typeLen;
  return c;
}

std::vector<qevbuild::IbanCountry> exampleCountries() {
  return {country("GB", "United Kingdom", 22, {{1, 4}, {2, 14}}, 8, 6, 14, 8),
          country("IE", "Ireland", 22, {{1, 4}, {2, 14}}, 8, 6, 14, 8),
          country("BG", "Bulgaria", 22, {{1, 4}, {2, 6}, {0, 8}}, 8, 4, 14, 8, 12, 2),
          country("DE", "Germany", 22, {{2, 18}}, 4, 8, 12, 10)};
}

// Each test first installs a small data set, which sets S, and then looks codes up through find().
class IbanTable : public valtest::ValidationTest {
 protected:
  void install(const std::vector<qevbuild::IbanCountry> &countries) {
    qevbuild::DatasetSource source = valtest::baseSource();
    std::string error;
    // A failed ASSERT leaves only this helper, not the test that called it. S then stays null, and
    // a lookup with a null state answers -4.
    ASSERT_TRUE(qevbuild::addIbanTable(&source, countries, &error)) << error;
    S = valtest::install(source, dir);
  }
  // A raw table: rows as given, no end byte unless given.
  void installRaw(const std::vector<uint8_t> &bytes, int32_t version = 2000) {
    qevbuild::DatasetSource source = valtest::baseSource();
    source.formatVersion = version;
    qevbuild::PlacedTable t;
    t.bytes = bytes;
    t.ibanCountry = true;
    source.tables.push_back(t);
    S = valtest::install(source, dir);
  }
  long find(const char *iban) {
    // The fill makes untouched fields recognisable: a number that the lookup did not write still
    // reads as '#'. It also clears what an earlier lookup left in rec.
    std::memset(&rec, '#', sizeof rec);
    return qev::findIbanRecord(iban, &rec, S);
  }
  qevtest::TempDir dir;
  tlsType *S = nullptr;
  ibanData rec;
};

TEST_F(IbanTable, FindsACountryWithAllItsFields) {
  install(exampleCountries());
  ASSERT_EQ(find("BG80BNBG96611020345678"), 1);
  EXPECT_STREQ(rec.countryName, "Bulgaria");
  // Only the two letters are compared, so the check does not depend on an end byte after them.
  EXPECT_EQ(std::string(rec.countryCode, 2), "BG");
  EXPECT_EQ(rec.ibanLen, 22);
  EXPECT_EQ(rec.formats, 3);
  EXPECT_EQ(rec.formatType[0], 1);
  EXPECT_EQ(rec.formatLen[0], 4);
  EXPECT_EQ(rec.formatType[2], 0);
  EXPECT_EQ(rec.formatLen[2], 8);
  EXPECT_EQ(rec.formatType[3], '#');  // only the country's elements are written
  // The zero was written by the lookup, as the fill would have left '#'. It is not the remainder
  // of the IBAN passed in.
  EXPECT_EQ(rec.checkSum, 0);
  EXPECT_EQ(rec.sortStart, 8);
  EXPECT_EQ(rec.sortLen, 4);
  EXPECT_EQ(rec.accountStart, 14);
  EXPECT_EQ(rec.accountLen, 8);
  EXPECT_EQ(rec.typeStart, 12);
  EXPECT_EQ(rec.typeLen, 2);
}

TEST_F(IbanTable, CountryCodeIgnoresCase) {
  install(exampleCountries());
  EXPECT_EQ(find("ie29"), 1);
  EXPECT_STREQ(rec.countryName, "Ireland");
  EXPECT_EQ(find("gB"), 1);
  EXPECT_STREQ(rec.countryName, "United Kingdom");
}

TEST_F(IbanTable, UnknownCountryLeavesTheLastRowsNameAndCode) {
  install(exampleCountries());
  // Name and code are written for rows that do not match too, so a miss leaves those of the last
  // row read, here Germany. The other fields wait for a match. A caller must test the result
  // before using the record.
  EXPECT_EQ(find("XX12"), -2);
  EXPECT_STREQ(rec.countryName, "Germany");
  EXPECT_EQ(std::string(rec.countryCode, 2), "DE");
  EXPECT_EQ(rec.ibanLen, '#');
  EXPECT_EQ(find(""), -2);
  EXPECT_EQ(find("G"), -2);
  EXPECT_EQ(qev::findIbanRecord(nullptr, &rec, S), -2);
}

TEST_F(IbanTable, FirstRowOfACodeWins) {
  std::vector<qevbuild::IbanCountry> countries = exampleCountries();
  // The second GB row differs in name and length, so the name tells which row answered.
  countries.push_back(country("GB", "Second Kingdom", 24, {{2, 20}}, 0, 0, 0, 0));
  install(countries);
  ASSERT_EQ(find("GB00"), 1);
  EXPECT_STREQ(rec.countryName, "United Kingdom");
}

TEST_F(IbanTable, EmptyTableFindsNothingAndWritesNothing) {
  // An empty list still installs a table, so the answer is -2 for an unknown country and not the
  // -4 of a data set without one.
  install({});
  EXPECT_EQ(find("GB82"), -2);
  EXPECT_EQ(rec.countryName[0], '#');
}

TEST_F(IbanTable, NoTableIsMinusFour) {
  qevbuild::DatasetSource source = valtest::baseSource();
  S = valtest::install(source, dir);
  EXPECT_EQ(find("GB82"), -4);
  source.formatVersion = 1000;
  // The second data set gets a directory of its own, apart from the files of the first.
  qevtest::TempDir other;
  S = valtest::install(source, other);
  EXPECT_EQ(find("GB82"), -4);
  EXPECT_EQ(qev::findIbanRecord("GB82", &rec, nullptr), -4);
}

TEST_F(IbanTable, NullRecordIsAllowed) {
  install(exampleCountries());
  EXPECT_EQ(qev::findIbanRecord("DE89", nullptr, S), 1);
}

// Rows built by hand.
std::vector<uint8_t> row(const std::string &name, const std::string &code, int ibanLen,
                         std::vector<std::pair<int, int>> format, int lengthAdjust = 0, int nameLength = -1) {
  valtest::Raw r;
  const int n = static_cast<int>(name.size());
  // The length byte does not count itself. The 12 covers the name length, two code letters, IBAN
  // length, format count and the seven closing bytes. United Kingdom with two elements gives 12 +
  // 14 + 4 = 30. The last two parameters falsify the row length and the name length without
  // changing the other bytes.
  r.u8(12 + n + 2 * static_cast<int>(format.size()) + lengthAdjust);
  r.u8(nameLength < 0 ? n : nameLength).text(name).text(code).u8(ibanLen).u8(static_cast<int>(format.size()));
  for (const auto &e : format) r.u8(e.first).u8(e.second);
  // The last six bytes are start and length of the sort code, the account and the type: 8 and 6,
  // 14 and 8, 0 and 0.
  r.u8(0).u8(8).u8(6).u8(14).u8(8).u8(0).u8(0);
  return r.bytes;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(IbanTable, ARowWithMoreBytesThanItsFieldsIsRead) {
  // The row claims 33 bytes for fields that need 30. The lookup must step on by the claimed length
  // to reach Ireland; stepping by the fields would take the first 9 as the length of the next row.
  std::vector<uint8_t> gb = row("United Kingdom", "GB", 22, {{1, 4}, {2, 14}}, 3);
  gb.insert(gb.end(), {9, 9, 9});
  installRaw(join({gb, row("Ireland", "IE", 22, {{1, 4}, {2, 14}}), {0}}));
  EXPECT_EQ(find("IE"), 1);
  EXPECT_EQ(find("GB"), 1);
  EXPECT_EQ(rec.sortStart, 8);
}

struct CorruptRowCase {
  std::vector<uint8_t> second;  // the row after a good GB row
  const char *why;
};

class CorruptIbanRow : public IbanTable, public ::testing::WithParamInterface<CorruptRowCase> {};

// The bad row stands between two good ones. GB is found because the search stops before reaching
// it, and IE is lost behind it. The name left by the failed search is still that of GB, so nothing
// of the bad row reached the record.
TEST_P(CorruptIbanRow, EndsTheTableThere) {
  const CorruptRowCase &c = GetParam();
  installRaw(join({row("United Kingdom", "GB", 22, {{1, 4}, {2, 14}}), c.second,
                   row("Ireland", "IE", 22, {{1, 4}, {2, 14}}), {0}}));
  EXPECT_EQ(find("GB"), 1) << c.why;
  EXPECT_EQ(find("IE"), -2) << c.why;
  EXPECT_STREQ(rec.countryName, "United Kingdom") << c.why;
}

// The Nowhere row with one element needs 12 + 7 + 2 = 21 bytes and claims 20 in the first case.
// The eleven elements add up to 18 characters, which fits an IBAN of 22, so only their number is
// wrong. The row of length 3 has room for its name length and NW, but not for a code.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptIbanRow,
    ::testing::Values(
        CorruptRowCase{row("Nowhere", "NW", 22, {{2, 18}}, -1), "a row one byte too short for its fields"},
        CorruptRowCase{row("Nowhere", "NW", 22, {{2, 18}}, 0, 120), "a name longer than 99 characters"},
        CorruptRowCase{row("Nowhere", "NW", 22, {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1},
                                                {2, 1}, {2, 1}, {2, 8}}),
                       "eleven format elements"},
        CorruptRowCase{{3, 2, 'N', 'W'}, "a row too short for its name and code"},
        CorruptRowCase{{1, 0}, "a row of one byte"}));

TEST_F(IbanTable, ARowLongerThanTheFileEndsTheTable) {
  // Format 1001 puts the tail (112 bytes) after the table; a row claiming
  // 255 bytes runs past the end of the file.
  valtest::Raw r;
  // These five bytes and the tail make 117, far short of the claim. There is no end byte, so the
  // length alone must stop the search, and it does so before the name XX is copied.
  r.u8(255).u8(2).text("XXYY");
  installRaw(join({row("Ireland", "IE", 22, {{1, 4}, {2, 14}}), r.bytes}), 1001);
  EXPECT_EQ(find("XX"), -2);
  EXPECT_STREQ(rec.countryName, "Ireland");
}

TEST_F(IbanTable, APositionPastTheFileFindsNothing) {
  installRaw(join({row("Ireland", "IE", 22, {{1, 4}, {2, 14}}), {0}}));
  ASSERT_NE(S, nullptr);
  datasetType *set = &qev::dataset[S->curDataset];  // the registry's record of the data set
  const int32_t saved = set->ibanCountry;
  // The largest value would overflow 32 bits as soon as an offset were added, and the negative one
  // lies before the start of the file. Both count as an unknown country, not as a missing table.
  set->ibanCountry = INT32_MAX;
  EXPECT_EQ(find("IE"), -2);
  set->ibanCountry = -40;
  EXPECT_EQ(find("IE"), -2);
  // The record belongs to the registry and not to this test, so the position is put back. The
  // lookup after it shows that the failed ones did no lasting harm.
  set->ibanCountry = saved;
  EXPECT_EQ(find("IE"), 1);
}

// A table too large to keep is read from the file with the same answers.
TEST_F(IbanTable, ALargeTableAnswersTheSame) {
  std::vector<qevbuild::IbanCountry> countries;
  for (int i = 0; i < 5000; ++i) {
    // The codes run from AA to ZZ and repeat every 676 rows. ZZ first appears at row 675 (25 * 26
    // + 25) and AB at row 1, so the names checked below also prove that the first of several equal
    // codes wins.
    const std::string code = {static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)};
    countries.push_back(country(code, "Country " + std::to_string(i), 20, {{2, 16}}, 0, 0, 4, 16));
  }
  install(countries);
  ASSERT_EQ(find("ZZ"), 1);
  EXPECT_STREQ(rec.countryName, "Country 675");
  ASSERT_EQ(find("ab"), 1);
  EXPECT_STREQ(rec.countryName, "Country 1");
  // No code has digits, so this search runs through all 5000 rows and leaves the name of the last
  // one.
  EXPECT_EQ(find("12"), -2);
  EXPECT_STREQ(rec.countryName, "Country 4999");
}

TEST_F(IbanTable, ReferenceCountriesAreAllFound) {
  std::vector<qevbuild::IbanCountry> countries;
  std::string error;
  ASSERT_TRUE(qevbuild::readIbanCountries(qevtest::referenceDir() + "iban/countries.tsv", &countries, &error))
      << error;
  install(countries);
  for (const qevbuild::IbanCountry &c : countries) {
    // The two letters alone serve as the IBAN, since the lookup needs no more. Comparing names
    // relies on each code standing once in the list, because a repeated code would return its
    // first row.
    ASSERT_EQ(find(c.code.c_str()), 1) << c.code;
    EXPECT_EQ(rec.countryName, c.name);
    EXPECT_EQ(rec.ibanLen, c.ibanLength) << c.code;
  }
  ASSERT_EQ(find("GB"), 1);
  EXPECT_STREQ(rec.countryName, "United Kingdom");
  // In GB82 WEST 123456 98765432 the sort code follows four characters of country and check digits
  // and four of bank, and the account follows at 8 + 6 = 14.
  EXPECT_EQ(rec.sortStart, 8);
  EXPECT_EQ(rec.sortLen, 6);
  EXPECT_EQ(rec.accountStart, 14);
  EXPECT_EQ(rec.accountLen, 8);
  EXPECT_EQ(rec.typeStart, 0);
}

}  // namespace
