// The expiry rules and the one place they read the local date.
#include <cstring>

#include "../platform.h"
#include "../text/chars.h"
#include "cards.h"

namespace qev {

namespace {

// [*b, *e) without its leading and trailing spaces.
void trimSpaces(const char **b, const char **e) {
  while (*b < *e && **b == ' ') ++*b;
  while (*e > *b && (*e)[-1] == ' ') --*e;
}

// Reads an all-digit text; false for any other character.  An empty text
// reads as 0.  The value stops growing above 999, where every rule has
// already said no.
bool readDigits(const char *b, const char *e, int *value) {
  int v = 0;
  for (; b < e; ++b) {
    if (!isDigit(*b)) return false;
    if (v <= 999) v = v * 10 + (byteOf(*b) - '0');
  }
  *value = v;
  return true;
}

}  // namespace

CardDate cardToday() {
  const LocalDate today = platform().today();
  return CardDate{today.year, today.month};
}

bool readExpiry(const char *text, size_t length, ExpiryDate *date) {
  const char *end = text + length;
  const char *slash = static_cast<const char *>(std::memchr(text, '/', length));
  if (!slash) return false;
  const char *mmBegin = text, *mmEnd = slash, *yyBegin = slash + 1, *yyEnd = end;
  trimSpaces(&mmBegin, &mmEnd);
  trimSpaces(&yyBegin, &yyEnd);
  int month = 0, year = 0;
  if (!readDigits(mmBegin, mmEnd, &month) || month < 1 || month > 12) return false;
  if (!readDigits(yyBegin, yyEnd, &year) || year > 99) return false;
  date->month = month;
  date->year = year;
  return true;
}

long expiryAgainst(ExpiryDate expiry, CardDate today) {
  const long thisYear = today.year - 2000;
  if (expiry.year < thisYear) return QEV_ERR_EXPIRED;
  if (expiry.year > thisYear + kYearsAhead) return QEV_ERR_EXPIRY;
  if (expiry.year == thisYear && expiry.month < today.month) return QEV_ERR_EXPIRED;  // this month still counts
  return QEV_OK;
}

long checkExpiry(const char *expiry, CardDate today) {
  const char *slash = std::strchr(expiry, '/');
  if (!slash) return QEV_ERR_EXPIRY;
  // A part longer than a whole expiry text is invalid, spaces and all.
  if (static_cast<size_t>(slash - expiry) > kExpiryChars || std::strlen(slash + 1) > kExpiryChars)
    return QEV_ERR_EXPIRY;
  ExpiryDate date;
  if (!readExpiry(expiry, std::strlen(expiry), &date)) return QEV_ERR_EXPIRY;
  return expiryAgainst(date, today);
}

}  // namespace qev
