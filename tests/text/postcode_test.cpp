// Postcode validation and repair, expanded forms, sector codes, unit and
// mail-code numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"
#include "text/postcode.h"

namespace {

// Buffers are filled with this byte before a call, so a byte that still holds it afterwards counts
// as not written. A stray write of this same value would go unnoticed.
constexpr char kCanary = 0x5A;

// One call of CheckPostcode with what it must return and leave behind. The three outputs are
// separate because a refused code can still be split: "AB1 2CD" gives 0, yet oc and ic hold "AB1 "
// and "2CD".
struct CheckCase {
  const char *input;
  int valid;
  const char *rewritten;  // the first 8 bytes of `in`, up to the first NUL
  const char *oc;         // null: oc and ic are not written
  const char *ic;
  const char *why;
};

class PostcodeCheckPostcodeTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PostcodeCheckPostcodeTable, ValidatesAndRewrites) {
  const CheckCase &c = GetParam();
  char in[16];
  std::memset(in, kCanary, sizeof in);
  // The terminator is copied too, and the bytes after it keep the canary. An input may therefore
  // have at most 15 characters; a longer one would run over `in`.
  std::memcpy(in, c.input, std::strlen(c.input) + 1);
  // Four spare bytes follow the size each output is allowed, so that a write past kOutcodeSize or
  // kIncodeSize lands inside the array, where the loops below can see it.
  char oc[qev::kOutcodeSize + 4];
  char ic[qev::kIncodeSize + 4];
  std::memset(oc, kCanary, sizeof oc);
  std::memset(ic, kCanary, sizeof ic);

  EXPECT_EQ(CheckPostcode(in, oc, ic), c.valid) << "[" << c.input << "] " << c.why;
  // strnlen bounds the read at 8 because a longer input has no NUL there: "N1 2AB XYZ" is compared
  // as "N1 2AB X".
  EXPECT_EQ(std::string(in, strnlen(in, 8)), c.rewritten) << "[" << c.input << "]";
  if (c.oc) {
    EXPECT_STREQ(oc, c.oc) << "[" << c.input << "]";
    EXPECT_STREQ(ic, c.ic) << "[" << c.input << "]";
  } else {
    // The first byte is enough here: even an empty string would have put a NUL in it.
    EXPECT_EQ(oc[0], kCanary);
    EXPECT_EQ(ic[0], kCanary);
  }
  // These loops run for refused codes as well, so the size limits hold whatever the result.
  for (size_t i = qev::kOutcodeSize; i < sizeof oc; ++i) EXPECT_EQ(oc[i], kCanary) << i;
  for (size_t i = qev::kIncodeSize; i < sizeof ic; ++i) EXPECT_EQ(ic[i], kCanary) << i;

  // Without the optional outputs the result and the rewrite are the same.
  char again[16];
  std::memset(again, kCanary, sizeof again);
  std::memcpy(again, c.input, std::strlen(c.input) + 1);
  EXPECT_EQ(CheckPostcode(again, nullptr, nullptr), c.valid);
  // All 16 bytes are compared, including the canaries after the text, so passing null outputs may
  // not change how far `in` is written.
  EXPECT_EQ(std::memcmp(again, in, sizeof in), 0);
}

// The last three characters are the inward code and the rest the outward code, which is padded to
// four: "N12AB" splits into "N1  " and "2AB" and is rewritten as "N1 2AB". With two characters
// there is no inward code, so ic is empty and `in` itself gets the padding.
INSTANTIATE_TEST_SUITE_P(
    Examples, PostcodeCheckPostcodeTable,
    ::testing::Values(CheckCase{"sw1a 1aa", 1, "SW1A 1AA", "SW1A", "1AA", "upper-cased"},
                      CheckCase{"N12AB", 1, "N1 2AB", "N1  ", "2AB", "space put in"},
                      CheckCase{"N1", 1, "N1  ", "N1  ", "", "outward code alone"},
                      CheckCase{"AB1 2CD", 0, "AB1 2CD", "AB1 ", "2CD", "C is not an inward letter"},
                      CheckCase{"N01 1AB", 0, "N01 1AB", "N01 ", "1AB", "0 before another digit"}));

