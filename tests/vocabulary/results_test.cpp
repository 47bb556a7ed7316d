// The names and messages of the result codes: one name per constant of the
// header, the engine's own texts, and the meaning each call gives a code.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>

#include "lock.h"
#include "qevbank_vocabulary.h"

namespace {

// Every result constant of qevbank.h by its name: the table names each.
#define QEV_NAMED(c) {#c, QEV_##c}
// QEV_NAMED(OK) becomes {"OK", QEV_OK}, so the name lacks the prefix and the value comes from the
// header. The key is the name because codes repeat: CANNOT_TEST and UPDATE_INSTALLED are both 1. A
// new constant has to be added here by hand; from then on the test below fails until the library's
// table lists it too.
const std::map<std::string, long> kConstants = {
    QEV_NAMED(OK),
    QEV_NAMED(CANNOT_TEST),
    QEV_NAMED(SEARCH_MORE),
    QEV_NAMED(ERR_NO_MATCH),
    QEV_NAMED(ERR_OPENING_FILES),
    QEV_NAMED(ERR_NO_MORE),
    QEV_NAMED(ERR_LOOKUP_STAR),
    QEV_NAMED(ERR_LOOKUP_TYPE),
    QEV_NAMED(ERR_SORT_CODE),
    QEV_NAMED(ERR_ACCOUNT),
    QEV_NAMED(ERR_EXPIRY),
    QEV_NAMED(ERR_EXPIRED),
    QEV_NAMED(ERR_CARD_NUMBER),
    QEV_NAMED(ERR_CARD_ATM_ONLY),
    QEV_NAMED(ERR_CARD_TYPE),
    QEV_NAMED(ERR_ROLL_NUMBER),
    QEV_NAMED(ERR_IBAN),
    QEV_NAMED(ERR_IBAN_COUNTRY),
    QEV_NAMED(ERR_IBAN_MISMATCH),
    QEV_NAMED(UPDATE_INSTALLED),
    QEV_NAMED(UPDATE_NO_PACKAGE),
    QEV_NAMED(UPDATE_DAMAGED),
    QEV_NAMED(UPDATE_UNSIGNED),
    QEV_NAMED(UPDATE_UNTRUSTED_KEY),
    QEV_NAMED(UPDATE_BAD_SIGNATURE),
    QEV_NAMED(UPDATE_OLDER_RELEASE),
    QEV_NAMED(UPDATE_BAD_KEY),
};
#undef QEV_NAMED

TEST(Results, EveryConstantNamedAsTheHeaderNamesIt) {
  std::set<std::string> listed;
  for (size_t i = 0; i < qev_result_count(); ++i) {
    const qev_result_info *r = qev_result_at(i);
    ASSERT_NE(r, nullptr);
    const auto it = kConstants.find(r->name);
    // Has to stop the test, since the next line reads through the iterator.
    ASSERT_NE(it, kConstants.end()) << r->name;
    EXPECT_EQ(r->code, it->second) << r->name;
    // A result is looked up by call and code together, so a row needs at least one call's bit.
    EXPECT_NE(r->calls, 0) << r->name;
    EXPECT_STRNE(r->message, "") << r->name;
    // The engine's message wherever it has one.
    if (*ResultText(r->code) && std::string(ResultText(r->code)) != "Unexpected Error") {
      // Codes for which the engine has no text, or just its general "Unexpected Error", are left
      // to the table's own wording. Code 1 has to be one of these: its two rows carry different
      // messages, and one engine text could not equal both.
      EXPECT_STREQ(r->message, ResultText(r->code)) << r->name;
    }
    listed.insert(r->name);
  }
  EXPECT_EQ(qev_result_at(qev_result_count()), nullptr);
  // The other direction: the loop above proves that each listed row is a constant, this one that
  // each constant is listed.
  for (const auto &[name, code] : kConstants) EXPECT_TRUE(listed.count(name)) << "not listed: " << name;
}

// The same number reads differently by call: 1 is CANNOT_TEST for an account and UPDATE_INSTALLED
// for an update, and -14 is a bad account number but unexpected for a card. Card results such as 2
// and 13 are card types and all come back as OK. For a search 5 is SEARCH_MORE, which is neither
// an error nor a success, so success is 0.
TEST(Results, ACodeMeansWhatItsCallMakesIt) {
  struct Case {
    int call;
    long code;
    const char *name, *message;
    int success;
  } cases[] = {
      {QEV_CALL_ACCOUNT, 0, "OK", "Valid", 1},
      {QEV_CALL_ACCOUNT, 1, "CANNOT_TEST", "Valid; this sort code's accounts have no check", 1},
      {QEV_CALL_ACCOUNT, -13, "ERR_SORT_CODE", "Invalid Sortcode", 0},
      {QEV_CALL_ACCOUNT, -2, "ERR_NO_MATCH", "No Matching Records Found", 0},
      {QEV_CALL_ACCOUNT, -14, "ERR_ACCOUNT", "Invalid Account Number", 0},
      {QEV_CALL_ACCOUNT, -24, "ERR_IBAN_MISMATCH", "IBAN/Account Number Mismatch", 0},
      {QEV_CALL_ACCOUNT, 5, "UNEXPECTED", "Unexpected Error", 0},
      {QEV_CALL_ACCOUNT, -18, "UNEXPECTED", "Unexpected Error", 0},
      {QEV_CALL_CARD, 2, "OK", "Valid", 1},
      {QEV_CALL_CARD, 13, "OK", "Valid", 1},
      {QEV_CALL_CARD, -16, "ERR_EXPIRED", "Card Expired", 0},
      {QEV_CALL_CARD, -4, "ERR_OPENING_FILES", "Error Opening Files", 0},
      {QEV_CALL_CARD, -14, "UNEXPECTED", "Unexpected Error", 0},
      {QEV_CALL_SEARCH, 0, "OK", "OK", 1},
      {QEV_CALL_SEARCH, 5, "SEARCH_MORE", "No match yet: ask for the next result", 0},
      {QEV_CALL_SEARCH, -6, "ERR_NO_MORE", "No more results", 0},
      {QEV_CALL_SEARCH, -10, "ERR_LOOKUP_STAR", "No Search Data Specified", 0},
      {QEV_CALL_UPDATE, 1, "UPDATE_INSTALLED", "Update installed", 1},
      {QEV_CALL_UPDATE, -1, "UPDATE_NO_PACKAGE", "No update package", 0},
      {QEV_CALL_UPDATE, -27, "UPDATE_BAD_SIGNATURE", "Update Package Signature Invalid", 0},
      {QEV_CALL_UPDATE, -13, "UNEXPECTED", "Unexpected Error", 0},
      // Not one call: nothing means the same for all.
      {QEV_CALL_ACCOUNT | QEV_CALL_CARD, 0, "UNEXPECTED", "Unexpected Error", 0},
      {0, 0, "UNEXPECTED", "Unexpected Error", 0},
  };
  for (const Case &c : cases) {
    const qev_result_info *r = qev_result_of(c.call, c.code);
    // An unknown pair of call and code gets the UNEXPECTED row, not null, so callers can read the
    // result without a test.
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, c.name) << c.call << " " << c.code;
    EXPECT_STREQ(r->message, c.message) << c.call << " " << c.code;
    EXPECT_EQ(r->success, c.success) << c.call << " " << c.code;
    // The two short forms must agree with the row found above.
    EXPECT_STREQ(qev_result_name(c.call, c.code), c.name);
    EXPECT_STREQ(qev_result_message(c.call, c.code), c.message);
  }
}

