// Reasons: from a result code and the inputs as the validation left them,
// the rule a form should name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qevbank_vocabulary.h"

namespace {

// The first six members are the arguments of qev_account_reason, in order; reason and input are
// what it must answer, and why only labels a failure. In the rows ibanLength is the length the
// country calls for: 22 for GB, 0 where it is not known, -1 in rows whose country does not exist.
// An empty input means that the reason points at no single one.
struct AccountCase {
  long result;
  const char *sortCode, *accountNo, *rollNumber, *iban;
  long ibanLength;
  const char *reason, *input;
  const char *why;
};

// Result codes are coarser than reasons, so the rows fix which rule wins. For -14 a wrong
// character can outrank a wrong length: "6637 4958" has nine characters but is named for its
// space. A letter O counts as a zero, so "1234567O" fails on the check instead. For -22,
// punctuation comes before an unknown country, and that before check digits. A 21-character GB
// IBAN is judged on its check digits when the length is 0, while one of 20 against 22 is named for
// its length. If length and check digits are right, the format is left as the reason.
const AccountCase kAccountCases[] = {
    {0, "089999", "66374958", "", "", 0, "", "", "valid"},
    {1, "089999", "12345678", "", "", 0, "", "", "valid, untested"},
    {-4, "089999", "66374958", "", "", 0, "no_data_set", "", "no data set"},
    {-13, "", "66374958", "", "", 0, "missing", "sort_code", "empty sort code"},
    {-13, " \t\r\n", "66374958", "", "", 0, "missing", "sort_code", "white space only"},
    {-13, nullptr, nullptr, nullptr, "", 0, "missing", "iban", "an IBAN check without an IBAN"},
    {-13, "08999", "66374958", "", "", 0, "sort_code_malformed", "sort_code", "five digits"},
    {-13, "ab-cd-ef", "66374958", "", "", 0, "sort_code_malformed", "sort_code", "letters"},
    {-2, "999998", "66374958", "", "", 0, "sort_code_unknown", "sort_code", "no branch"},
    {-14, "089999", "", "", "", 0, "missing", "account_no", "empty account"},
    {-14, "089999", "123456789", "", "", 0, "account_no_length", "account_no", "nine digits not taken"},
    {-14, "089999", "12345", "", "", 0, "account_no_length", "account_no", "five digits"},
    {-14, "089999", "1234567890123", "", "", 0, "account_no_length", "account_no", "thirteen digits"},
    {-14, "089999", "6637 4958", "", "", 0, "account_no_characters", "account_no", "a space inside"},
    {-14, "089999", "66374a58", "", "", 0, "account_no_characters", "account_no", "a letter"},
    {-14, "089999", "66374959", "", "", 0, "account_no_check", "account_no", "check fails"},
    {-14, "089999", "66374959    ", "", "", 0, "account_no_check", "account_no", "written back over 12"},
    {-14, "089999", "1234567O", "", "", 0, "account_no_check", "account_no", "O read as 0"},
    {-14, "089999", "12-3456789", "", "", 0, "account_no_characters", "account_no", "dash in 10 characters"},
    {-14, "089999", "12-34567890", "", "", 0, "account_no_length", "account_no", "the 11-character form refused"},
    {-14, "089999", "66374959\r\n", "", "", 0, "account_no_check", "account_no", "a line ending does not count"},
    {-21, "070130", "21034567", "", "", 0, "roll_number_required", "roll_number", "none given"},
    {-21, "070130", "21034567", "XX", "", 0, "roll_number_malformed", "roll_number", "wrong form"},
    {-22, "", "", "", "GB82 WEST 1234 5698 7654 33", 22, "iban_check_digits", "iban", "check digits"},
    {-22, "", "", "", "GB82WEST123456987654", 22, "iban_length", "iban", "two short"},
    {-22, "", "", "", "GB82WEST12345698765432", 20, "iban_length", "iban", "the country's length differs"},
    {-22, "", "", "", "GB82WEST1234569876543", 0, "iban_check_digits", "iban", "short, country not known"},
    {-22, "", "", "", "GB82-WEST-1234", 0, "iban_format", "iban", "punctuation"},
    {-22, "", "", "", "1282WEST12345698765432", 22, "iban_format", "iban", "no country letters"},
    {-22, "", "", "", "GBX2WEST12345698765432", 22, "iban_format", "iban", "no check digits"},
    {-22, "", "", "", "GB1", 0, "iban_length", "iban", "too short for any"},
    {-22, "", "", "", "GB00HLFX11016111455365", 22, "iban_check_digits", "iban", "00 is never a check number"},
    {-22, "", "", "", "GB82WEST12345698765432", 22, "iban_format", "iban", "right sum, wrong pattern"},
    {-23, "", "", "", "XX82WEST12345698765432", 0, "iban_country_unknown", "iban", "no such country"},
    {-22, "", "", "", "XX82WEST12345698765433", -1, "iban_country_unknown", "iban", "check digits, no such country"},
    {-22, "", "", "", "XX82-WEST", -1, "iban_format", "iban", "punctuation before the country"},
    {-24, "089999", "66374958", "", "GB82WEST12345698765432", 22, "iban_mismatch", "iban", "another account"},
    {-99, "089999", "66374958", "", "", 0, "unexpected", "", "a code validation never gives"},
};

TEST(Reasons, AccountCases) {
  for (const AccountCase &c : kAccountCases) {
    const qev_reason *r =
        qev_account_reason(c.result, c.sortCode, c.accountNo, c.rollNumber, c.iban, c.ibanLength);
    // A valid result gets a row too, one with an empty name, so callers need no null test.
    ASSERT_NE(r, nullptr) << c.why;
    EXPECT_STREQ(r->name, c.reason) << c.why;
    EXPECT_STREQ(r->input, c.input) << c.why;
    // The id is the row's index, and the pointer returned is the table's own row.
    EXPECT_EQ(r, qev_reason_at(static_cast<size_t>(r->id))) << c.why;
    // Message and name are empty together or not at all, so either tells whether there is
    // something to report.
    EXPECT_EQ(*r->message == '\0', *c.reason == '\0') << c.why;
  }
}

// A positive result is a card type, so 2 is a success and has no reason. A blank or null number is
// "missing" whether the code is -18 or -20; only a number that is there can be invalid or of
// unknown type. The account code -14 has no meaning for a card and ends as "unexpected", while -4
// reads the same as for an account.
TEST(Reasons, CardCases) {
  struct Case {
    long result;
    const char *number, *expiry, *reason, *input;
  } cases[] = {
      {2, "4111111111111111", "12/30", "", ""},
      {-18, "4111111111111112", "", "card_number_invalid", "card_number"},
      {-18, "   ", "", "missing", "card_number"},
      {-20, "", "", "missing", "card_number"},
      {-20, nullptr, nullptr, "missing", "card_number"},
      {-20, "9999999999999995", "", "card_type_unknown", "card_number"},
      {-15, "4111111111111111", "13/30", "card_expiry_invalid", "expiry"},
      {-16, "4111111111111111", "01/01", "card_expired", "expiry"},
      {-4, "4111111111111111", "", "no_data_set", ""},
      {-14, "4111111111111111", "", "unexpected", ""},
  };
  for (const Case &c : cases) {
    const qev_reason *r = qev_card_reason(c.result, c.number, c.expiry);
    EXPECT_STREQ(r->name, c.reason) << c.result << " " << (c.number ? c.number : "null");
    EXPECT_STREQ(r->input, c.input) << c.result;
  }
}

// Every reason is in the table by its id, with a message where it names a
// failure; "missing" is the name of every absent input.
TEST(Reasons, TableByIdWithMessages) {
  std::set<std::string> named, messages;
  for (size_t i = 0; i < qev_reason_count(); ++i) {
    const qev_reason *r = qev_reason_at(i);
    // Lookup by id is plain indexing, so a row added out of step with its id would give the wrong
    // reason.
    EXPECT_EQ(static_cast<size_t>(r->id), i);
    if (i == QEV_REASON_NONE) {
      EXPECT_STREQ(r->name, "");
      continue;
    }
    EXPECT_STRNE(r->message, "") << r->name;
    // Messages are unique over the whole table, even among the rows that share the name "missing".
    EXPECT_TRUE(messages.insert(r->message).second) << r->name;
    // This name recurs, once for each input that can be absent, so it is kept out of the
    // uniqueness check and must say which input it means.
    if (std::string(r->name) == "missing") {
      EXPECT_STRNE(r->input, "");
      continue;
    }
    EXPECT_TRUE(named.insert(r->name).second) << r->name;
  }
  EXPECT_EQ(qev_reason_at(qev_reason_count()), nullptr);
}

// Blank, tab, carriage return and line feed are taken off both ends. A vertical tab is not, and
// white space inside stays for the later checks to judge.
TEST(Input, TrimsTheWhiteSpacePeoplePaste) {
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"089999", "089999"},   {"  089999 ", "089999"}, {"089999\r\n", "089999"}, {"\t08 99 99\t", "08 99 99"},
      {" \t\r\n", ""},        {"", ""},                {"\v089999", "\v089999"},  {"a b", "a b"},
  };
  for (const Case &c : cases) {
    const char *p = c.text;
    // Nothing is written to the text: p is moved to the first character kept and the new length
    // returned. For "  089999 " p goes forward by two and 9 becomes 6.
    const size_t n = qev_trim_input(&p, std::string(c.text).size());
    EXPECT_EQ(std::string(p, n), c.expected) << c.text;
  }
  const char *null = nullptr;
  // Both kinds of null give 0, whatever the length says: a pointer to a null text, and no pointer
  // at all.
  EXPECT_EQ(qev_trim_input(&null, 5), 0u);
  EXPECT_EQ(qev_trim_input(nullptr, 5), 0u);
  // Only the length given counts: a text need not be terminated.
  const char *p = "12 34";
  // Of "12 34" only "12 " is in view, and its blank is trimmed, which leaves 2.
  EXPECT_EQ(qev_trim_input(&p, 3), 2u);
}

