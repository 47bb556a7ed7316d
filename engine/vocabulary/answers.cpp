// The coded parts of an answer (roll-number status, kinds of branch, card
// types) and the fields every host's answer carries.
#include "qevbank_vocabulary.h"

namespace qev {

namespace {

// Serves constant tables to C callers: two switches turn a status number or a branch value into a
// fixed word, while card types and answer fields are read by count and index. The answer fields
// are plain static data, but the card types are built on first use because their texts come from
// CardText. Records are handed out as pointers into static storage, so a caller never frees them.
// An index past the end gives null, and a code without an entry gives an empty text.
#define QEV_CARD_TYPE(name) qev_card_type_info{QEV_CARD_##name, #name, nullptr}

// The texts are CardText's, filled in once (CardText returns constant
// strings).
struct CardTypes {
  // The macro pastes each name onto QEV_CARD_ for the code and also spells it as text, so VISA
  // yields QEV_CARD_VISA and "VISA" and the two cannot drift apart. The text stays null until the
  // constructor runs.
  qev_card_type_info rows[12] = {
      QEV_CARD_TYPE(MASTERCARD),          QEV_CARD_TYPE(VISA),          QEV_CARD_TYPE(AMERICAN_EXPRESS),
      QEV_CARD_TYPE(VISA_DEBIT),          QEV_CARD_TYPE(UK_ELECTRON),   QEV_CARD_TYPE(VISA_PURCHASING),
      QEV_CARD_TYPE(UK_MAESTRO),          QEV_CARD_TYPE(INTERNATIONAL_MAESTRO),
      QEV_CARD_TYPE(SOLO_AND_MAESTRO),    QEV_CARD_TYPE(JCB),           QEV_CARD_TYPE(CHARITIES_AID_FOUNDATION),
      QEV_CARD_TYPE(MASTERCARD_DEBIT),
  };
  // Each text is looked up by the row's own code, so rows can be reordered freely.
  CardTypes() {
    for (qev_card_type_info &row : rows) row.text = CardText(row.code);
  }
};
#undef QEV_CARD_TYPE
// Must equal the length of CardTypes::rows. It bounds qev_card_type_at, while qev_card_type_name
// walks the array itself; a larger value here would let an index run past the rows.
constexpr size_t kCardTypes = 12;

// Built at the first call, which C++ makes thread-safe, so CardText is not called during static
// initialisation, when the order between source files is unspecified.
const CardTypes &cardTypes() {
  static const CardTypes t;
  return t;
}

// The number before each description is 1 on the rows whose value may be null and 0 on the others.
// Names such as "result" and "valid" occur for both accounts and cards, so a name identifies a
// field only together with its answer kind.
const qev_answer_field kAnswerFields[] = {
    {QEV_ANSWER_ACCOUNT, "result", QEV_VALUE_INT, 0, "The engine's result code"},
    {QEV_ANSWER_ACCOUNT, "result_name", QEV_VALUE_NAME, 0, "The code's name (OK, CANNOT_TEST, ERR_ACCOUNT, ...)"},
    {QEV_ANSWER_ACCOUNT, "valid", QEV_VALUE_BOOL, 0, "Result 0 or 1: the account may be paid"},
    {QEV_ANSWER_ACCOUNT, "checked", QEV_VALUE_BOOL, 0, "Result 0: a check proved the account number right"},
    {QEV_ANSWER_ACCOUNT, "message", QEV_VALUE_TEXT, 0, "The result's message"},
    {QEV_ANSWER_ACCOUNT, "reason", QEV_VALUE_NAME, 1, "Why it failed (sort_code_malformed, ...); null when valid"},
    {QEV_ANSWER_ACCOUNT, "reason_input", QEV_VALUE_NAME, 1, "The input the reason is about; null when valid"},
    {QEV_ANSWER_ACCOUNT, "reason_message", QEV_VALUE_TEXT, 0, "The reason as a sentence for a form; \"\" when valid"},
    {QEV_ANSWER_ACCOUNT, "normalised_sort_code", QEV_VALUE_TEXT, 0,
     "The sort code as six digits once its form was accepted, else as given"},
    {QEV_ANSWER_ACCOUNT, "normalised_account_no", QEV_VALUE_TEXT, 0,
     "The account number as eight digits once its form was accepted, else as given"},
    {QEV_ANSWER_ACCOUNT, "account_iban", QEV_VALUE_TEXT, 0,
     "The account's IBAN, or the IBAN given, in groups of four; \"\" for none"},
    {QEV_ANSWER_ACCOUNT, "country_name", QEV_VALUE_TEXT, 0, "United Kingdom, Ireland, or the IBAN's country"},
    {QEV_ANSWER_ACCOUNT, "account_type", QEV_VALUE_INT, 0, "The account type some account forms carry, else 0"},
    {QEV_ANSWER_ACCOUNT, "roll_number_status", QEV_VALUE_NAME, 0, "none, not_used, required or given"},
    {QEV_ANSWER_ACCOUNT, "branch_region", QEV_VALUE_NAME, 1,
     "The branch records found: uk, irish or uk_and_irish; null before any"},
    {QEV_ANSWER_CARD, "result", QEV_VALUE_INT, 0, "The card type (above 0) or the engine's result code"},
    {QEV_ANSWER_CARD, "result_name", QEV_VALUE_NAME, 0, "OK, or the code's name (ERR_CARD_NUMBER, ...)"},
    {QEV_ANSWER_CARD, "valid", QEV_VALUE_BOOL, 0, "Result above 0"},
    {QEV_ANSWER_CARD, "message", QEV_VALUE_TEXT, 0, "The result's message"},
    {QEV_ANSWER_CARD, "reason", QEV_VALUE_NAME, 1, "Why it failed (card_expired, ...); null when valid"},
    {QEV_ANSWER_CARD, "reason_input", QEV_VALUE_NAME, 1, "The input the reason is about; null when valid"},
    {QEV_ANSWER_CARD, "reason_message", QEV_VALUE_TEXT, 0, "The reason as a sentence for a form; \"\" when valid"},
    {QEV_ANSWER_CARD, "card_type", QEV_VALUE_INT, 1, "The card type code when valid, else null"},
    {QEV_ANSWER_CARD, "card_type_name", QEV_VALUE_NAME, 1, "The card type's name (VISA, ...) when valid, else null"},
    {QEV_ANSWER_CARD, "card_name", QEV_VALUE_TEXT, 0, "The card type as people write it (Visa, ...); \"\" when invalid"},
};
// Follows the table, so a new row needs no other change here.
constexpr size_t kAnswerFieldCount = sizeof kAnswerFields / sizeof kAnswerFields[0];

// Returned for unknown codes, so callers get a printable text and not a null pointer.
const char kEmpty[] = "";

}  // namespace

}  // namespace qev