// Within one call a code has one meaning.
TEST(Results, OneMeaningPerCodeAndCall) {
  for (const int call : {QEV_CALL_ACCOUNT, QEV_CALL_CARD, QEV_CALL_SEARCH, QEV_CALL_UPDATE}) {
    // Begun afresh for each call: a code may recur under another call, but not twice under one.
    std::set<long> codes;
    for (size_t i = 0; i < qev_result_count(); ++i)
      if (qev_result_at(i)->calls & call) {
        EXPECT_TRUE(codes.insert(qev_result_at(i)->code).second) << call;
      }
  }
}

TEST(Vocabulary, StatusRegionAndCardTypeNames) {
  // The last two rows lie outside the known range on either side and must give an empty name, not
  // a null.
  const std::map<long, std::string> status = {{0, "none"}, {-1, "not_used"}, {1, "required"}, {2, "given"},
                                              {3, ""},     {-2, ""}};
  // The expected name is a std::string, so this compares the text and not two pointers.
  for (const auto &[need, name] : status) EXPECT_EQ(qev_roll_number_status(need), name) << need;
  // The value is a set of flags: 1 and 2 name a region each and 3 is both. 64 holds neither, so
  // the name is empty.
  const std::map<long, std::string> region = {{0, ""}, {1, "uk"}, {2, "irish"}, {3, "uk_and_irish"}, {64, ""}};
  for (const auto &[flags, name] : region) EXPECT_EQ(qev_branch_region(flags), name) << flags;

  // A fixed count, so a card type added to the table has to be added here as well.
  EXPECT_EQ(qev_card_type_count(), 12u);
  std::set<std::string> names;
  for (size_t i = 0; i < qev_card_type_count(); ++i) {
    const qev_card_type_info *t = qev_card_type_at(i);
    EXPECT_STREQ(t->text, CardText(t->code));
    EXPECT_STREQ(qev_card_type_name(t->code), t->name);
    EXPECT_TRUE(names.insert(t->name).second);
  }
  EXPECT_EQ(qev_card_type_at(qev_card_type_count()), nullptr);
  EXPECT_STREQ(qev_card_type_name(QEV_CARD_VISA_DEBIT), "VISA_DEBIT");
  // A type constant may exist without a name; it gets the same empty string as 0, which is no card
  // type.
  EXPECT_STREQ(qev_card_type_name(QEV_CARD_TYPE_4), "");
  EXPECT_STREQ(qev_card_type_name(0), "");
}

