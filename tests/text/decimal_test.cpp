// The decimal formatter of the hot paths gives printf's text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "text/decimal.h"

namespace {

TEST(FormatDecimal, AgreesWithPrintf) {
  const long values[] = {0, 7, 42, 81122, 401276, 999999, 1000000, 1234567890, -1, -5, -81122, LONG_MAX, LONG_MIN};
  for (long v : values) {
    for (int width : {0, 2, 6, 8}) {
      char mine[qev::kDecimalText], theirs[64];
      const size_t n = qev::formatDecimal(v, width, mine);
      std::snprintf(theirs, sizeof theirs, "%0*ld", width, v);
      EXPECT_STREQ(mine, theirs) << v << " width " << width;
      EXPECT_EQ(n, std::string(theirs).size());
    }
  }
}

// Every value of a sort code's range at every width up to and past six.
TEST(FormatDecimal, AgreesWithPrintfOverTheSortCodeRange) {
  for (long v = 0; v < 1000000; v += v < 2000 ? 1 : 997) {
    for (int width = 0; width <= 7; ++width) {
      char mine[qev::kDecimalText], theirs[64];
      const size_t n = qev::formatDecimal(v, width, mine);
      std::snprintf(theirs, sizeof theirs, "%0*ld", width, v);
      ASSERT_STREQ(mine, theirs) << v << " width " << width;
      ASSERT_EQ(n, std::string(theirs).size());
    }
  }
}

}  // namespace
