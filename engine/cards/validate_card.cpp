// Card validation: the expiry date, the check digit, then the first range of
// the data set's table that holds the number's BIN decides the card type.
#include <cstring>

#include "../core/engine_state.h"
#include "../text/chars.h"
#include "card_table.h"
#include "cards.h"

namespace qev {

namespace {

struct TestPrefix {
  char selector[3];
  char prefix[6];
};

constexpr TestPrefix kTestPrefixes[] = {
    {"01", "41373"}, {"02", "48440"}, {"03", "47150"}, {"04", "67593"},
    {"05", "67672"}, {"06", "58999"}, {"07", "49110"}, {"08", "55997"},
    {"09", "35284"}, {"10", "37978"}, {"11", "49369"},
};

bool isCSpace(char c) { return c == ' ' || (byteOf(c) >= '\t' && byteOf(c) <= '\r'); }

}  // namespace

void replaceTestNumberPrefix(char *number) {
  if (std::strncmp(number, "999", 3) != 0) return;
  for (const TestPrefix &t : kTestPrefixes)
    if (number[3] == t.selector[0] && number[4] == t.selector[1]) {
      std::memcpy(number, t.prefix, 5);
      return;
    }
}

namespace {

// The BIN of the n characters at `number` (n at most six).
int32_t binOf(const char *number, size_t n) {
  size_t i = 0;
  while (i < n && isCSpace(number[i])) ++i;
  bool negative = false;
  if (i < n && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
  int32_t value = 0;  // at most six digits
  for (; i < n && isDigit(number[i]); ++i) value = value * 10 + (byteOf(number[i]) - '0');
  return negative ? -value : value;
}

// The expiry text's first five characters, trimmed: false (-15) unless it
// reads as a date, which goes to *expiry; true with *given false when the
// text is empty.
bool readCutExpiry(const char *eDate, bool *given, ExpiryDate *expiry) {
  *given = false;
  if (!eDate) return true;
  const char *begin = eDate, *end = eDate + strnlen(eDate, kExpiryChars);
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  if (begin == end) return true;
  *given = true;
  // The usual form, MM/YY, read at once.
  if (end - begin == 5 && begin[2] == '/' && isDigit(begin[0]) && isDigit(begin[1]) && isDigit(begin[3]) &&
      isDigit(begin[4])) {
    const int month = (begin[0] - '0') * 10 + (begin[1] - '0');
    expiry->month = month;
    expiry->year = (begin[3] - '0') * 10 + (begin[4] - '0');
    return month >= 1 && month <= 12;
  }
  return readExpiry(begin, static_cast<size_t>(end - begin), expiry);
}

// The BIN of the first six characters of a number of `length`: six digits
// read at once, any other form as the C library reads it.
int32_t binOfNumber(const char *number, size_t length) {
  if (length >= kBINChars) {
    int32_t value = 0;
    bool digits = true;
    for (int i = 0; i < kBINChars; ++i) {
      const unsigned d = static_cast<unsigned>(byteOf(number[i])) - '0';
      digits &= d <= 9;
      value = value * 10 + static_cast<int32_t>(d);
    }
    if (digits) return value;
  }
  return binOf(number, length < kBINChars ? length : kBINChars);
}

}  // namespace

int32_t cardBIN(const char *number) { return number ? binOfNumber(number, strnlen(number, kBINChars)) : 0; }

long validateCard(tlsType *S, long revisionID, const char *cNumber, const char *eDate) {
  // While blocked the frame has tried one load; card validation tries once more.
  if (operationFrame(S, Request::New) != QEV_OK && operationFrame(S, Request::New) != QEV_OK)
    return QEV_ERR_OPENING_FILES;
  const datasetType *set = currentDataset(S);
  const CardTable *kept = keptCardTable(set);
  if (!kept && !cardTablePresent(set)) return QEV_ERR_OPENING_FILES;

  // The expiry date is examined before the number.
  bool expiryGiven;
  ExpiryDate expiry;
  if (!readCutExpiry(eDate, &expiryGiven, &expiry)) return QEV_ERR_EXPIRY;
  if (expiryGiven) {
    const long r = expiryAgainst(expiry, cardToday());
    if (r != QEV_OK) return r;
  }

  // The first 30 characters of the number, trimmed and without their
  // spaces: every space goes.  A number without spaces is read where it is.
  char number[kCardNumberChars + 1];
  const size_t cut = cNumber ? strnlen(cNumber, kCardNumberChars) : 0;
  const char *digits = cNumber;
  size_t length = cut;
  if (S->options.testNumbers || (cut && std::memchr(cNumber, ' ', cut))) {
    length = 0;
    for (size_t i = 0; i < cut; ++i) {
      number[length] = cNumber[i];
      length += cNumber[i] != ' ';
    }
    number[length] = '\0';
    if (S->options.testNumbers) replaceTestNumberPrefix(number);
    digits = number;
  }
  const int32_t bin = binOfNumber(digits, length);
  const bool noChecks = revisionID == kRevisionNoChecks;

  if (!noChecks && !luhnCheck(digits, length) && bin != kCheckDigitExemptBIN) return QEV_ERR_CARD_NUMBER;

  CardGroup found;
  const CardGroup *group = kept ? keptCardGroup(kept, bin) : findCardRange(set, bin, &found) ? &found : nullptr;
  if (!group) return QEV_ERR_CARD_TYPE;
  // The first range that holds the BIN decides, whether or not the length fits.
  if (noChecks) return group->cardType;
  for (int i = 0; i < group->lengthCount; ++i)
    if (group->lengths[i] == 0 || static_cast<size_t>(group->lengths[i]) == length) return group->cardType;
  return QEV_ERR_CARD_NUMBER;
}

long cardClass(long r) {
  if (r < 0) return r;
  switch (r) {
    case QEV_CARD_MASTERCARD:
      return QEV_CARD_MASTERCARD;
    case QEV_CARD_VISA:
    case QEV_CARD_VISA_DEBIT:
    case QEV_CARD_UK_ELECTRON:
    case QEV_CARD_VISA_PURCHASING:
      return QEV_CARD_VISA;
    case QEV_CARD_AMERICAN_EXPRESS:
      return QEV_CARD_AMERICAN_EXPRESS;
    case QEV_CARD_TYPE_4:
    case QEV_CARD_UK_MAESTRO:
      return QEV_CARD_TYPE_4;
    default:  // 0, and 9 and above
      return QEV_ERR_CARD_NUMBER;
  }
}

long validCard(tlsType *S, const char *cNumber, const char *eDate, long issueNo) {
  (void)issueNo;  // not used
  return cardClass(validateCard(S, kValidCardRevision, cNumber, eDate));
}

}  // namespace qev
