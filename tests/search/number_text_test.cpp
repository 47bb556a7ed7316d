// The comparisons on numbers against the texts they stand in for: a plain
// pattern against the decimal text of a sort code and of a telephone
// number, the first-only rule's six characters, the first-only memory read
// back, and a dialling-code row against its searched digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "search/candidate.h"
#include "search/index_rows.h"
#include "search/number_text.h"
#include "text/decimal.h"

namespace qevtest {
namespace {

std::string decimal(long v, int width) {
  char text[qev::kDecimalText];
  qev::formatDecimal(v, width, text);
  return text;
}

bool beginsWith(const std::string &text, const std::string &pattern) { return text.compare(0, pattern.size(), pattern) == 0 && text.size() >= pattern.size(); }

// The pattern points into `p`, which must outlive it.
qev::NumberPattern compiled(const std::string &p) {
  qev::NumberPattern n;
  qev::compileNumberPattern(p.c_str(), p.size(), &n);
  return n;
}

const long kNumbers[] = {0,       1,        9,        10,       99,        100,       300017,    300018,  999999,
                         1000000, 1000001,  3000170,  12345678, 99999,     100000,    -1,        -5,      -99999,
                         -100000, -123456,  -1234567, 7,        40,        400000,    40000,     4000,    LONG_MAX,
                         LONG_MIN, INT32_MAX, INT32_MIN, 65535,  32768,     -32768,    5257250,   2000000, 113};
const char *const kPatterns[] = {"3",     "30",     "300",     "3000",    "30001",   "300017",  "300018",  "3000170",
                                 "0",     "00",     "000000",  "0000000", "00001",   "1",       "10",      "100000",
                                 "1000000", "9",    "99999",   "999999",  "-",       "-1",      "-0",      "-00001",
                                 "-99999", "-123456", "-1234567", "12345678", "123456789", "-9",  "1-",      "4",
                                 "40",    "400000", "9223372036854775807", "-9223372036854775808",
                                 "92233720368547758079", "01", "0113", "01135", "011352", "0113525725", "113",
                                 "1135257250", "11352572501", "0-", "-5", "-55", "5-", "065535", "2147483647"};

TEST(NumberText, SortCodeTestsAreThoseOfTheSixDigitText) {
  for (const char *text : kPatterns) {
    const std::string p = text;
    const qev::NumberPattern n = compiled(p);
    for (long v : kNumbers)
      for (int width : {0, 4, 6}) {
        const bool want = beginsWith(decimal(v, width), p);
        EXPECT_EQ(qev::decimalBeginsWith(n, v, width), want) << p << " against " << v << " width " << width;
        if (width == 6) {
          EXPECT_EQ(qev::sortCodeBeginsWith(n, v), want) << p << " against " << v;
        }
      }
  }
  // Every value of a block's range against the patterns of its digits.
  for (long v = 299990; v <= 300110; ++v)
    for (const std::string p : {"3000", "30001", "300017", "30", "3", "300"})
      EXPECT_EQ(qev::sortCodeBeginsWith(compiled(p), v), beginsWith(decimal(v, 6), p)) << p << " " << v;
}

TEST(NumberText, PhoneTestsAreThoseOfTheJoinedText) {
  const long kCodes[] = {113, 1904, 20, 1, 0, -1, -113, 5, INT32_MAX, INT32_MIN, 32767, -32768};
  const long kPhones[] = {5257250, 0, 1, -1, -5257250, 2000000, 9, INT32_MAX, INT32_MIN, 100};
  for (long stdCode : kCodes)
    for (long phone : kPhones) {
      // The negated code's text as a wider integer writes it: the lowest
      // long's negation included, which a 32-bit long cannot hold.
      const std::string joined = (stdCode > 0 ? "0" + std::to_string(stdCode)
                                              : std::to_string(-static_cast<long long>(stdCode))) +
                                 std::to_string(phone);
      std::vector<std::string> patterns(std::begin(kPatterns), std::end(kPatterns));
      // Every prefix of the text itself, and each with its last character changed.
      for (size_t n = 1; n <= joined.size(); ++n) {
        patterns.push_back(joined.substr(0, n));
        std::string changed = joined.substr(0, n);
        changed.back() = changed.back() == '9' ? '0' : static_cast<char>(changed.back() == '-' ? '1' : changed.back() + 1);
        patterns.push_back(changed);
      }
      patterns.push_back(joined + "0");
      for (const std::string &p : patterns)
        EXPECT_EQ(qev::phoneBeginsWith(compiled(p), stdCode, phone), beginsWith(joined, p))
            << p << " against " << joined;
    }
}

TEST(NumberText, FirstSixCharactersAreThoseOfTheTexts) {
  for (long a : kNumbers)
    for (long b : kNumbers) {
      const bool want = std::strncmp(decimal(a, 0).c_str(), decimal(b, 0).c_str(), 6) == 0;
      EXPECT_EQ(qev::sameFirstSixCharacters(a, b), want) << a << " and " << b;
    }
  // Texts longer than six characters agreeing in their first six.
  EXPECT_TRUE(qev::sameFirstSixCharacters(1000000, 1000009));
  EXPECT_TRUE(qev::sameFirstSixCharacters(1234567, 123456));
  EXPECT_TRUE(qev::sameFirstSixCharacters(-123456, -123459));
  EXPECT_FALSE(qev::sameFirstSixCharacters(12345, 123456));
}

TEST(NumberText, TheFirstOnlyMemoryReadsBackAsItsNumber) {
  for (long v : kNumbers) {
    std::string text = decimal(v, 0).substr(0, 7);  // as the engine state keeps it
    long back = 0;
    if (qev::decimalTextValue(text.c_str(), text.size(), &back)) {
      EXPECT_EQ(decimal(back, 0), text) << v;
      for (long w : kNumbers)
        EXPECT_EQ(qev::sameFirstSixCharacters(w, back), std::strncmp(decimal(w, 0).c_str(), text.c_str(), 6) == 0)
            << w << " against the memory " << text;
    }
  }
  long v = 0;
  for (const char *odd : {"", "-", "-0", "007", "0012", "12a", " 12", "12345678", "+1", "1-2"})
    EXPECT_FALSE(qev::decimalTextValue(odd, std::strlen(odd), &v)) << odd;
  EXPECT_TRUE(qev::decimalTextValue("0", 1, &v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(qev::decimalTextValue("-99999", 6, &v));
  EXPECT_EQ(v, -99999);
}

// Every stored code against a table of searched digits: the comparison on
// numbers gives what the rendered texts give; and a directory whose codes
// cannot match a key is proved so.
TEST(NumberText, DiallingCodeRowsAreComparedAsTheirTexts) {
  const char *const kKeys[] = {"",      "0",      "00",    "000",    "01",     "0113",   "01135",   "011352", "0161",
                               "016",   "1",      "11",    "113",    "1134",   "30",     "300018",  "3",      "09",
                               "02",    "020",    "0207",  "0123456789012345678", "32767", "032767", "0327670",
                               "32768", "03276",  "065535", "5",     "05",     "005",     "0005"};
  qev::DiallingCodeValues all;
  for (int code = -32768; code <= 32767; ++code) {
    all.sorted.push_back(static_cast<int16_t>(code));
    for (const char *K : kKeys)
      ASSERT_EQ(qev::diallingRowMatches(K, code, true), qev::diallingRowMatches(K, code, false))
          << "key " << K << " code " << code;
  }
  // Directories of a few codes: a key can match one of them exactly when one
  // of their rows matches it.
  const std::vector<std::vector<int>> kDirectories = {
      {113, 114, 1904, 20, 161, 1223}, {1, 16, 1614}, {-5, 0, 32767}, {3}, {}, {30001, 300}, {-32768}, {9999, 10000}};
  for (const std::vector<int> &codes : kDirectories) {
    qev::DiallingCodeValues d;
    for (int c : codes) {
      d.sorted.push_back(static_cast<int16_t>(c));
      if (c >= 0) d.present[c >> 6] |= uint64_t{1} << (c & 63);
    }
    std::sort(d.sorted.begin(), d.sorted.end());
    for (const char *K : kKeys) {
      bool any = false;
      for (int c : codes) any = any || qev::diallingRowMatches(K, c, false);
      EXPECT_EQ(qev::diallingKeyCanMatch(K, d), any) << "key " << K;
    }
  }
}

}  // namespace
}  // namespace qevtest