// Order matters in these rows: "  ec1a1bb " is cut to "  ec1a1b", trimmed to "ec1a1b", then split
// into "EC1 " and "A1B". A refused code leaves `in` as it came, lower case included, while oc and
// ic come from the upper-cased text. Three characters, as in "1AB", are taken as an outward code.
// The literals with \xe9 are in two pieces because a hex escape would take the digit that follows
// it as part of itself.
INSTANTIATE_TEST_SUITE_P(
    Edges, PostcodeCheckPostcodeTable,
    ::testing::Values(
        CheckCase{"A", 0, "A", nullptr, nullptr, "a single character writes nothing"},
        CheckCase{"  a  ", 0, "  a  ", nullptr, nullptr, "one character after trimming"},
        CheckCase{"", 0, "", nullptr, nullptr, "empty"},
        CheckCase{"12 3AB", 1, "12 3AB", "12  ", "3AB", "NN is a tail of ANN"},
        CheckCase{"A 1AB", 1, "A 1AB", "A", "1AB", "A is a tail of ANA; one character not padded"},
        CheckCase{"GIR 0AA", 0, "GIR 0AA", "GIR ", "0AA", "GIR 0AA is refused"},
        CheckCase{"N1 2AB XYZ", 0, "N1 2AB X", "N1 2A", "B X", "only the first 8 looked at; oc of five"},
        CheckCase{"ABCDE1AA", 0, "ABCDE1AA", "ABCDE", "1AA", "five outward characters, nothing cut"},
        CheckCase{" ec1a1bb", 1, "EC1A 1BB", "EC1A", "1BB", "trimmed, space put in"},
        CheckCase{"  ec1a1bb ", 0, "  ec1a1b", "EC1 ", "A1B", "the first 8 are taken before trimming"},
        CheckCase{"W1A 0AX", 1, "W1A 0AX", "W1A ", "0AX", "ANA"},
        CheckCase{"CR0 2AB", 1, "CR0 2AB", "CR0 ", "2AB", "a final 0 is a digit"},
        CheckCase{"NW10 1AA", 1, "NW10 1AA", "NW10", "1AA", "AANN, exactly 8"},
        CheckCase{"SW1A 1AC", 0, "SW1A 1AC", "SW1A", "1AC", "C in the unit"},
        CheckCase{"SW1A AAA", 0, "SW1A AAA", "SW1A", "AAA", "the sector must be a digit"},
        CheckCase{"SW1A-1AA", 0, "SW1A-1AA", "SW1A-", "1AA", "punctuation in the outward code, kept in oc"},
        CheckCase{"1AB", 0, "1AB", "1AB ", "", "NAA is no shape"},
        CheckCase{"AB", 0, "AB", "AB  ", "", "AA is no shape"},
        CheckCase{"a1", 1, "A1  ", "A1  ", "", "AN"},
        CheckCase{"ABC1 1AA", 0, "ABC1 1AA", "ABC1", "1AA", "AAAN is no shape"},
        CheckCase{"N\xe9" "1 1AA", 0, "N\xe9" "1 1AA", "N\xe9" "1 ", "1AA", "a high byte is no letter"}));

TEST(PostcodeCheckPostcode, ExactlyEightCharactersGetNoTerminator) {
  // Only 8 bytes are written: what follows the first 8 stays.
  char in[16] = "sw1a 1aaQ";
  // The rewritten code fills bytes 0 to 7 exactly. A terminator would go into byte 8 and wipe out
  // the Q, so callers with a fixed eight-byte field lose nothing beyond it.
  EXPECT_EQ(CheckPostcode(in, nullptr, nullptr), 1);
  EXPECT_STREQ(in, "SW1A 1AAQ");
}

TEST(PostcodeCheckPostcode, ShorterRewriteIsPaddedWithNuls) {
  char in[16];
  std::memset(in, kCanary, sizeof in);
  std::strcpy(in, "N12AB");
  EXPECT_EQ(CheckPostcode(in, nullptr, nullptr), 1);
  // Six characters are followed by NULs in bytes 6 and 7, so the whole eight-byte field is defined
  // and byte 8 is untouched.
  EXPECT_EQ(std::memcmp(in, "N1 2AB\0\0", 8), 0);
  EXPECT_EQ(in[8], kCanary);
  std::memset(in, kCanary, sizeof in);
  std::strcpy(in, "n1");
  EXPECT_EQ(CheckPostcode(in, nullptr, nullptr), 1);
  // An outward code alone is handled differently: four characters and one NUL are written, five
  // bytes in all, and byte 5 onwards keeps its old content.
  EXPECT_EQ(std::memcmp(in, "N1  \0", 5), 0);
  EXPECT_EQ(in[5], kCanary);
}

