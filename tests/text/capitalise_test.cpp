// Display capitalisation, one case a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "qevbank.h"

namespace {

struct CapCase {
  const char *input;
  const char *expected;
};

// The text must fit the 300-byte buffer with a terminator to spare. The result is cut at the
// input's length, not at the first NUL, so a NUL written into the text would show up as a
// difference.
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

// Each text is its own window, so pairs that differ by one character test the rules that depend on
// the distance to the end. In an expected text, a hex escape such as \xC9 must not be followed
// directly by a hex digit, which would become part of the escape.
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

TEST(Capitalise, WindowShorterThanTextLeavesTheRest) {
  char buf[32] = "BANK OF SCOTLAND";
  // The window covers just BANK, so OF keeps its capitals although a full window would make it
  // small.
  Capitalise(buf, 4);
  EXPECT_STREQ(buf, "Bank OF SCOTLAND");
}

TEST(Capitalise, WindowIsClampedToTheWorkingBuffer) {
  char buf[400];
  std::memset(buf, 'A', 399);
  buf[399] = '\0';
  Capitalise(buf, 100000);
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(buf[254], 'a');
  EXPECT_EQ(buf[255], 'A');  // beyond the 255-character window: untouched
  EXPECT_EQ(Capitalise(nullptr, 5), nullptr);
}

TEST(Capitalise, WindowPaddedWithNulsWhenTextIsShorter) {
  char buf[16];
  // The Z filler shows which bytes were written: 2 to 5 must turn to NUL, and byte 6, just past
  // the window, must stay.
  std::memset(buf, 'Z', sizeof buf);
  std::memcpy(buf, "AB\0", 3);
  Capitalise(buf, 6);
  EXPECT_STREQ(buf, "Ab");
  for (int i = 2; i < 6; ++i) EXPECT_EQ(buf[i], '\0') << i;
  EXPECT_EQ(buf[6], 'Z');
}

// Capitalisation read step by step as it is described: the window copied
// out, the walk with its look-ahead for a further hyphen, every fix-up tried
// in turn over the whole buffer, the window copied back.  The engine finds
// the last hyphen once and tries a fix-up only when the capitals it needs
// are there; it must come to the same bytes.
std::string stepByStep(const std::string &text, size_t window) {
  // buf holds the window alone with zeros behind it, so every search and look-ahead ends there; in
  // keeps the bytes past the window for the result.
  char in[300] = {}, buf[300] = {};
  std::memcpy(in, text.data(), text.size());
  std::memcpy(buf, in, strnlen(in, window));
  const long size = static_cast<long>(window);
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto starts = [](const char *at, const char *with) { return std::strncmp(at, with, std::strlen(with)) == 0; };
  // True while the next letter is to be a capital.
  bool first = true;
  for (long i = 0; i < size && buf[i]; ++i) {
    const char c = buf[i];
    if (letter(c)) {
      if (first) {
        buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The exception looks at letters already converted. In MCDONALD the M stayed and the C
        // became small, so the D is left as it came. In EMCEE the M is already small by then, so
        // the E after the C becomes small.
        first = false;
      } else if (!(i >= 2 && buf[i - 2] == 'M' && buf[i - 1] == 'c')) {
        buf[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    } else if (digit(c)) {
      // A digit uses up the capital, which is how 1ST becomes 1st.
      first = false;
    } else if (c == '\'') {
      first = !(buf[i + 1] == 's' || buf[i + 1] == 'S');
    } else if (std::strchr("(/.,", c)) {
      first = true;
    } else if (c == '-') {
      // Only the last hyphen starts a capital: in STOKE-ON-TRENT the first still has one after it,
      // so ON becomes small, and the second has none, so TRENT gets its T.
      first = std::strchr(buf + i + 1, '-') == nullptr;
    } else if (c == ' ') {
      // Text ahead of i is not converted yet, so the words are matched in capitals. In BANK OF X,
      // 9 long, the space is at 4 and 4 < 4 fails, so OF becomes Of; in BANK OF XY, 10 long, 4 < 5
      // holds and it becomes of.
      const bool small =
          i < size - 5 && (starts(buf + i, " OF ") || starts(buf + i, " AND ") || starts(buf + i, " THE "));
      // A small word still gets its capital after a digit, as in 10 The Avenue, or after a leading
      // space; testing i == 0 first avoids reading before the buffer.
      first = small ? (i == 0 || digit(buf[i - 1])) : true;
    }
  }
  // Changes the first occurrence only and keeps the length. The result says whether there was one.
  auto replace = [&buf](const char *from, const char *to) {
    char *p = std::strstr(buf, from);
    if (p) std::memcpy(p, to, std::strlen(to));
    return p != nullptr;
  };
  if (starts(buf, "Po Box")) buf[1] = 'O';
  if (starts(buf, "Diy ")) std::memcpy(buf, "DIY", 3);
  if (starts(buf, "Tsb ")) std::memcpy(buf, "TSB", 3);
  // The bracketed form is tried only when the spaced one is absent: Hsbc Uk (Uk) Plc has its first
  // Uk fixed and keeps (Uk), while Shop (Gb) becomes Shop (GB).
  if (std::strstr(buf, "Uk") && !replace(" Uk ", " UK ")) replace("(Uk)", "(UK)");
  if (std::strstr(buf, "Gb") && !replace(" Gb ", " GB ")) replace("(Gb)", "(GB)");
  // Longer numerals come first: with Vii before Viii, Viii would turn into VIIi and match nothing
  // afterwards. Iii is listed twice so that a second one is fixed too, as in JAMES III AND JAMES
  // III. Entries ending in a space do not match at the end of the text.
  const char *const fixes[][2] = {{" Plc", " PLC"}, {" Viii", " VIII"}, {" Vii", " VII"}, {" Iii", " III"},
                                  {" Vi ", " VI "}, {" Iv ", " IV "},   {" Ix ", " IX "}, {" Xi ", " XI "},
                                  {" Xii ", " XII "}, {" Iii", " III"}};
  for (const auto &f : fixes) replace(f[0], f[1]);
  // Must follow the Iii fixes, which would no longer match once the second letter is a capital.
  if (char *p = std::strstr(buf, " Ii")) p[2] = 'I';
  if (std::strstr(buf, "Tv")) {
    if (char *p = std::strstr(buf, " Tv"))
      p[2] = 'V';
    else if (char *q = std::strstr(buf, "Tv "))
      q[1] = 'V';
  }
  // What the text does not fill is set to NUL: AB in a window of 6 gives two letters and four
  // NULs.
  const size_t n = strnlen(buf, window);
  std::memcpy(in, buf, n);
  std::memset(in + n, 0, window - n);
  // Returns all 300 bytes, so the comparison also catches a change beyond the window.
  return std::string(in, sizeof in);
}

// Texts made of the words and marks every rule and fix-up looks at, joined
// at random, each capitalised with its own length as window and with wider
// and narrower ones.
TEST(Capitalise, AgreesWithTheStepByStepReadingOnMixedTexts) {
  const char *const words[] = {"OF",     "AND",  "THE",   "MC",   "MCDONALD", "PO",     "BOX",    "DIY",
                               "TSB",    "UK",   "(UK)",  "GB",   "(GB)",     "PLC",    "VIII",   "VII",
                               "III",    "VI",   "IV",    "IX",   "XI",       "XII",    "II",     "TV",
                               "TVS",    "ST.",  "MARY'S", "O'",  "BRIEN",    "1ST",    "10",     "A.B.C.",
                               "-",      "ON",   "STOKE-ON-TRENT", "/", ",",  "&",      "EMCEE",  "X",
                               "TSB-UK", "(LONDON)", "'S", "MCMC", "IIII"};
  // A fixed seed gives the same texts on every run, so a failure can be repeated. Adding a word or
  // a call to next changes the texts that follow.
  unsigned seed = 4242;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    // Uses the upper bits, because the low bits of such a generator repeat after short cycles.
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const unsigned count = 1 + next(8);
    for (unsigned w = 0; w < count; ++w) {
      // About one join in five has no space, so that words and marks run together, as MC and DIY
      // into MCDIY.
      if (w && next(5) != 0) text += " ";
      text += words[next(sizeof words / sizeof *words)];
    }
    // A leading space reaches the case where the space is at index 0.
    if (next(6) == 0) text = " " + text;
    // The windows fit exactly, leave room for padding, cut off the last two bytes, or are fixed at
    // 70. The size test keeps the unsigned subtraction from wrapping on a one-byte text.
    for (size_t window : {text.size(), text.size() + 3, text.size() > 2 ? text.size() - 2 : size_t{0}, size_t{70}}) {
      // stepByStep has no clamp, so the two agree only up to 255. The longest text is 8 words of
      // 14, 7 spaces and a leading one, 120 bytes, which also fits the buffers.
      if (window > 255) continue;
      char buf[300] = {};
      std::memcpy(buf, text.data(), text.size());
      Capitalise(buf, static_cast<long>(window));
      ASSERT_EQ(std::string(buf, sizeof buf), stepByStep(text, window)) << "'" << text << "' in a window of " << window;
    }
  }
}

}  // namespace