// Accepted are six digits in a row, or three pairs parted twice by the same sign, a dash or a
// blank. "08-99 99" mixes the two and is refused, as are a doubled dash and a slash. White space
// around the whole is trimmed first.
TEST(Input, SortCodeForms) {
  struct Case {
    const char *text, *six;
  } cases[] = {
      {"089999", "089999"},   {"08-99-99", "089999"}, {"08 99 99", "089999"}, {" 08-99-99\r\n", "089999"},
      {"08-99 99", nullptr},  {"0899999", nullptr},   {"08999", nullptr},     {"ab-cd-ef", nullptr},
      {"08-99-9x", nullptr},  {"", nullptr},          {"08--99-99", nullptr}, {"08/99/99", nullptr},
  };
  for (const Case &c : cases) {
    // Room for six digits and the NUL. The text "none" shows that a refused input leaves the
    // buffer untouched.
    char six[7] = "none";
    const int ok = qev_sort_code_digits(c.text, std::string(c.text).size(), six);
    EXPECT_EQ(ok, c.six ? 1 : 0) << c.text;
    EXPECT_STREQ(six, c.six ? c.six : "none") << c.text;
  }
  // Without a buffer the call only answers whether the text is a sort code.
  EXPECT_EQ(qev_sort_code_digits("089999", 6, nullptr), 1);
  EXPECT_EQ(qev_sort_code_digits(nullptr, 6, nullptr), 0);
}

}  // namespace