extern "C" {

// Accepts -1 to 2; 3, for instance, gives the empty text.
QEV_API const char *qev_roll_number_status(long need_roll_number) {
  switch (need_roll_number) {
    case 0: return "none";
    case -1: return "not_used";
    case 1: return "required";
    case 2: return "given";
    default: return qev::kEmpty;
  }
}

// The value is compared whole, not bit by bit: both regions together have their own case, and a
// value with an extra bit set gives the empty text.
QEV_API const char *qev_branch_region(long flags) {
  switch (flags) {
    case QEV_ACC_UK: return "uk";
    case QEV_ACC_IRISH: return "irish";
    case QEV_ACC_UK_AND_IRISH: return "uk_and_irish";
    default: return qev::kEmpty;
  }
}

QEV_API size_t qev_card_type_count(void) { return qev::kCardTypes; }

// Valid indexes are 0 to 11. A negative number converted to size_t becomes huge and is refused by
// the same test.
QEV_API const qev_card_type_info *qev_card_type_at(size_t i) {
  return i < qev::kCardTypes ? &qev::cardTypes().rows[i] : nullptr;
}

// Searches by code because a card type's code is not its row index.
QEV_API const char *qev_card_type_name(long card_type) {
  for (const qev_card_type_info &t : qev::cardTypes().rows)
    if (t.code == card_type) return t.name;
  return qev::kEmpty;
}

QEV_API size_t qev_answer_field_count(void) { return qev::kAnswerFieldCount; }

// Account rows come first and card rows after them, so a caller wanting one kind must filter on
// the record's answer kind.
QEV_API const qev_answer_field *qev_answer_field_at(size_t i) {
  return i < qev::kAnswerFieldCount ? &qev::kAnswerFields[i] : nullptr;
}

}  // extern "C"
