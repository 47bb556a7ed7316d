// Today's local date, kept while it cannot have changed.
//
// Converting the clock to a calendar date (localtime_r) costs far more than
// reading the clock, and card expiry asks for the date on every call.  The
// cache keeps the last date converted together with the instant it stops
// holding for: the next local midnight, and at most a minute after the
// conversion, so that a change of the time zone, or of its offset (summer
// time), is seen within a minute.  An instant before the minute the date was
// kept for (a clock set back) or at or after its end (midnight, a clock set
// forward) converts again.  Date and instant are one word, read with one
// atomic load, so any number of threads may ask at once.
//
// The POSIX platform table's `today` (platform.h) reads through one of
// these; a table that replaces `today` replaces the cache with it, so a
// fixed date takes effect at once.
#ifndef QEV_LOCAL_DATE_CACHE_H
#define QEV_LOCAL_DATE_CACHE_H

#include <atomic>
#include <cstdint>

#include "platform.h"

namespace qev {

// What converting an instant gives: its local date and the seconds from it
// to the next local midnight (1 to 86,400; more is read as 86,400).
struct LocalDay {
  LocalDate date;
  int64_t secondsToMidnight;
};

// Converts `now` (seconds since 1970); false when it cannot, and then
// nothing is kept.
using LocalDayOf = bool (*)(int64_t now, LocalDay *day);

class LocalDateCache {
 public:
  // The longest a converted date is kept, in seconds.
  static constexpr int64_t kKeptSeconds = 60;

  constexpr LocalDateCache() = default;
  LocalDateCache(const LocalDateCache &) = delete;
  LocalDateCache &operator=(const LocalDateCache &) = delete;

  // The local date at `now`: the kept one while `now` lies in the span it
  // was kept for, otherwise convert(now), kept in its place.  `fallback`
  // when the conversion fails.
  LocalDate at(int64_t now, LocalDayOf convert, LocalDate fallback) {
    const uint64_t kept = word_.load(std::memory_order_relaxed);
    const int64_t until = static_cast<int64_t>(kept >> kUntilShift);
    if (kept != 0 && now < until && now >= until - kKeptSeconds) return unpackDate(kept);
    return convertAndKeep(now, convert, fallback);
  }

  // Forgets the kept date.
  void clear() { word_.store(0, std::memory_order_relaxed); }

 private:
  // The word: the end of the span in seconds since 1970 in the top 40 bits,
  // then the year (14 bits), month (4) and day (5), and a bit that is set in
  // every kept word, so that 0 keeps nothing.
  static constexpr int kUntilShift = 24;
  static constexpr int64_t kLatestUntil = (int64_t{1} << 40) - 1;
  static constexpr int kLatestYear = (1 << 14) - 1;

  static LocalDate unpackDate(uint64_t w) {
    return LocalDate{static_cast<int>((w >> 10) & 0x3FFF), static_cast<int>((w >> 6) & 0xF),
                     static_cast<int>((w >> 1) & 0x1F)};
  }

  LocalDate convertAndKeep(int64_t now, LocalDayOf convert, LocalDate fallback);

  std::atomic<uint64_t> word_{0};
};

}  // namespace qev

#endif
