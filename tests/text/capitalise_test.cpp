// Display capitalisation, one case a line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"

namespace {

struct CapCase {
  const char *input;
  const char *expected;
};

// The window is passed separately from the text. The result is taken by the input's length and not
// up to a NUL, so a terminator written inside the text would show up as a difference.
std::string capitalised(const std::string &in, long size) {
  char buf[300];
  std::memset(buf, 0, sizeof buf);
  std::memcpy(buf, in.data(), in.size());
  Capitalise(buf, size);
  return std::string(buf, in.size());
}

class CapitaliseTable : public ::testing::TestWithParam<CapCase> {};

TEST_P(CapitaliseTable, WholeTextWindow) {
  const CapCase &c = GetParam();
  EXPECT_EQ(capitalised(c.input, static_cast<long>(std::strlen(c.input))), c.expected) << c.input;
}

// Small words are lowered by position. In BANK OF X four characters follow the first space and Of
// keeps its capital; in BANK OF XY there are five and it becomes "of". A small word that opens the
// text keeps its capital, and so does THE after a number, as in 10 THE AVENUE. The \xC9 escape
// ends at the space, which is not a hex digit, so it stays a single byte.
INSTANTIATE_TEST_SUITE_P(
    Examples, CapitaliseTable,
    ::testing::Values(CapCase{"BANK OF SCOTLAND", "Bank of Scotland"},
                      CapCase{"BANK OF X", "Bank Of X"},  // only four characters after the space
                      CapCase{"BANK OF XY", "Bank of Xy"},
                      CapCase{"THE BANK AND THE TRUST", "The Bank and the Trust"},
                      CapCase{"10 THE AVENUE", "10 The Avenue"},
                      CapCase{"STOKE-ON-TRENT", "Stoke-on-Trent"},
                      CapCase{"MCDONALD HOUSE", "McDonald House"},
                      CapCase{"O'BRIEN", "O'Brien"},
                      CapCase{"LLOYD'S", "Lloyd's"},
                      CapCase{"1ST FLOOR", "1st Floor"},
                      CapCase{"A.B.C. (LONDON) LTD", "A.B.C. (London) Ltd"},
                      CapCase{"PO BOX 12", "PO Box 12"},
                      CapCase{"TSB BANK PLC", "TSB Bank PLC"},
                      CapCase{"HENRY VIII STREET", "Henry VIII Street"},
                      CapCase{"CHARLES II", "Charles II"},
                      CapCase{"BBC TV CENTRE", "Bbc TV Centre"},
                      CapCase{"HSBC UK (UK) PLC", "Hsbc UK (Uk) PLC"},  // only the first form is fixed
                      CapCase{"EMCEE", "Emcee"},                        // the M there is already small
                      CapCase{"DIY STORE", "DIY Store"},
                      CapCase{"GREAT GB (GB) LTD", "Great GB (Gb) Ltd"},
                      CapCase{"SHOP (GB)", "Shop (GB)"},
                      CapCase{"JAMES III AND JAMES III", "James III and James III"},
                      CapCase{"LOUIS XIV", "Louis Xiv"},  // no rule for XIV
                      CapCase{"GEORGE VI ROAD", "George VI Road"},
                      CapCase{"UNIT 4/5 HIGH ST", "Unit 4/5 High St"},
                      CapCase{"SMITH,JONES", "Smith,Jones"},
                      CapCase{"CAFE\xC9 ROYAL", "Cafe\xC9 Royal"},  // bytes of 128 and above are not letters
                      CapCase{"TV AM", "TV Am"},
                      CapCase{"", ""}));

// OF would be lowered if the window reached it, but only BANK is inside, so the rest keeps its
// capitals.
TEST(Capitalise, WindowShorterThanTextLeavesTheRest) {
  char buf[32] = "BANK OF SCOTLAND";
  Capitalise(buf, 4);
  EXPECT_STREQ(buf, "Bank OF SCOTLAND");
}

TEST(Capitalise, WindowIsClampedToTheWorkingBuffer) {
  char buf[400];
  std::memset(buf, 'A', 399);
  buf[399] = '\0';
  // The size passed is larger than the array, so the call stays in bounds only through the cut to
  // 255.
  Capitalise(buf, 100000);
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(buf[254], 'a');
  EXPECT_EQ(buf[255], 'A');  // beyond the 255-character window: untouched
  EXPECT_EQ(Capitalise(nullptr, 5), nullptr);
}

// Positions 3 to 5 hold Z before the call, so finding NULs there proves that the rest of the
// window is written, while the Z at position 6 shows that padding ends with the window.
TEST(Capitalise, WindowPaddedWithNulsWhenTextIsShorter) {
  char buf[16];
  std::memset(buf, 'Z', sizeof buf);
  std::memcpy(buf, "AB\0", 3);
  Capitalise(buf, 6);
  EXPECT_STREQ(buf, "Ab");
  for (int i = 2; i < 6; ++i) EXPECT_EQ(buf[i], '\0') << i;
  EXPECT_EQ(buf[6], 'Z');
}

}  // namespace
