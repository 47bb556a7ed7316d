// The expiry rules and the one place they read the local date.
#include <cstring>

#include "../platform.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "cards.h"

namespace qev {

namespace {

// Reads an all-digit text; false for any other character.  An empty text
// reads as 0.
bool readDigits(const char *s, long *value) {
  long v = 0;
  for (; *s; ++s) {
    if (!isDigit(*s)) return false;
    v = v * 10 + (byteOf(*s) - '0');
  }
  *value = v;
  return true;
}

}  // namespace

CardDate cardToday() {
  const LocalDate today = platform().today();
  return CardDate{today.year, today.month};
}

long checkExpiry(const char *expiry, CardDate today) {
  const char *slash = std::strchr(expiry, '/');
  if (!slash) return QEV_ERR_EXPIRY;
  // The expiry text is at most five characters, so each part fits.
  char mm[kExpiryChars + 1], yy[kExpiryChars + 1];
  const size_t mmLen = static_cast<size_t>(slash - expiry);
  if (mmLen > kExpiryChars || std::strlen(slash + 1) > kExpiryChars) return QEV_ERR_EXPIRY;
  std::memcpy(mm, expiry, mmLen);
  mm[mmLen] = '\0';
  std::strcpy(yy, slash + 1);
  trim(mm);
  trim(yy);

  long month = 0, year = 0;
  if (!readDigits(mm, &month) || month < 1 || month > 12) return QEV_ERR_EXPIRY;
  if (!readDigits(yy, &year) || year > 99) return QEV_ERR_EXPIRY;

  const long thisYear = today.year - 2000;
  if (year < thisYear) return QEV_ERR_EXPIRED;
  if (year > thisYear + kYearsAhead) return QEV_ERR_EXPIRY;
  if (year == thisYear && month < today.month) return QEV_ERR_EXPIRED;  // this month still counts
  return QEV_OK;
}

}  // namespace qev