TEST(PostcodeCheckPostcode, NullInput) { EXPECT_EQ(CheckPostcode(nullptr, nullptr, nullptr), 0); }

// An input and its repaired form; the same expectation serves for a separate destination and for
// repair in place.
struct CleanCase {
  const char *input;
  const char *expected;
};

class PostcodeCleanPostcodeTable : public ::testing::TestWithParam<CleanCase> {};

TEST_P(PostcodeCleanPostcodeTable, RepairsTheFront) {
  const CleanCase &c = GetParam();
  // The old text makes sure that an empty input really writes an empty string instead of leaving
  // the destination alone.
  char dest[64] = "junk";
  cleanPostcode(c.input, dest);
  EXPECT_STREQ(dest, c.expected) << "[" << c.input << "]";
  char buf[64];
  std::strcpy(buf, c.input);
  // Source and destination may be the same buffer, so the repair must not depend on input
  // characters it has already overwritten.
  cleanPostcode(buf, buf);
  EXPECT_STREQ(buf, c.expected) << "in place";
}

// Look-alike digits and letters are swapped by position and neighbour: "0X" becomes "OX" and "C0"
// becomes "CO", but in "CRO" the third character turns from a letter into a zero. Nothing checks
// that the text is a postcode, hence "CROYDON" becomes "CR0YDON". Texts of one or two characters
// must not be read past their end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostcodeCleanPostcodeTable,
    ::testing::Values(CleanCase{"0X1 1AA", "OX1 1AA"}, CleanCase{"CRO 2AB", "CR0 2AB"},
                      CleanCase{"1g4 1AA", "1g4 1AA"},  // case-sensitive
                      CleanCase{"1G4 1AA", "IG4 1AA"}, CleanCase{"1M1 1AA", "IM1 1AA"},
                      CleanCase{"1P4 1AA", "IP4 1AA"}, CleanCase{"1V2 1AA", "IV2 1AA"},
                      CleanCase{"0L1 1AA", "OL1 1AA"}, CleanCase{"C01 1AA", "CO1 1AA"},
                      CleanCase{"P01 1AA", "PO1 1AA"}, CleanCase{"S01 1AA", "SO1 1AA"},
                      CleanCase{"Y01 1AA", "YO1 1AA"}, CleanCase{"CRO", "CR0"}, CleanCase{"CR0 2AB", "CR0 2AB"},
                      CleanCase{"X1G 1AA", "X1G 1AA"},  // only the first two
                      CleanCase{"C0", "CO"}, CleanCase{"1", "1"}, CleanCase{"", ""},
                      CleanCase{"CROYDON", "CR0YDON"}));

TEST(PostcodeCleanPostcode, NullAndShortDestination) {
  char dest[8] = "junk";
  cleanPostcode(nullptr, dest);
  EXPECT_STREQ(dest, "");
  std::memset(dest, kCanary, sizeof dest);
  // The size counts the terminator: 3 leaves room for two characters, so the repaired "OX1 1AA" is
  // cut to "OX" and bytes 3 to 7 stay as they were.
  qev::cleanPostcode("0X1 1AA", dest, 3);
  EXPECT_STREQ(dest, "OX");
  for (size_t i = 3; i < sizeof dest; ++i) EXPECT_EQ(dest[i], kCanary) << i;
}

struct ExpandOutCase {
  const char *input;
  const char *expected;
};

class PostcodeExpandOutcodeTable : public ::testing::TestWithParam<ExpandOutCase> {};

// ExpandOutcode widens the text where it stands and returns its argument. The caller's buffer
// needs at least six bytes even for a two-character code, since "N1" grows to "N 01 " and a
// terminator.
TEST_P(PostcodeExpandOutcodeTable, ExpandsInPlace) {
  const ExpandOutCase &c = GetParam();
  char buf[32];
  std::memset(buf, kCanary, sizeof buf);
  std::memcpy(buf, c.input, std::strlen(c.input) + 1);
  EXPECT_EQ(ExpandOutcode(buf), buf);
  EXPECT_STREQ(buf, c.expected) << "[" << c.input << "]";
  // The bytes that may change are the input with its terminator, or the six of the expanded form,
  // whichever is more. "N1" may touch 6 bytes, "SW1A 1AA" may touch 9.
  const size_t used = std::strlen(c.input) > 5 ? std::strlen(c.input) + 1 : 6;
  for (size_t i = used; i < sizeof buf; ++i) EXPECT_EQ(buf[i], kCanary) << i;
}

