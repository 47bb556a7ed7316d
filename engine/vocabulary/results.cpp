// The names and messages of the result codes, by the call that gives them.
// The error messages are the engine's own texts (ResultText); the vocabulary
// adds a message where that text is empty (0, 1, -6) and the update results
// ResultText does not name.
#include "qevbank_vocabulary.h"

namespace qev {

namespace {

constexpr int kChecks = QEV_CALL_ACCOUNT | QEV_CALL_CARD;
constexpr int kAnyCall = QEV_CALL_ACCOUNT | QEV_CALL_CARD | QEV_CALL_SEARCH | QEV_CALL_UPDATE;

// An entry's message: its own, or ResultText's for the code (nullptr).
struct Entry {
  long code;
  const char *name;
  const char *message;
  int calls;
  int success;
};

const Entry kEntries[] = {
    {QEV_OK, "OK", "Valid", kChecks, 1},
    {QEV_OK, "OK", "OK", QEV_CALL_SEARCH | QEV_CALL_UPDATE, 1},
    {QEV_CANNOT_TEST, "CANNOT_TEST", "Valid; this sort code's accounts have no check", QEV_CALL_ACCOUNT, 1},
    {QEV_SEARCH_MORE, "SEARCH_MORE", "No match yet: ask for the next result", QEV_CALL_SEARCH, 0},
    {QEV_ERR_NO_MATCH, "ERR_NO_MATCH", nullptr, QEV_CALL_ACCOUNT | QEV_CALL_SEARCH, 0},
    {QEV_ERR_OPENING_FILES, "ERR_OPENING_FILES", nullptr, QEV_CALL_ACCOUNT | QEV_CALL_CARD | QEV_CALL_SEARCH, 0},
    {QEV_ERR_NO_MORE, "ERR_NO_MORE", "No more results", QEV_CALL_SEARCH, 0},
    {QEV_ERR_LOOKUP_STAR, "ERR_LOOKUP_STAR", nullptr, QEV_CALL_SEARCH, 0},
    {QEV_ERR_LOOKUP_TYPE, "ERR_LOOKUP_TYPE", nullptr, QEV_CALL_SEARCH, 0},
    {QEV_ERR_SORT_CODE, "ERR_SORT_CODE", nullptr, QEV_CALL_ACCOUNT, 0},
    {QEV_ERR_ACCOUNT, "ERR_ACCOUNT", nullptr, QEV_CALL_ACCOUNT, 0},
    {QEV_ERR_EXPIRY, "ERR_EXPIRY", nullptr, QEV_CALL_CARD, 0},
    {QEV_ERR_EXPIRED, "ERR_EXPIRED", nullptr, QEV_CALL_CARD, 0},
    {QEV_ERR_CARD_NUMBER, "ERR_CARD_NUMBER", nullptr, QEV_CALL_CARD, 0},
    {QEV_ERR_CARD_ATM_ONLY, "ERR_CARD_ATM_ONLY", nullptr, QEV_CALL_CARD, 0},
    {QEV_ERR_CARD_TYPE, "ERR_CARD_TYPE", nullptr, QEV_CALL_CARD, 0},
    {QEV_ERR_ROLL_NUMBER, "ERR_ROLL_NUMBER", nullptr, QEV_CALL_ACCOUNT, 0},
    {QEV_ERR_IBAN, "ERR_IBAN", nullptr, QEV_CALL_ACCOUNT, 0},
    {QEV_ERR_IBAN_COUNTRY, "ERR_IBAN_COUNTRY", nullptr, QEV_CALL_ACCOUNT, 0},
    {QEV_ERR_IBAN_MISMATCH, "ERR_IBAN_MISMATCH", nullptr, QEV_CALL_ACCOUNT, 0},
    {QEV_UPDATE_INSTALLED, "UPDATE_INSTALLED", "Update installed", QEV_CALL_UPDATE, 1},
    {QEV_UPDATE_NO_PACKAGE, "UPDATE_NO_PACKAGE", "No update package", QEV_CALL_UPDATE, 0},
    {QEV_UPDATE_DAMAGED, "UPDATE_DAMAGED", "Update package damaged or not written", QEV_CALL_UPDATE, 0},
    {QEV_UPDATE_UNSIGNED, "UPDATE_UNSIGNED", nullptr, QEV_CALL_UPDATE, 0},
    {QEV_UPDATE_UNTRUSTED_KEY, "UPDATE_UNTRUSTED_KEY", nullptr, QEV_CALL_UPDATE, 0},
    {QEV_UPDATE_BAD_SIGNATURE, "UPDATE_BAD_SIGNATURE", nullptr, QEV_CALL_UPDATE, 0},
    {QEV_UPDATE_OLDER_RELEASE, "UPDATE_OLDER_RELEASE", nullptr, QEV_CALL_UPDATE, 0},
    {QEV_UPDATE_BAD_KEY, "UPDATE_BAD_KEY", nullptr, QEV_CALL_UPDATE, 0},
};
constexpr size_t kCount = sizeof kEntries / sizeof kEntries[0];
static_assert(kAnyCall == 15, "four calls");

// The records handed out: made once, the messages taken from ResultText
// where the entry has none.  ResultText returns constant strings, so the
// records stay valid for the life of the library.
struct Table {
  qev_result_info rows[kCount];
  Table() {
    for (size_t i = 0; i < kCount; ++i) {
      const Entry &e = kEntries[i];
      rows[i] = qev_result_info{e.code, e.name, e.message ? e.message : ResultText(e.code), e.calls, e.success};
    }
  }
};

const Table &table() {
  static const Table t;  // thread-safe initialisation
  return t;
}

const qev_result_info kUnexpected = {0, "UNEXPECTED", "Unexpected Error", 0, 0};

}  // namespace

}  // namespace qev

extern "C" {

QEV_API size_t qev_result_count(void) { return qev::kCount; }

QEV_API const qev_result_info *qev_result_at(size_t i) {
  return i < qev::kCount ? &qev::table().rows[i] : nullptr;
}

QEV_API const qev_result_info *qev_result_of(int call, long code) {
  if (call == QEV_CALL_CARD && code > 0) code = QEV_OK;
  for (const qev_result_info &r : qev::table().rows)
    if (r.code == code && (r.calls & call) && (call & (call - 1)) == 0) return &r;
  return &qev::kUnexpected;
}

QEV_API const char *qev_result_name(int call, long code) { return qev_result_of(call, code)->name; }

QEV_API const char *qev_result_message(int call, long code) { return qev_result_of(call, code)->message; }

}  // extern "C"
