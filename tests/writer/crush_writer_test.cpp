// Packing text for branch record fields, against bytes worked out by hand,
// and the round trip through the engine's decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crush_writer.h"
#include "format/codec.h"

namespace {

// Fills the buffer with 0xEE first, so a byte packText leaves unwritten shows up in the comparison
// instead of passing for zero padding. A refusal comes back as an empty vector, with the message
// in error if the caller gave one.
std::vector<uint8_t> packed(const std::string &text, size_t width, std::string *error = nullptr) {
  std::vector<uint8_t> out(width, 0xEE);
  std::string why;
  if (!qevbuild::packText(text, width, qevbuild::crushCapacity(width), out.data(), &why)) {
    if (error) *error = why;
    return {};
  }
  return out;
}

TEST(PackText, GoldenBytes) {
  // A character is stored as its code less 0x20 in six bits, lowest bits first: A, B and C are 33,
  // 34 and 35, and 33 + (34 << 6) + (35 << 12) = 0x238A1, written low byte first.
  EXPECT_EQ(packed("ABC", 3), (std::vector<uint8_t>{0xA1, 0x38, 0x02}));
  EXPECT_EQ(packed("abc", 3), (std::vector<uint8_t>{0xA1, 0x38, 0x02}));  // stored upper case
  EXPECT_EQ(packed("A", 1), (std::vector<uint8_t>{0x21}));
  // Four characters fill three bytes exactly, so E starts afresh in the fourth byte as 0x25.
  EXPECT_EQ(packed("ABCDE", 6), (std::vector<uint8_t>{0xA1, 0x38, 0x92, 0x25, 0x00, 0x00}));
  EXPECT_EQ(packed("", 3), (std::vector<uint8_t>{0, 0, 0}));  // padding is zero bytes, never spaces
  EXPECT_EQ(packed("  A  ", 2), (std::vector<uint8_t>{0x21, 0x00}));
}

struct RefusedCase {
  std::string text;
  size_t width;
  const char *reason;  // a word the message must contain
};

class PackTextRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PackTextRefuses, WithAReason) {
  const RefusedCase &c = GetParam();
  std::string error;
  EXPECT_TRUE(packed(c.text, c.width, &error).empty()) << c.text;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Two bytes are 16 bits, room for two whole characters. Six bits reach only 0x20 to 0x5F, so the
// brace, the tab and byte 0xC9 have no code.
INSTANTIATE_TEST_SUITE_P(Cases, PackTextRefuses,
                         ::testing::Values(RefusedCase{"ABCD", 2, "longer"},
                                           RefusedCase{"A{B", 3, "cannot be stored"},
                                           RefusedCase{"CAF\xc9", 3, "cannot be stored"},
                                           RefusedCase{"A\tB", 3, "cannot be stored"},
                                           // "AB!(" fills three bytes ending on 0x20
                                           RefusedCase{"AB!(", 3, "0x20"}));

TEST(PackText, EndingOn0x20IsFineWhenPaddingFollows) {
  EXPECT_EQ(packed("AB!(", 4), (std::vector<uint8_t>{0xA1, 0x18, 0x20, 0x00}));
}

TEST(PackText, MaxCharsIsEnforced) {
  uint8_t out[21];
  std::string error;
  // 21 bytes have room for 28 characters (168 bits), so only the limit of 27 can refuse the second
  // text.
  EXPECT_TRUE(qevbuild::packText(std::string(27, 'A'), 21, 27, out, &error));
  EXPECT_FALSE(qevbuild::packText(std::string(28, 'A'), 21, 27, out, &error));
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, DecodesToTheNormalisedText) {
  const std::string &text = GetParam();
  // By bits these widths have room for 8, 30 and 105 characters. A text refused at one width is
  // skipped there, so a long text does not fail the narrow ones.
  for (size_t width : {6u, 23u, 79u}) {
    std::string error;
    std::vector<uint8_t> bytes(width);
    if (!qevbuild::packText(text, width, qevbuild::crushCapacity(width), bytes.data(), &error)) continue;
    char out[qev::kUncrushMax];
    qev::uncrush(bytes.data(), out, static_cast<long>(width));
    EXPECT_EQ(out, qevbuild::crushNormalised(text)) << "width " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip,
                         ::testing::Values("NORTHERN EXAMPLE BANK PLC", "st. mary's (upper) road", "a",
                                           "12-14 HIGH ST", "LS1 6HD", "_^]\\[@?>=<;:/.-,+*)('&%$#\"!",
                                           "A  B", "  PADDED  ", "ZZZZZZZZ",
                                           "THE ROYAL BANK OF A VERY LONG NAME THAT FILLS THE FIELD TO ITS "
                                           "END WITH WORDS AND MORE WORDS UNTIL IT ENDS"));

}  // namespace