// The expanded form has fixed columns: two for the area, two for the district number and one for a
// trailing letter. "W1A" gives "W ", "01" and "A"; blanks fill unused area and letter columns, a
// zero fills the number.
INSTANTIATE_TEST_SUITE_P(Examples, PostcodeExpandOutcodeTable,
                         ::testing::Values(ExpandOutCase{"N1", "N 01 "}, ExpandOutCase{"M12", "M 12 "},
                                           ExpandOutCase{"W1A", "W 01A"}, ExpandOutCase{"SW1A", "SW01A"},
                                           ExpandOutCase{"SW1", "SW01 "}, ExpandOutCase{"NW10", "NW10 "},
                                           ExpandOutCase{"CR0", "CR00 "}));

// Case is kept, so a caller that needs capitals has to convert first. Fewer than two characters
// after trimming are not expanded, which means the result is not always five characters long.
INSTANTIATE_TEST_SUITE_P(Edges, PostcodeExpandOutcodeTable,
                         ::testing::Values(ExpandOutCase{" N1 ", "N 01 "},  // trimmed
                                           ExpandOutCase{" N ", "N"},       // too short: trimmed only
                                           ExpandOutCase{"   ", ""},
                                           ExpandOutCase{"E1W", "E 01W"},
                                           ExpandOutCase{"N12AB", "N 12 "},   // one-letter area keeps 4
                                           ExpandOutCase{"SW1AB", "SW01A"},   // cut at 5
                                           ExpandOutCase{"SW1A 1AA", "SW01A"},
                                           ExpandOutCase{"sw1a", "sw01a"},
                                           ExpandOutCase{"AB", "AB   "}));

TEST(PostcodeExpandOutcode, Null) { EXPECT_EQ(ExpandOutcode(nullptr), nullptr); }

struct ExpandCase {
  const char *input;
  const char *expected;  // the 8 characters of the record
};

class PostcodeExpandPostcodeTable : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(PostcodeExpandPostcodeTable, FillsTheRecord) {
  const ExpandCase &c = GetParam();
  expandedPostcode p;
  // Filling the record first shows that ExpandPostcode sets all nine bytes itself, also for inputs
  // it cannot split.
  std::memset(&p, kCanary, sizeof p);
  ExpandPostcode(c.input, &p);
  // The record is read as one run of characters across its members, which works only while they
  // are char arrays lying next to each other in this order.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&p), 8), c.expected) << "[" << c.input << "]";
  EXPECT_EQ(p.null, '\0');
}

// The five expanded outward characters are followed directly by the three inward ones, with no
// separator. The blank in "N 01 2AB" before the 2 is the empty letter column.
INSTANTIATE_TEST_SUITE_P(Examples, PostcodeExpandPostcodeTable,
                         ::testing::Values(ExpandCase{"SW1A 1AA", "SW01A1AA"}, ExpandCase{"N1 2AB", "N 01 2AB"},
                                           ExpandCase{"M12 3CD", "M 12 3CD"}, ExpandCase{"E1W 1AA", "E 01W1AA"}));

// "  SW1A1AA" is cut to "  SW1A1A", trimmed, and split into "SW1" and "A1A", giving "SW01 A1A".
// Fewer than three characters give eight blanks. Exactly three count as an inward code here, so
// "1AA" goes to the end of the record, whereas CheckPostcode takes three characters as an outward
// code. An outward code too short to expand is still padded to five.
INSTANTIATE_TEST_SUITE_P(Edges, PostcodeExpandPostcodeTable,
                         ::testing::Values(ExpandCase{"NW10 1AA", "NW10 1AA"},
                                           ExpandCase{" SW1A1AA", "SW01A1AA"},
                                           ExpandCase{"  SW1A1AA", "SW01 A1A"},  // first 8, then trimmed
                                           ExpandCase{"SW1A 1AAXYZ", "SW01A1AA"},  // first 8 only
                                           ExpandCase{"AB", "        "}, ExpandCase{"", "        "},
                                           ExpandCase{"1AA", "     1AA"}, ExpandCase{"A 1AB", "A    1AB"},
                                           ExpandCase{"CR0 2AB", "CR00 2AB"}));

