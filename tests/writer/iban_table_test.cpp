// The IBAN country list: columns, format elements, errors, stored rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iban_table.h"

namespace {

const std::string kHeader =
    "country_code\tcountry_name\tiban_length\tbban_structure\tsort_or_bank_code_offset_and_length\t"
    "account_offset_and_length\texample_iban\taccount_type_offset_and_length\n";

TEST(IbanCountryList, ReadsTheColumnsByName) {
  // Offsets count from 0 over the whole IBAN, country code and check digits included: 8,6 in the
  // GB example picks 601613 and 14,8 picks 31926819. The GB row ends in CR LF after an empty last
  // field, so a carriage return left in place would turn that field into text.
  const std::string text = kHeader +
                           "GB\tUnited Kingdom\t22\t4!a6!n8!n\t8,6\t14,8\tGB29NWBK60161331926819\t\r\n"
                           "BG\tBulgaria\t22\t4!a4!n2!n8!c\t8,4\t14,8\tBG80BNBG96611020345678\t12,2\n"
                           "DE\tGermany\t22\t8!n10!n\t4,8\t12,10\tDE89370400440532013000\t\n";
  std::vector<qevbuild::IbanCountry> countries;
  std::string error;
  ASSERT_TRUE(qevbuild::parseIbanCountries(text, "countries.tsv", &countries, &error)) << error;
  ASSERT_EQ(countries.size(), 3u);
  const qevbuild::IbanCountry &gb = countries[0];
  EXPECT_EQ(gb.code, "GB");
  EXPECT_EQ(gb.name, "United Kingdom");
  EXPECT_EQ(gb.ibanLength, 22);
  // Neighbouring digit elements join.
  EXPECT_EQ(gb.format, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 4}, {2, 14}}));
  EXPECT_EQ(gb.sortStart, 8);
  EXPECT_EQ(gb.sortLength, 6);
  EXPECT_EQ(gb.accountStart, 14);
  EXPECT_EQ(gb.accountLength, 8);
  // An empty offset field is stored as start 0, a place no real field can have because the country
  // code is there.
  EXPECT_EQ(gb.typeStart, 0);
  const qevbuild::IbanCountry &bg = countries[1];
  // The first number of a pair is the element class (c is 0, a is 1, n is 2), the second its
  // length. 4!n2!n joins to {2, 6}, while 8!c stays apart because its class differs.
  EXPECT_EQ(bg.format, (std::vector<std::pair<uint8_t, uint8_t>>{{1, 4}, {2, 6}, {0, 8}}));
  EXPECT_EQ(bg.typeStart, 12);
  EXPECT_EQ(bg.typeLength, 2);
}

struct BadRow {
  std::string row;
  const char *error;
};

class IbanCountryErrors : public ::testing::TestWithParam<BadRow> {};

// The whole message is compared, so a change of wording in the parser has to be made here too.
TEST_P(IbanCountryErrors, NameFileLineColumnAndRule) {
  std::vector<qevbuild::IbanCountry> countries;
  std::string error;
  EXPECT_FALSE(qevbuild::parseIbanCountries(kHeader + GetParam().row, "countries.tsv", &countries, &error));
  EXPECT_EQ(error, GetParam().error);
}

// The column is where the faulty field starts, with a tab counted as one column; a place inside
// the structure is given separately as a character. Lengths include the four leading characters:
// 17 + 4 gives 21, not 22. The row with eleven elements alternates n and a so that none join, and
// its 26 agrees with 22 + 4, which leaves the element count as the only fault. 20,8 would end at
// 28, beyond 22.
INSTANTIATE_TEST_SUITE_P(
    Cases, IbanCountryErrors,
    ::testing::Values(
        BadRow{"gb\tX\t22\t18!n\t\t\t\t\n", "countries.tsv:2:1: country_code \"gb\" is not two capital letters"},
        BadRow{"GB\tX\t2x\t18!n\t\t\t\t\n", "countries.tsv:2:6: iban_length \"2x\" is not 5 to 127"},
        BadRow{"GB\tX\t22\t18n\t\t\t\t\n",
               "countries.tsv:2:9: bban_structure has an element of variable length at character 1; only fixed "
               "lengths (\"18!\") can be checked"},
        BadRow{"GB\tX\t22\t18!z\t\t\t\t\n",
               "countries.tsv:2:9: bban_structure has the element class 'z' at character 4; classes are n, a, c and e"},
        BadRow{"GB\tX\t22\t17!n\t\t\t\t\n",
               "countries.tsv:2:9: bban_structure gives an IBAN of 21 characters; iban_length says 22"},
        BadRow{"GB\tX\t26\t2!n2!a2!n2!a2!n2!a2!n2!a2!n2!a2!n\t\t\t\t\n",
               "countries.tsv:2:9: bban_structure has 11 elements; a country holds at most ten"},
        BadRow{"GB\tX\t22\t18!n\t8-6\t\t\t\n",
               "countries.tsv:2:14: sort_or_bank_code_offset_and_length \"8-6\" is not offset,length (or empty)"},
        BadRow{"GB\tX\t22\t18!n\t\t20,8\t\t\n",
               "countries.tsv:2:15: account_offset_and_length \"20,8\" does not lie after the check digits and "
               "inside the IBAN"},
        BadRow{"GB\t\t22\t18!n\t\t\t\t\n", "countries.tsv:2:4: country_name must have 1 to 99 characters"},
        BadRow{"GB\t" + std::string(99, 'N') + "\t24\t2!n2!a2!n2!a2!n2!a2!n2!a2!n2!a\t\t\t\t\n",
               "countries.tsv:2:4: the country's row would be 131 bytes; name and format elements must fit 127 "
               "(shorten country_name)"}));

TEST(IbanCountryList, RefusesAHeaderWithoutAColumn) {
  std::vector<qevbuild::IbanCountry> countries;
  std::string error;
  EXPECT_FALSE(qevbuild::parseIbanCountries("country_code\tcountry_name\n", "c.tsv", &countries, &error));
  EXPECT_EQ(error, "c.tsv:1:1: the header row has no column iban_length");
}

TEST(IbanTableBytes, RowLayoutAndTheEndByte) {
  qevbuild::IbanCountry c;
  c.code = "GB";
  c.name = "UK";
  c.ibanLength = 22;
  c.format = {{1, 4}, {2, 14}};
  c.sortStart = 8;
  c.sortLength = 6;
  c.accountStart = 14;
  c.accountLength = 8;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(qevbuild::encodeIbanTable({c}, &bytes, &error)) << error;
  // The first byte counts what follows it in the row: 12 fixed bytes, the name and two bytes for
  // each format element, here 12 + 2 + 4 = 18. The same sum gives 12 + 99 + 20 = 131 in the error
  // case above. The last 0 lies outside that count and ends the table.
  const std::vector<uint8_t> expected = {18, 2, 'U', 'K', 'G', 'B', 22, 2, 1, 4, 2, 14, 0, 8, 6, 14, 8, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
}

TEST(IbanTablePlacement, NeedsATail) {
  qevbuild::DatasetSource source;
  source.formatVersion = 1000;
  std::string error;
  // The country list is empty, so the refusal can come only from the format number.
  EXPECT_FALSE(qevbuild::addIbanTable(&source, {}, &error));
  EXPECT_EQ(error, "the IBAN table needs a data set of format 1001 or later (format 1000 has no tail to point at it)");
}

}  // namespace