TEST(Vocabulary, AnswerFieldsAreUniqueAndApartFromTheInputs) {
  // Keyed by answer and name, as the account and card answers may use the same field name.
  std::set<std::pair<int, std::string>> seen;
  for (size_t i = 0; i < qev_answer_field_count(); ++i) {
    const qev_answer_field *f = qev_answer_field_at(i);
    EXPECT_TRUE(seen.insert({f->answer, f->name}).second) << f->name;
    // No answer field may carry the name of an input, in either answer.
    for (const char *input : {"sort_code", "account_no", "roll_number", "iban", "card_number", "expiry"})
      EXPECT_STRNE(f->name, input);
  }
  EXPECT_EQ(qev_answer_field_at(qev_answer_field_count()), nullptr);
  EXPECT_TRUE(seen.count({QEV_ANSWER_ACCOUNT, "reason"}));
  EXPECT_TRUE(seen.count({QEV_ANSWER_CARD, "card_name"}));
}

// The texts of codes take no lock: a thread that holds the engine lock does
// not keep another from them.
TEST(Vocabulary, TextsTakeNoLock) {
  // Held by this thread until the test ends, thus through the whole life of the other one. If one
  // of the calls below waited for the lock, join would never return: the test would hang, not
  // fail.
  qev::EngineLock held;
  std::string seen;
  std::thread other([&] {
    // The reason is looked up with a four-digit account number, hence account_no_length at the end
    // of the expected text.
    seen = std::string(ResultText(-13)) + "|" + CardText(2) + "|" + qev_result_message(QEV_CALL_ACCOUNT, 0) + "|" +
           qev_account_reason(-14, "089999", "1234", nullptr, nullptr, 0)->name;
  });
  // The join also orders the other thread's write to seen before the read below.
  other.join();
  EXPECT_EQ(seen, "Invalid Sortcode|Visa|Valid|account_no_length");
}

}  // namespace