TEST(PostcodeExpandPostcode, RecordLayout) {
  // 2 + 3 + 1 + 2 characters and the final NUL make 9. Any padding or reordering would break the
  // code that treats the record as a string.
  EXPECT_EQ(sizeof(expandedPostcode), 9u);
  expandedPostcode p;
  ExpandPostcode("SW1A 1AA", &p);
  // The members have no terminators of their own, so each is read with its length.
  EXPECT_EQ(std::string(p.Area, 2), "SW");
  EXPECT_EQ(std::string(p.District, 3), "01A");
  EXPECT_EQ(p.Sector[0], '1');
  EXPECT_EQ(std::string(p.UnitPostcode, 2), "AA");
  EXPECT_STREQ(reinterpret_cast<const char *>(&p), "SW01A1AA");
}

TEST(PostcodeExpandPostcode, Null) {
  // A null record must simply be tolerated; a null input, below, must still leave a record full of
  // blanks.
  ExpandPostcode("SW1A 1AA", nullptr);
  expandedPostcode p;
  ExpandPostcode(nullptr, &p);
  EXPECT_STREQ(reinterpret_cast<const char *>(&p), "        ");
}

struct ContractCase {
  const char *input;
  const char *expected;
};

class PostcodeContractPostcodeTable : public ::testing::TestWithParam<ContractCase> {};

// ContractPostcode goes from the expanded form to the written one. Its destination is an
// eight-byte field: a full-length result has no terminator, so the caller must supply one or use
// the length.
TEST_P(PostcodeContractPostcodeTable, WritesTheWrittenForm) {
  const ContractCase &c = GetParam();
  char dest[16];
  std::memset(dest, kCanary, sizeof dest);
  ContractPostcode(dest, c.input);
  EXPECT_EQ(std::string(dest, strnlen(dest, 8)), c.expected) << "[" << c.input << "]";
  const size_t len = std::strlen(c.expected);
  // A result that is not empty is padded with NULs up to byte 8: "N1 2AB" has them in bytes 6 and
  // 7. An empty result writes byte 0 alone, and bytes 1 to 7 keep the canary.
  for (size_t i = len; i < 8; ++i) EXPECT_EQ(dest[i], len ? '\0' : (i == 0 ? '\0' : kCanary)) << i;
  for (size_t i = 8; i < sizeof dest; ++i) EXPECT_EQ(dest[i], kCanary) << i;
}

// The zero that pads the district number is dropped, and so are blank columns; a space then goes
// before the last three characters. "N 01 2AB" loses its blank, zero and blank to become "N1 2AB".
// The zero in "NW10" is a real digit and stays.
INSTANTIATE_TEST_SUITE_P(Examples, PostcodeContractPostcodeTable,
                         ::testing::Values(ContractCase{"SW01A1AA", "SW1A 1AA"}, ContractCase{"N 01 2AB", "N1 2AB"},
                                           ContractCase{"M 12 3CD", "M12 3CD"},
                                           ContractCase{"NW10 1AA", "NW10 1AA"}));

// At most eight characters are used, and seven must be left once trailing spaces are gone. "CR00"
// loses one zero only, as the second is the district. "ABCDEFGH" would need nine places with the
// space put in, so the H falls off.
INSTANTIATE_TEST_SUITE_P(Edges, PostcodeContractPostcodeTable,
                         ::testing::Values(ContractCase{"E 01W1AA", "E1W 1AA"}, ContractCase{"SW01 1AA", "SW1 1AA"},
                                           ContractCase{"CR00 2AB", "CR0 2AB"},
                                           ContractCase{"SW1A1A", ""},          // fewer than 7
                                           ContractCase{"SW01A   ", ""},        // trailing spaces go first
                                           ContractCase{"ABCDEFG", "ABCD EFG"},
                                           ContractCase{"ABCDEFGH", "ABCDE FG"},  // the 9th is lost
                                           ContractCase{"SW01A1AAXYZ", "SW1A 1AA"}));

