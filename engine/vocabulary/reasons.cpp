// Why a validation failed, worked out from its result code and its inputs
// alone: the code says which step refused, the inputs which rule of that
// step.  Pure functions over constant tables.
#include <cstring>

#include "../text/chars.h"
#include "../validation/iban.h"
#include "qevbank_vocabulary.h"

namespace qev {

namespace {

const qev_reason kReasons[] = {
    {QEV_REASON_NONE, "", "", ""},
    {QEV_REASON_MISSING_SORT_CODE, "missing", "sort_code", "Enter the sort code."},
    {QEV_REASON_MISSING_ACCOUNT_NO, "missing", "account_no", "Enter the account number."},
    {QEV_REASON_MISSING_IBAN, "missing", "iban", "Enter the IBAN."},
    {QEV_REASON_MISSING_CARD_NUMBER, "missing", "card_number", "Enter the card number."},
    {QEV_REASON_SORT_CODE_MALFORMED, "sort_code_malformed", "sort_code",
     "A sort code is six digits, as 123456, 12-34-56 or 12 34 56."},
    {QEV_REASON_SORT_CODE_UNKNOWN, "sort_code_unknown", "sort_code", "No bank branch has this sort code."},
    {QEV_REASON_ACCOUNT_NO_LENGTH, "account_no_length", "account_no",
     "An account number has 6 to 8 digits (some banks add one or two)."},
    {QEV_REASON_ACCOUNT_NO_CHARACTERS, "account_no_characters", "account_no",
     "An account number holds digits only."},
    {QEV_REASON_ACCOUNT_NO_CHECK, "account_no_check", "account_no",
     "This account number does not exist at this sort code: check each digit."},
    {QEV_REASON_ROLL_NUMBER_REQUIRED, "roll_number_required", "roll_number",
     "This building society needs the roll number of the account."},
    {QEV_REASON_ROLL_NUMBER_MALFORMED, "roll_number_malformed", "roll_number",
     "This is not a roll number of this building society."},
    {QEV_REASON_IBAN_COUNTRY_UNKNOWN, "iban_country_unknown", "iban",
     "The IBAN does not start with the code of a country that uses IBANs."},
    {QEV_REASON_IBAN_LENGTH, "iban_length", "iban", "The IBAN has too few or too many characters for its country."},
    {QEV_REASON_IBAN_FORMAT, "iban_format", "iban",
     "The IBAN's letters and digits are not in the order its country uses."},
    {QEV_REASON_IBAN_CHECK_DIGITS, "iban_check_digits", "iban",
     "The IBAN's check digits do not match: a character is wrong or two are swapped."},
    {QEV_REASON_IBAN_MISMATCH, "iban_mismatch", "iban", "The IBAN is not that of this sort code and account number."},
    {QEV_REASON_CARD_NUMBER_INVALID, "card_number_invalid", "card_number",
     "The card number is not valid: check each digit."},
    {QEV_REASON_CARD_EXPIRY_INVALID, "card_expiry_invalid", "expiry", "An expiry date is a month and year, as MM/YY."},
    {QEV_REASON_CARD_EXPIRED, "card_expired", "expiry", "The card has expired."},
    {QEV_REASON_CARD_TYPE_UNKNOWN, "card_type_unknown", "card_number", "No card type has numbers like this one."},
    {QEV_REASON_NO_DATA_SET, "no_data_set", "", "The bank data cannot be read just now."},
    {QEV_REASON_UNEXPECTED, "unexpected", "", "Something went wrong; try again."},
};
constexpr size_t kReasonCount = sizeof kReasons / sizeof kReasons[0];
static_assert(kReasonCount == QEV_REASON_UNEXPECTED + 1, "a record for every reason, by id");

const qev_reason *reason(int id) { return &kReasons[id]; }

// The text without surrounding white space, as start and length; a null
// text is empty.
struct Trimmed {
  const char *p;
  size_t n;
};
Trimmed trimmed(const char *text) {
  if (!text) return {"", 0};
  const size_t n = qev_trim_input(&text, strnlen(text, QEV_TEXT_MAX));
  return {text, n};
}

const qev_reason *accountNumberReason(Trimmed a) {
  if (a.n == 0) return reason(QEV_REASON_MISSING_ACCOUNT_NO);
  // Accepted forms are digits (the validation reads I and O as 1 and 0)
  // and, in an 11-character number of one bank, a "-" third.
  for (size_t i = 0; i < a.n; ++i) {
    const char c = a.p[i];
    if (isDigit(c) || c == 'I' || c == 'O' || (c == '-' && i == 2 && a.n == 11)) continue;
    return reason(QEV_REASON_ACCOUNT_NO_CHARACTERS);
  }
  // Once its form is accepted the number is written back as eight digits
  // (and at most four spaces): any other length was refused as a form.
  if (a.n < 6 || a.n > 8) return reason(QEV_REASON_ACCOUNT_NO_LENGTH);
  return reason(QEV_REASON_ACCOUNT_NO_CHECK);
}

// The longest IBAN of the registry has 34 characters, the shortest 15; a
// country is two letters and its check digits two digits.
constexpr size_t kIbanMaxChars = 34;
constexpr size_t kIbanMinChars = 5;

const qev_reason *ibanReason(Trimmed iban, long countryLength) {
  if (iban.n == 0) return reason(QEV_REASON_MISSING_IBAN);
  char compact[QEV_TEXT_SIZE];
  size_t n = 0;
  for (size_t i = 0; i < iban.n; ++i) {
    const char c = iban.p[i];
    if (c == ' ') continue;
    if (!isLetterOrDigit(c)) return reason(QEV_REASON_IBAN_FORMAT);
    compact[n++] = toUpperChar(c);
  }
  compact[n] = '\0';
  if (n >= 2 && !(isLetter(compact[0]) && isLetter(compact[1]))) return reason(QEV_REASON_IBAN_FORMAT);
  if (n >= 4 && !(isDigit(compact[2]) && isDigit(compact[3]))) return reason(QEV_REASON_IBAN_FORMAT);
  if (countryLength < 0) return reason(QEV_REASON_IBAN_COUNTRY_UNKNOWN);
  if ((countryLength > 0 && n != static_cast<size_t>(countryLength)) || n < kIbanMinChars || n > kIbanMaxChars)
    return reason(QEV_REASON_IBAN_LENGTH);
  // 00, 01 and 99 are never check digits: they are the modulus-97 aliases
  // of 97, 98 and 02.
  const bool alias = (compact[2] == '0' && (compact[3] == '0' || compact[3] == '1')) ||
                     (compact[2] == '9' && compact[3] == '9');
  if (alias || calcIBANChecksum(compact) != 1) return reason(QEV_REASON_IBAN_CHECK_DIGITS);
  return reason(QEV_REASON_IBAN_FORMAT);
}

}  // namespace

}  // namespace qev

