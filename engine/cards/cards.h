// Payment-card validation: the expiry date, the check digit, and the card
// number ranges that the data set carries.  The exported C functions of the
// same names are thin locked wrappers over these.
#ifndef QEV_CARDS_CARDS_H
#define QEV_CARDS_CARDS_H

#include <cstddef>
#include <cstdint>

#include "qevbank.h"
#include "../core/engine_state.h"

namespace qev {

// The revision that turns off the check-digit and length tests.
constexpr long kRevisionNoChecks = QEV_CARD_REVISION_NO_NUMBER_TESTS;
// The revision ValidCard passes.
constexpr long kValidCardRevision = 2;
// Numbers with this BIN skip the check-digit test.
constexpr int32_t kCheckDigitExemptBIN = 564193;

constexpr int kCardNumberChars = 30;  // characters of the card number that are read
constexpr int kExpiryChars = 5;       // characters of the expiry text: MM/YY
constexpr int kBINChars = 6;          // the BIN is read from the first six characters
constexpr int kYearsAhead = 5;        // an expiry further ahead than this is invalid

// A calendar date as the expiry rules see it.
struct CardDate {
  int year;   // in full, e.g. 2013
  int month;  // 1 to 12
};

// Today's local date, from the platform's clock (../platform.h): the one
// place the expiry rules read it.
CardDate cardToday();

// An expiry date as the text gives it: month 1 to 12, two-digit year.
struct ExpiryDate {
  int month;
  int year;
};

// Reads a cut and trimmed, non-empty expiry text of `length` characters:
// the month before the first "/" and the year after it, each trimmed of
// spaces and all digits (an empty year reads as 0).  False when it is not
// such a date (-15).
bool readExpiry(const char *text, size_t length, ExpiryDate *date);

// A read expiry date against `today`: 0, -15 (too far ahead) or -16 (expired).
long expiryAgainst(ExpiryDate expiry, CardDate today);

// Checks a cut and trimmed, non-empty expiry text against `today`: 0, -15
// (invalid, also when the text before or after the "/" is longer than a
// whole expiry text) or -16 (expired).
long checkExpiry(const char *expiry, CardDate today);

// The number formed by the first six characters of `number`, read as the C
// library's decimal conversion reads it: leading white space, an optional
// sign, digits up to the first non-digit; 0 without a digit.
int32_t cardBIN(const char *number);

// Replaces the first five characters of a test number (999 and a selector
// 01 to 11) by its real prefix; any other number is left as it is.
void replaceTestNumberPrefix(char *number);

// 1 when every character is a digit and the Luhn sum is a multiple of 10
// (the empty text passes); 0 otherwise, and for null.
long luhnCheck(const char *cardNumber);
// The same over the n characters at `digits`.
long luhnCheck(const char *digits, size_t n);

long validateCard(tlsType *S, long revisionID, const char *cNumber, const char *eDate);
long validCard(tlsType *S, const char *cNumber, const char *eDate, long issueNo);

// Folds a validateCard result into the four card classes of ValidCard.
long cardClass(long validateCardResult);

}  // namespace qev

#endif