TEST(PostcodeContractPostcode, NullArguments) {
  ContractPostcode(nullptr, "SW01A1AA");
  char dest[8] = "junk";
  ContractPostcode(dest, nullptr);
  EXPECT_STREQ(dest, "");
}

TEST(PostcodeContractPostcode, ReversesExpandPostcode) {
  // These are already in capitals and properly spaced. Other spellings could not come back
  // unchanged, because the record does not keep the original spacing.
  for (const char *pc : {"SW1A 1AA", "N1 2AB", "M12 3CD", "E1W 1AA", "NW10 1AA", "CR0 2AB", "B1 1BB"}) {
    expandedPostcode p;
    ExpandPostcode(pc, &p);
    // The ninth byte is zeroed in advance because an eight-character result such as "SW1A 1AA"
    // gets no terminator.
    char back[9] = {};
    ContractPostcode(back, reinterpret_cast<const char *>(&p));
    EXPECT_STREQ(back, pc);
  }
}

struct SectorCase {
  const char *outcode;
  const char *incode;
  const char *expected;
};

class PostcodeSectorTable : public ::testing::TestWithParam<SectorCase> {};

TEST_P(PostcodeSectorTable, ExpandedOutcodeAndSectorDigit) {
  const SectorCase &c = GetParam();
  char sector[16];
  std::memset(sector, kCanary, sizeof sector);
  char outcode[32];
  std::strcpy(outcode, c.outcode);
  GetSectorCode(sector, outcode, c.incode);
  EXPECT_STREQ(sector, c.expected);
  // ExpandOutcode works in place, so GetSectorCode has to expand a copy; expanding the caller's
  // text would turn "N1" into "N 01 ".
  EXPECT_STREQ(outcode, c.outcode) << "the outward code is not changed";
  for (size_t i = qev::kSectorSize; i < sizeof sector; ++i) EXPECT_EQ(sector[i], kCanary) << i;
}

// The key is the five expanded characters plus the first inward one: "N 01 " and "2" give "N 01
// 2". A missing part is left out and not replaced by blanks, so an empty outward code leaves just
// "2", in the first column.
INSTANTIATE_TEST_SUITE_P(Cases, PostcodeSectorTable,
                         ::testing::Values(SectorCase{"N1", "2AB", "N 01 2"}, SectorCase{"SW1A", "1AA", "SW01A1"},
                                           SectorCase{"NW10", "1AA", "NW10 1"},
                                           SectorCase{"SW1A 1AA XX", "1AA", "SW01A1"},  // cut at 5
                                           SectorCase{"N1", "", "N 01 "}, SectorCase{"", "2AB", "2"}));

TEST(PostcodeSectorCode, NullArguments) {
  GetSectorCode(nullptr, "N1", "2AB");
  char sector[8];
  GetSectorCode(sector, "N1", nullptr);
  EXPECT_STREQ(sector, "N 01 ");
  GetSectorCode(sector, nullptr, "2AB");
  EXPECT_STREQ(sector, "2");
}

struct UnitCase {
  const char *incode;
  int unit;
};

class PostcodeUnitTable : public ::testing::TestWithParam<UnitCase> {};

TEST_P(PostcodeUnitTable, NumbersTheUnitLetters) {
  const UnitCase &c = GetParam();
  EXPECT_EQ(GetUnitInt(c.incode), c.unit) << "[" << c.incode << "]";
}

// The last two characters are digits in base 20, A being 0, B 1 and Z 19. "1DE" would be 2 * 20 +
// 3 = 43, D and E following B directly because C is not in the set. Lower case is not converted,
// and a wrong letter in either place or a missing one gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, PostcodeUnitTable,
                         ::testing::Values(UnitCase{"1AA", 0}, UnitCase{"1AB", 1}, UnitCase{"1AZ", 19},
                                           UnitCase{"1BA", 20}, UnitCase{"1ZA", 380}, UnitCase{"9ZZ", 399},
                                           UnitCase{"XDE", 43},  // the sector is not looked at
                                           UnitCase{"1AC", -1}, UnitCase{"1CA", -1}, UnitCase{"1aa", -1},
                                           UnitCase{"1A", -1}, UnitCase{"1", -1}, UnitCase{"", -1},
                                           UnitCase{"1A\xe9", -1}));

TEST(PostcodeUnits, NullIncode) {
  EXPECT_EQ(GetUnitInt(nullptr), -1);
  GetUnitFromInt(nullptr, 3);
}

