// The rule by which bytes become strings the Java runtime accepts.
#include <gtest/gtest.h>

#include <string>

#include "../../jni/modified_utf8.h"

namespace {

// Feeds raw byte strings through toModifiedUtf8 and compares the bytes written with a table of
// expected results. Each row becomes a test of its own, and its reason is printed when the
// comparison fails. The table covers sequences that pass unchanged, four-byte characters that
// become two three-byte surrogates, and malformed input.
struct Utf8Case {
  std::string in;
  std::string out;
  const char *why;
};

const std::string kReplacement = "\xEF\xBF\xBD";

class ModifiedUtf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ModifiedUtf8Table, Rewrites) {
  const Utf8Case &c = GetParam();
  // Three output bytes per input byte is the worst case, reached when each byte is replaced: FF FE
  // gives six. The extra byte holds the terminator and keeps &out[0] valid for empty input.
  std::string out(3 * c.in.size() + 1, '\0');
  const size_t n = qevjni::toModifiedUtf8(reinterpret_cast<const unsigned char *>(c.in.data()), c.in.size(), &out[0]);
  EXPECT_EQ(out.substr(0, n), c.out) << c.why;
  EXPECT_EQ(out[n], '\0');
}

// The surrogate row is U+1F3E6: less 0x10000 it is 0xF3E6, which splits into D83C and DFE6, each
// written as three bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifiedUtf8Table,
    ::testing::Values(Utf8Case{"Leeds 0113", "Leeds 0113", "plain ASCII is kept"},
                      Utf8Case{"caf\xC3\xA9", "caf\xC3\xA9", "a two-byte character is kept"},
                      Utf8Case{"\xE2\x82\xAC", "\xE2\x82\xAC", "a three-byte character is kept"},
                      Utf8Case{"\xF0\x9F\x8F\xA6", "\xED\xA0\xBC\xED\xBF\xA6", "four bytes become a surrogate pair"},
                      Utf8Case{"\xC0\x80", "\xC0\x80", "Java's own NUL is kept"},
                      Utf8Case{"caf\xE9", "caf" + kReplacement, "a Latin-1 byte is replaced"},
                      Utf8Case{"ab\xC3", "ab" + kReplacement, "a character cut at the end"},
                      Utf8Case{"\xE2\x82", kReplacement + kReplacement, "each byte of a cut sequence"},
                      Utf8Case{"\x80X", kReplacement + "X", "a stray continuation byte"},
                      Utf8Case{"\xC1\xBF", kReplacement + kReplacement, "an overlong two-byte form"},
                      Utf8Case{"\xE0\x80\xAF", kReplacement + kReplacement + kReplacement, "an overlong three-byte form"},
                      Utf8Case{"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement, "beyond U+10FFFF"},
                      Utf8Case{"\xFF\xFE", kReplacement + kReplacement, "bytes that never start a character"},
                      Utf8Case{"", "", "empty"}));

}  // namespace
