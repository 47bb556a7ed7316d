#include "local_date_cache.h"

namespace qev {

LocalDate LocalDateCache::convertAndKeep(int64_t now, LocalDayOf convert, LocalDate fallback) {
  LocalDay day;
  if (!convert(now, &day)) return fallback;
  const LocalDate &d = day.date;
  int64_t left = day.secondsToMidnight;
  if (left > 86400) left = 86400;
  if (left > kKeptSeconds) left = kKeptSeconds;
  // Kept only when it fits the word: a span that has begun, dates of the
  // calendar, instants within the word's range.
  const bool fits = left >= 1 && now >= 0 && now <= kLatestUntil - left && d.year >= 1 && d.year <= kLatestYear &&
                    d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
  if (fits) {
    const uint64_t until = static_cast<uint64_t>(now + left);
    const uint64_t word = until << kUntilShift | static_cast<uint64_t>(d.year) << 10 |
                          static_cast<uint64_t>(d.month) << 6 | static_cast<uint64_t>(d.day) << 1 | 1u;
    word_.store(word, std::memory_order_relaxed);
  }
  return d;
}

}  // namespace qev