TEST(PostcodeUnits, FromIntWritesTheTwoLetters) {
  char incode[8] = "1??";
  // 43 is 2 * 20 + 3, so D and E are written over the question marks; the sector digit in front is
  // left alone.
  GetUnitFromInt(incode, 43);
  EXPECT_STREQ(incode, "1DE");
  GetUnitFromInt(incode, 399);
  EXPECT_STREQ(incode, "1ZZ");
  GetUnitFromInt(incode, 0);
  EXPECT_STREQ(incode, "1AA");
}

TEST(PostcodeUnits, OutOfRangeWritesNothing) {
  char incode[8] = "1XY";
  // The valid range is 0 to 399, that is 20 * 20 numbers; both neighbours of the range leave the
  // old letters in place.
  GetUnitFromInt(incode, 400);
  GetUnitFromInt(incode, -1);
  EXPECT_STREQ(incode, "1XY");
}

TEST(PostcodeUnits, EveryNumberRoundTrips) {
  char incode[4] = "1AA";
  for (int u = 0; u < 400; ++u) {
    GetUnitFromInt(incode, u);
    // ASSERT stops at the first number that fails, which keeps one wrong letter in the set from
    // producing hundreds of messages.
    ASSERT_EQ(GetUnitInt(incode), u) << incode;
  }
}

struct MailCase {
  const char *code;
  int number;
};

class PostcodeMailcodeTable : public ::testing::TestWithParam<MailCase> {};

TEST_P(PostcodeMailcodeTable, NumbersTheMailCode) {
  const MailCase &c = GetParam();
  EXPECT_EQ(mailcodeToInt(c.code), c.number) << "[" << c.code << "]";
}

// The number is 20 * (first character - '1') plus the place of the letter, so "9Z" is 8 * 20 + 19
// = 179. The first character is not checked for being a digit: "0A" gives -20. It is read as an
// unsigned byte, so \xe9 gives 20 * (233 - 49) = 3680 even where plain char is signed.
INSTANTIATE_TEST_SUITE_P(Cases, PostcodeMailcodeTable,
                         ::testing::Values(MailCase{"1A", 0}, MailCase{"1B", 1}, MailCase{"2A", 20},
                                           MailCase{"9Z", 179}, MailCase{"1C", 21},  // not a letter of the set
                                           MailCase{"1", 21}, MailCase{"0A", -20},
                                           MailCase{"\xe9" "A", 20 * (0xe9 - '1')}));  // unsigned bytes

TEST(PostcodeMailcode, Null) {
  EXPECT_EQ(mailcodeToInt(nullptr), -1);
  mailcodeFromInt(nullptr, 5);
}

TEST(PostcodeMailcode, FromIntWritesTwoCharactersOnly) {
  // The two characters are written without a terminator; the canary in m[2] would show one.
  char m[4] = {kCanary, kCanary, kCanary, '\0'};
  mailcodeFromInt(m, 179);
  EXPECT_EQ(std::string(m, 2), "9Z");
  EXPECT_EQ(m[2], kCanary);
  mailcodeFromInt(m, 20);
  EXPECT_EQ(std::string(m, 2), "2A");
  mailcodeFromInt(m, 1);
  EXPECT_EQ(std::string(m, 2), "1B");
}

TEST(PostcodeMailcode, OutOfRangeWritesNothing) {
  char m[3] = "XY";
  mailcodeFromInt(m, -1);
  // The first character must fit a byte: 256 - 49 = 207 values with twenty letters each give 4140
  // numbers, so 4140 is the first one refused.
  mailcodeFromInt(m, 20 * (256 - '1'));
  EXPECT_STREQ(m, "XY");
  mailcodeFromInt(m, 20 * (256 - '1') - 1);  // the last that fits a byte
  EXPECT_EQ(static_cast<unsigned char>(m[0]), 255);
  EXPECT_EQ(m[1], 'Z');
}

TEST(PostcodeMailcode, RoundTrips) {
  // There is no room for a terminator, so mailcodeToInt must get by with these two bytes and may
  // not look for the end of the string.
  char m[2];
  for (int i = 0; i < 20 * (256 - '1'); ++i) {
    mailcodeFromInt(m, i);
    ASSERT_EQ(mailcodeToInt(m), i) << i;
  }
}

}  // namespace
