// Card validation: the expiry date, the check digit, then the first range of
// the data set's table that holds the number's BIN decides the card type.
#include <cstring>

#include "../core/engine_state.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "card_table.h"
#include "cards.h"

namespace qev {

namespace {

// Copies at most `n` characters of `src` (null reads as empty) into `dest`,
// which holds n + 1.
void copyCut(char *dest, const char *src, size_t n) {
  const size_t len = src ? strnlen(src, n) : 0;
  if (len) std::memcpy(dest, src, len);
  dest[len] = '\0';
}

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

int32_t cardBIN(const char *number) {
  char six[kBINChars + 1];
  copyCut(six, number, kBINChars);
  const char *p = six;
  while (isCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int32_t value = 0;  // at most six digits
  for (; isDigit(*p); ++p) value = value * 10 + (byteOf(*p) - '0');
  return negative ? -value : value;
}

long validateCard(tlsType *S, long revisionID, const char *cNumber, const char *eDate) {
  // While blocked the frame has tried one load; card validation tries once more.
  if (operationFrame(S, Request::New) != QEV_OK && operationFrame(S, Request::New) != QEV_OK)
    return QEV_ERR_OPENING_FILES;
  const datasetType *set = currentDataset(S);
  if (!cardTablePresent(set)) return QEV_ERR_OPENING_FILES;

  char number[kCardNumberChars + 1];
  copyCut(number, cNumber, kCardNumberChars);
  trim(number);
  char expiry[kExpiryChars + 1];
  copyCut(expiry, eDate, kExpiryChars);
  trim(expiry);

  // The expiry date is examined before the number.
  if (expiry[0]) {
    const long r = checkExpiry(expiry, cardToday());
    if (r != QEV_OK) return r;
  }

  removeSpaces(number);
  if (S->options.testNumbers) replaceTestNumberPrefix(number);
  const size_t length = std::strlen(number);
  const int32_t bin = cardBIN(number);
  const bool noChecks = revisionID == kRevisionNoChecks;

  if (!noChecks && !luhnCheck(number) && bin != kCheckDigitExemptBIN) return QEV_ERR_CARD_NUMBER;

  CardGroup group;
  if (!findCardRange(set, bin, &group)) return QEV_ERR_CARD_TYPE;
  // The first range that holds the BIN decides, whether or not the length fits.
  if (noChecks) return group.cardType;
  for (int i = 0; i < group.lengthCount; ++i)
    if (group.lengths[i] == 0 || static_cast<size_t>(group.lengths[i]) == length) return group.cardType;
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