extern "C" {

QEV_API size_t qev_reason_count(void) { return qev::kReasonCount; }

QEV_API const qev_reason *qev_reason_at(size_t i) { return i < qev::kReasonCount ? &qev::kReasons[i] : nullptr; }

QEV_API const qev_reason *qev_account_reason(long result, const char *sort_code, const char *account_no,
                                             const char *roll_number, const char *iban, long iban_length) {
  using qev::reason;
  switch (result) {
    case QEV_OK:
    case QEV_CANNOT_TEST: return reason(QEV_REASON_NONE);
    case QEV_ERR_OPENING_FILES: return reason(QEV_REASON_NO_DATA_SET);
    case QEV_ERR_SORT_CODE:
      // An IBAN check that was given only an IBAN, and no IBAN either.
      if (!sort_code && qev::trimmed(iban).n == 0) return reason(QEV_REASON_MISSING_IBAN);
      return reason(qev::trimmed(sort_code).n == 0 ? QEV_REASON_MISSING_SORT_CODE : QEV_REASON_SORT_CODE_MALFORMED);
    case QEV_ERR_NO_MATCH: return reason(QEV_REASON_SORT_CODE_UNKNOWN);
    case QEV_ERR_ACCOUNT: return qev::accountNumberReason(qev::trimmed(account_no));
    case QEV_ERR_ROLL_NUMBER:
      return reason(qev::trimmed(roll_number).n == 0 ? QEV_REASON_ROLL_NUMBER_REQUIRED
                                                     : QEV_REASON_ROLL_NUMBER_MALFORMED);
    case QEV_ERR_IBAN: return qev::ibanReason(qev::trimmed(iban), iban_length);
    case QEV_ERR_IBAN_COUNTRY: return reason(QEV_REASON_IBAN_COUNTRY_UNKNOWN);
    case QEV_ERR_IBAN_MISMATCH: return reason(QEV_REASON_IBAN_MISMATCH);
    default: return reason(QEV_REASON_UNEXPECTED);
  }
}

QEV_API const qev_reason *qev_card_reason(long result, const char *card_number, const char *expiry) {
  using qev::reason;
  (void)expiry;  // the code alone tells the expiry's failures apart
  if (result > 0) return reason(QEV_REASON_NONE);
  const qev::Trimmed number = qev::trimmed(card_number);
  bool blank = true;
  for (size_t i = 0; i < number.n; ++i)
    if (number.p[i] != ' ') blank = false;
  switch (result) {
    case QEV_ERR_OPENING_FILES: return reason(QEV_REASON_NO_DATA_SET);
    case QEV_ERR_CARD_NUMBER:
      return reason(blank ? QEV_REASON_MISSING_CARD_NUMBER : QEV_REASON_CARD_NUMBER_INVALID);
    case QEV_ERR_CARD_TYPE: return reason(blank ? QEV_REASON_MISSING_CARD_NUMBER : QEV_REASON_CARD_TYPE_UNKNOWN);
    case QEV_ERR_EXPIRY: return reason(QEV_REASON_CARD_EXPIRY_INVALID);
    case QEV_ERR_EXPIRED: return reason(QEV_REASON_CARD_EXPIRED);
    default: return reason(QEV_REASON_UNEXPECTED);
  }
}

}  // extern "C"
