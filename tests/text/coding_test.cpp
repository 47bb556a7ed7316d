// Front-coding of sorted lines, character-class signatures and the coding of
// space runs: each coding decodes back to its input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qevbank.h"
#include "text/helpers.h"

namespace {

using Coder = char *(*)(char *, char *);

// A coder and its decoder. Both work in place on their first argument and use the second as the
// previous line, which they replace with the plain text of the current one.
struct LineCoding {
  const char *name;
  Coder code;
  Coder decode;
};

const LineCoding kAlphabetic{"alphabetic", compressLine, uncompressLine};
// The same alphabetic scheme under its second pair of names; the tests expect the same results
// from both.
const LineCoding kAlphabeticByName{"alphabetic by name", replaceSameLeadingCharsWithAlphabetic,
                                   undoReplaceSameLeadingCharsWithAlphabetic};
const LineCoding kByte{"byte", replaceSameLeadingCharsWithChar, undoReplaceSameLeadingCharsWithChar};

// Codes each line after the one before it.
std::vector<std::string> codeAll(const LineCoding &coding, const std::vector<std::string> &lines) {
  // Starts empty, so the first line has nothing to share. The coder itself moves it on, and it
  // must carry over from one line to the next because each code counts characters of the line
  // before.
  char last[256] = "";
  std::vector<std::string> out;
  for (const std::string &line : lines) {
    char buf[256];
    std::strcpy(buf, line.c_str());
    EXPECT_EQ(coding.code(buf, last), buf);
    EXPECT_STREQ(last, line.c_str()) << "the last line is the plain line";
    out.push_back(buf);
  }
  return out;
}

std::vector<std::string> decodeAll(const LineCoding &coding, const std::vector<std::string> &coded) {
  char last[256] = "";
  std::vector<std::string> out;
  for (const std::string &line : coded) {
    char buf[256];
    std::strcpy(buf, line.c_str());
    EXPECT_EQ(coding.decode(buf, last), buf);
    // The next line takes its leading characters from here, so this must be the decoded line and
    // not the coded one; one wrong line would spoil those after it.
    EXPECT_STREQ(last, buf);
    out.push_back(buf);
  }
  return out;
}

// Codes a single line against a given previous one, with both copied so that the literals stay
// untouched.
std::string coded(const LineCoding &coding, const char *last, const char *line) {
  char lastBuf[256], buf[256];
  std::strcpy(lastBuf, last);
  std::strcpy(buf, line);
  coding.code(buf, lastBuf);
  return buf;
}

// The code letter is 'a' plus the number of shared leading characters: "BANK OF " is eight, which
// gives i, and BA is two, which gives c. With fewer than two in common the line stays plain, as a
// letter in place of one character would save nothing.
TEST(LineCoding, AlphabeticExamples) {
  for (const LineCoding *c : {&kAlphabetic, &kAlphabeticByName}) {
    EXPECT_EQ(coded(*c, "BANK OF ENGLAND", "BANK OF SCOTLAND"), "iSCOTLAND") << c->name;
    EXPECT_EQ(coded(*c, "BARCLAYS", "BANK"), "cNK") << c->name << ": two in common";
    EXPECT_EQ(coded(*c, "BAT", "BOX"), "BOX") << c->name << ": one in common";
    EXPECT_EQ(coded(*c, "BAT", "CAT"), "CAT") << c->name << ": none in common";
    EXPECT_EQ(coded(*c, "ABC", "ABC"), "d") << c->name << ": the same line";
    EXPECT_EQ(coded(*c, "", "ABC"), "ABC") << c->name << ": the first line";
    const std::string longLine(30, 'A');
    // Thirty characters are shared but z can only stand for 25, so the other five are written out
    // before the B.
    EXPECT_EQ(coded(*c, longLine.c_str(), (longLine + "B").c_str()), "z" + std::string(5, 'A') + "B")
        << c->name << ": at most 25 in common";
  }
}

// The code byte is 20 plus the shared count: 0x14 for none, 0x15 for one, and 0x1c, which is 28,
// for the eight of "BANK OF ".
TEST(LineCoding, ByteExamples) {
  EXPECT_EQ(coded(kByte, "BANK OF ENGLAND", "BANK OF SCOTLAND"), "\x1c" "SCOTLAND");
  // The literal is split because C is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(coded(kByte, "BAT", "CAT"), "\x14" "CAT");  // always coded, even with nothing in common
  EXPECT_EQ(coded(kByte, "BAT", "BOX"), "\x15" "OX");
  EXPECT_EQ(coded(kByte, "", ""), "\x14");
  const std::string longLine(250, 'A');
  // 235 in common at most: the code byte is 255, read back as unsigned.
  EXPECT_EQ(coded(kByte, longLine.c_str(), longLine.c_str()), "\xff" + std::string(15, 'A'));
}

// The lines are in byte order and include a repeated line, an empty one and lengths up to 255, the
// most a 256-byte buffer holds. The 240-character line has to come before the longer ones: it
// shares nothing with its predecessor, so byte coding makes it one longer, and a line of 255 in
// that place would lose its last character.
std::vector<std::string> sortedLines() {
  return {"",
          "A",
          "AB",
          "ABBEY NATIONAL",
          "ABBEY NATIONAL PLC",
          "BANK OF ENGLAND",
          "BANK OF IRELAND",
          "BANK OF SCOTLAND",
          "BANK OF SCOTLAND",
          "BARCLAYS",
          "BARCLAYS BANK",
          "BARCLAYS BANK PLC",
          "C",
          "CO-OPERATIVE BANK",
          "COVENTRY BUILDING SOCIETY",
          "COVENTRY BUILDING SOCIETY HEAD OFFICE",
          "COVENTRY BUILDING SOCIETY HEAD OFFICE BRANCH",
          std::string(240, 'M'),
          std::string(254, 'M'),
          std::string(255, 'M'),
          std::string(255, 'M'),
          "N",
          "NATIONWIDE",
          "\xC9TOILE"};
}

TEST(LineCoding, RoundTripsOverSortedLines) {
  const std::vector<std::string> lines = sortedLines();
  for (const LineCoding *c : {&kAlphabetic, &kAlphabeticByName, &kByte})
    EXPECT_EQ(decodeAll(*c, codeAll(*c, lines)), lines) << c->name;
}

// Holds for the alphabetic scheme because a letter replaces at least two characters. The byte
// scheme is left out, since it makes a line with nothing in common one byte longer.
TEST(LineCoding, CodedLinesAreNoLongerThanTheLine) {
  const std::vector<std::string> lines = sortedLines();
  const std::vector<std::string> alpha = codeAll(kAlphabetic, lines);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_LE(alpha[i].size(), lines[i].size()) << i;
}

TEST(LineCoding, ByteCodedLineIsCutAt255) {
  // A line of 255 characters with nothing in common would need 256.
  const std::string line(255, 'B');
  char last[256] = "A", buf[256];
  std::strcpy(buf, line.c_str());
  // The code byte takes the first place and leaves room for 254 of the 255 characters. The
  // previous line still receives the full text, so it differs here from what a decoder would
  // rebuild.
  replaceSameLeadingCharsWithChar(buf, last);
  EXPECT_EQ(std::strlen(buf), 255u);
  EXPECT_EQ(buf[0], '\x14');
  EXPECT_EQ(std::string(last), line);
}

TEST(LineCoding, DecodingIsBoundedByTheBuffers) {
  // The last line is shorter than the code says: it keeps what it has.
  char last[256] = "AB", buf[256] = "eXY";
  // The letter e asks for four characters but AB has only two, so both are kept and XY follows.
  uncompressLine(buf, last);
  EXPECT_STREQ(buf, "ABXY");
  EXPECT_STREQ(last, "ABXY");
  // 25 kept and 250 appended: cut at 255.
  std::memset(last, 'A', 255);
  last[255] = '\0';
  buf[0] = 'z';
  std::memset(buf + 1, 'B', 250);
  buf[251] = '\0';
  uncompressLine(buf, last);
  EXPECT_EQ(std::strlen(buf), 255u);
  // 25 + 250 would be 275 characters, so the last 20 are dropped and 230 of the appended ones
  // remain.
  EXPECT_EQ(std::string(buf), std::string(25, 'A') + std::string(230, 'B'));
  EXPECT_STREQ(last, buf);
}

TEST(LineCoding, UncodedLinesStandForThemselves) {
  char last[256] = "OLD", buf[256] = "PLAIN";
  uncompressLine(buf, last);
  EXPECT_STREQ(buf, "PLAIN");
  EXPECT_STREQ(last, "PLAIN");
  // The value 1 is below 0x14, the lowest code byte, so it is taken as text and the line is kept
  // whole.
  std::strcpy(buf, "\x01X");
  undoReplaceSameLeadingCharsWithChar(buf, last);
  EXPECT_STREQ(buf, "\x01X");
  EXPECT_STREQ(last, "\x01X");
  buf[0] = '\0';
  undoReplaceSameLeadingCharsWithChar(buf, last);
  EXPECT_STREQ(last, "");
}

// If either pointer is null the first argument is returned and nothing is changed, in both
// directions and for each pair.
TEST(LineCoding, NullPointers) {
  char buf[8] = "ABC";
  for (const LineCoding *c : {&kAlphabetic, &kAlphabeticByName, &kByte}) {
    EXPECT_EQ(c->code(nullptr, buf), nullptr);
    EXPECT_EQ(c->code(buf, nullptr), buf);
    EXPECT_EQ(c->decode(nullptr, buf), nullptr);
    EXPECT_EQ(c->decode(buf, nullptr), buf);
    EXPECT_STREQ(buf, "ABC");
  }
}

// Bits 0 to 25 are the letters with both cases together, 26 the space, 27 the digits, 29 the
// printable punctuation and 30 the remaining bytes; bit 28 belongs to no class. The ranges are
// written out as ASCII values, so the expectation does not depend on the locale.
TEST(Trantable, OneClassBitPerByte) {
  for (int c = 0; c < 256; ++c) {
    const int32_t mask = qev::trantable[static_cast<size_t>(c)];
    int32_t expected;
    if (c >= 'A' && c <= 'Z')
      expected = int32_t{1} << (c - 'A');
    else if (c >= 'a' && c <= 'z')
      expected = int32_t{1} << (c - 'a');
    else if (c == ' ')
      expected = int32_t{1} << 26;
    else if (c >= '0' && c <= '9')
      expected = int32_t{1} << 27;
    else if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126))
      expected = int32_t{1} << 29;
    else
      expected = int32_t{1} << 30;
    EXPECT_EQ(mask, expected) << "byte " << c;
  }
}

