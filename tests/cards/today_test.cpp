// Today's date as card expiry reads it: the kept local date against a clock
// of the test's own (a month's end, a clock set back or forward, a change of
// the time zone within the minute), a fixed-date platform table taking
// effect at once in both directions, and threads that ask on both sides of a
// midnight at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "card_fixtures.h"
#include "local_date_cache.h"

namespace {

// A clock and calendar of the test's own: the local day is UTC's moved by
// `offsetSeconds`, and every conversion is counted.
std::atomic<int64_t> offsetSeconds{0};
std::atomic<int> conversions{0};

// Days since 1970-01-01 to a civil date.
qev::LocalDate civil(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return qev::LocalDate{static_cast<int>(yoe + era * 400 + (month <= 2)), month, day};
}

bool testDay(int64_t now, qev::LocalDay *day) {
  ++conversions;
  const int64_t local = now + offsetSeconds.load();
  const int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  day->date = civil(days);
  day->secondsToMidnight = 86400 - (local - days * 86400);
  return true;
}

bool failingDay(int64_t, qev::LocalDay *) {
  ++conversions;
  return false;
}

// Seconds since 1970 of a UTC date and time.
int64_t at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // Days from civil (the inverse of civil above).
  const int y = year - (month <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::string text(qev::LocalDate d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

class KeptDate : public ::testing::Test {
 protected:
  void SetUp() override {
    offsetSeconds = 0;
    conversions = 0;
  }
  std::string dateAt(int64_t now) { return text(cache.at(now, testDay, qev::LocalDate{1970, 1, 1})); }
  qev::LocalDateCache cache;
};

TEST_F(KeptDate, TheMonthEndsAtMidnightWhateverWasKept) {
  const int64_t lastSecond = at(2024, 1, 31, 23, 59, 59);
  EXPECT_EQ(dateAt(lastSecond - 30), "2024-01-31");
  EXPECT_EQ(dateAt(lastSecond), "2024-01-31");
  EXPECT_EQ(dateAt(lastSecond + 1), "2024-02-01") << "the first second of February";
  // The year's end too, kept a few seconds before it.
  EXPECT_EQ(dateAt(at(2024, 12, 31, 23, 59, 55)), "2024-12-31");
  EXPECT_EQ(dateAt(at(2025, 1, 1)), "2025-01-01");
  // A leap day.
  EXPECT_EQ(dateAt(at(2024, 2, 28, 23, 59, 59)), "2024-02-28");
  EXPECT_EQ(dateAt(at(2024, 2, 29)), "2024-02-29");
}

TEST_F(KeptDate, AClockSetBackOrForwardIsReadAgain) {
  EXPECT_EQ(dateAt(at(2024, 3, 1, 0, 0, 10)), "2024-03-01");
  // Back across the month's end, by a few seconds and by a year.
  EXPECT_EQ(dateAt(at(2024, 2, 29, 23, 59, 58)), "2024-02-29");
  EXPECT_EQ(dateAt(at(2024, 3, 1, 0, 0, 20)), "2024-03-01");
  EXPECT_EQ(dateAt(at(2023, 3, 1, 0, 0, 20)), "2023-03-01");
  // Forward by a month within what would otherwise be the kept minute's
  // span of seconds from the last conversion.
  EXPECT_EQ(dateAt(at(2023, 4, 1, 0, 0, 25)), "2023-04-01");
  EXPECT_EQ(dateAt(at(2023, 4, 1, 0, 0, 26)), "2023-04-01");
}

TEST_F(KeptDate, AConversionServesAMinuteAtMost) {
  const int64_t noon = at(2024, 6, 15, 12);
  for (int s = 0; s < 60; ++s) EXPECT_EQ(dateAt(noon + s), "2024-06-15");
  EXPECT_EQ(conversions, 1) << "kept for the minute";
  // The time zone moves the local day on (12 hours ahead): seen within the
  // minute after the last conversion.
  offsetSeconds = 12 * 3600;
  EXPECT_EQ(dateAt(noon + 60), "2024-06-16");
  EXPECT_EQ(conversions, 2);
}

TEST_F(KeptDate, AFailedConversionKeepsNothing) {
  const int64_t noon = at(2024, 6, 15, 12);
  EXPECT_EQ(dateAt(noon), "2024-06-15");
  EXPECT_EQ(text(cache.at(noon + 100, failingDay, qev::LocalDate{1970, 1, 1})), "1970-01-01");
  EXPECT_EQ(dateAt(noon + 101), "2024-06-15");
  EXPECT_EQ(conversions, 3);
  // Instants outside the word's range are converted every time.
  EXPECT_EQ(dateAt(-5), "1969-12-31");
  EXPECT_EQ(dateAt(-4), "1969-12-31");
  EXPECT_EQ(conversions, 5);
}

// Threads that ask at instants on both sides of a midnight at once each get
// their own instant's date, whatever another thread keeps meanwhile.
TEST_F(KeptDate, ThreadsOnBothSidesOfMidnight) {
  const int64_t midnight = at(2024, 7, 1);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        const int64_t now = midnight + ((i + t) % 2 == 0 ? -1 - (i % 7) : i % 7);
        const std::string want = now < midnight ? "2024-06-30" : "2024-07-01";
        if (dateAt(now) != want) ++wrong;
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

using cardtest::CardTest;

// The POSIX table keeps the date; a fixed date put in place answers from
// the next call on, and the clock's own date is back as soon as it goes.
TEST_F(CardTest, AFixedDateTakesEffectAtOnce) {
  today_.reset();
  qevtest::TempDir dir;
  cardtest::install(cardtest::sourceWith(cardtest::encode(cardtest::exampleGroups())), dir);
  const qev::CardDate now = qev::cardToday();
  ASSERT_GE(now.year, 2024);
  // Valid in June 2013, expired by the clock's own date.
  const char *const visa = "4111111111111111";
  EXPECT_EQ(ValidateCard(2, visa, "12/13"), -16);
  EXPECT_EQ(ValidateCard(2, visa, "12/13"), -16) << "now from the kept date";
  {
    const qevtest::FixedToday fixed({2013, 6, 15});
    EXPECT_EQ(ValidateCard(2, visa, "12/13"), 2);
    EXPECT_EQ(ValidateCard(2, visa, "05/13"), -16);
  }
  EXPECT_EQ(ValidateCard(2, visa, "12/13"), -16);
  {
    const qevtest::FixedToday fixed({2013, 12, 1});
    EXPECT_EQ(ValidateCard(2, visa, "11/13"), -16);
    EXPECT_EQ(ValidateCard(2, visa, "12/13"), 2);
  }
  {
    const qevtest::FixedToday fixed({2014, 1, 1});  // the month after, at once
    EXPECT_EQ(ValidateCard(2, visa, "12/13"), -16);
  }
  const qev::CardDate after = qev::cardToday();
  EXPECT_EQ(after.year, now.year);
  EXPECT_EQ(after.month, now.month);
}

}  // namespace