struct SignatureCase {
  const char *text;
  long signature;
  const char *decoded;
};

class SignatureTable : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTable, CodesAndDecodes) {
  const SignatureCase &c = GetParam();
  const long sig = getSignature(c.text);
  EXPECT_EQ(sig, c.signature) << c.text;
  char out[64];
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(decodeSignature(sig, out), out);
  EXPECT_STREQ(out, c.decoded);
  // The representatives have the signature they came from, except that the
  // ! written for bit 30 is itself a bit-29 character.
  const long other = 1L << 30, punctuation = 1L << 29;
  EXPECT_EQ(getSignature(out), (sig & ~other) | ((sig & other) ? punctuation : 0));
}

// In "Hello, World 42" the letters D, E, H, L, O, R and W give 0x424898, and the space, the digits
// and the comma add 0x04000000, 0x08000000 and 0x20000000, which makes 0x2C424898. Repeated
// letters add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureTable,
    ::testing::Values(SignatureCase{"Hello, World 42", 0x2C424898L, "DEHLORW 0|"},
                      SignatureCase{"zz", 1L << 25, "Z"},
                      SignatureCase{"aA", 1L, "A"},
                      SignatureCase{"", 0L, ""},
                      SignatureCase{"\xC9", 1L << 30, "!"},  // a byte of 128 and above takes its own row
                      SignatureCase{"\x7F\t", 1L << 30, "!"},
                      SignatureCase{"~", 1L << 29, "|"},
                      SignatureCase{"The quick brown fox jumps over the lazy dog 1.\x01",
                                    0x6C000000L | 0x3FFFFFFL, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0|!"}));

// Bits 28 and 31 have no character, so each of them alone decodes to an empty text. That is why a
// signature with every bit set needs only 26 + 4 characters and a terminator.
TEST(Signature, UnusedBitsWriteNothing) {
  char out[64];
  decodeSignature(1L << 28, out);
  EXPECT_STREQ(out, "");
  decodeSignature(static_cast<long>(0x80000000UL), out);
  EXPECT_STREQ(out, "");
  // Every bit set: 30 characters, within the 31 of the output.
  char exact[31];
  decodeSignature(-1L, exact);
  EXPECT_STREQ(exact, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0|!");
  EXPECT_EQ(getSignature(nullptr), 0L);
  EXPECT_EQ(decodeSignature(5, nullptr), nullptr);
}

std::string spaces(size_t n) { return std::string(n, ' '); }

struct SpaceCase {
  std::string plain;
  std::string coded;
  const char *why;
};

class SpaceCodingTable : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(SpaceCodingTable, CodesAndDecodes) {
  const SpaceCase &c = GetParam();
  char buf[300];
  std::strcpy(buf, c.plain.c_str());
  EXPECT_EQ(compressSpaces(buf), buf);
  EXPECT_EQ(std::string(buf), c.coded) << c.why;
  char out[256];
  EXPECT_EQ(uncompressSpaces(out, buf), out);
  EXPECT_EQ(std::string(out), c.plain) << c.why;
}

// A run of five or more spaces becomes a tab and its decimal length, while shorter runs stay. If a
// digit follows, a second tab ends the number: without it, twelve spaces before a 7 would be read
// back as 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpaceCodingTable,
    ::testing::Values(SpaceCase{"A" + spaces(5) + "B", "A\t5B", "five spaces"},
                      SpaceCase{"A" + spaces(12) + "7X", "A\t12\t7X", "a digit after the run takes a separator"},
                      SpaceCase{"A" + spaces(4) + "B", "A" + spaces(4) + "B", "four spaces stay"},
                      SpaceCase{spaces(6) + "A", "\t6A", "a run at the start"},
                      SpaceCase{"A" + spaces(5), "A\t5", "a run at the end"},
                      SpaceCase{"A" + spaces(5) + "B" + spaces(7) + "9" + spaces(3) + "C" + spaces(10),
                                "A\t5B\t7\t9" + spaces(3) + "C\t10", "several runs"},
                      SpaceCase{spaces(255), "\t255", "the longest text"},
                      SpaceCase{"", "", "empty"},
                      SpaceCase{"NO RUNS HERE", "NO RUNS HERE", "nothing to code"}));

// After the count 5 the first tab is taken as the separator, and the text's own tab then has no
// digits and writes nothing. The round trip is therefore exact only for texts without tabs.
TEST(SpaceCoding, TabsInTheTextDoNotSurvive) {
  char buf[64];
  std::strcpy(buf, ("A" + spaces(5) + "\tB").c_str());
  compressSpaces(buf);
  EXPECT_STREQ(buf, "A\t5\t\tB");  // a tab after the run takes a separator too
  char out[256];
  uncompressSpaces(out, buf);
  EXPECT_EQ(std::string(out), "A" + spaces(5) + "B");
}

TEST(SpaceCoding, DecodingRules) {
  char out[256];
  uncompressSpaces(out, "A\tB");
  EXPECT_STREQ(out, "AB");  // a tab without digits writes nothing
  // The count takes the five digits 00005, giving five spaces, and the 6 that follows is plain
  // text.
  uncompressSpaces(out, "\t000056");
  EXPECT_EQ(std::string(out), spaces(5) + "6");  // at most five digits
  uncompressSpaces(out, "\t3\t\tX");
  EXPECT_EQ(std::string(out), spaces(3) + "X");  // one separator, then a tab without digits
}

TEST(SpaceCoding, DecodedTextIsCutAt255) {
  std::vector<char> out(256, 'Z');  // exactly the documented size
  // Two letters leave room for 253 of the 300 spaces, and the CD after them is dropped.
  uncompressSpaces(out.data(), "AB\t300CD");
  EXPECT_EQ(std::string(out.data()), "AB" + spaces(253));
  uncompressSpaces(out.data(), std::string(400, 'Q').c_str());
  EXPECT_EQ(std::string(out.data()), std::string(255, 'Q'));
}

TEST(SpaceCoding, OutputMayBeTheSource) {
  char buf[256] = "A\t12\t7X";
  // The result is longer than the source: twelve spaces written from index 1 would cover the 7X at
  // indexes 5 and 6 before it was read. Decoding must therefore not depend on source bytes it has
  // already overwritten.
  uncompressSpaces(buf, buf);
  EXPECT_EQ(std::string(buf), "A" + spaces(12) + "7X");
}

// Coding has no 255-character limit, unlike decoding: all 1,002 characters are taken in and the
// run gets a four-digit count.
TEST(SpaceCoding, LongTextsCodeInPlace) {
  std::string text = "A" + spaces(1000) + "B";
  std::vector<char> buf(text.begin(), text.end());
  // The vector was filled from the string's characters alone, so the terminator has to be added.
  buf.push_back('\0');
  compressSpaces(buf.data());
  EXPECT_STREQ(buf.data(), "A\t1000B");
  EXPECT_EQ(compressSpaces(nullptr), nullptr);
  char out[4] = "X";
  // A null source counts as an empty text, so the X is replaced by a terminator.
  EXPECT_EQ(uncompressSpaces(out, nullptr), out);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(uncompressSpaces(nullptr, "A"), nullptr);
}

}  // namespace
