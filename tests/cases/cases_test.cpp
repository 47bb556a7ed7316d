// The shared cases (tests/cases) through the C API on the sample data set:
// what a host builds from the engine's answer and the vocabulary is what
// the tables say.  Every binding's tests read the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "case_tables.h"
#include "qevbank_session.h"
#include "qevbank_vocabulary.h"

namespace {

using qevcases::input;
using qevcases::Row;

// Replays the shared tables against the C API, with a new session on the sample data for each
// test. Input cells are expanded and trimmed as a host would do, then passed to the engine, and
// its answer is turned back into the text the tables hold. Accounts, IBANs and cards are compared
// as whole rows of named columns; searches, branches and redirects step through the session's
// results and compare what they collect. The last two tests use reference data in place of the
// shared tables and go through the same account helper.
std::string table(const char *name) { return std::string(QEV_SOURCE_DIR) + "/tests/cases/" + name; }

std::string trimmedInput(const std::string &cell) {
  const std::string text = input(cell);
  const char *p = text.c_str();
  // The call may move p as well as return a length, so both are needed to copy the result, and the
  // copy must be made while text still exists.
  const size_t n = qev_trim_input(&p, text.size());
  return std::string(p, n);
}

std::string spacesTrimmed(const char *s) {
  const std::string t(s);
  const size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  // A blank string is handled first because substr would throw with a start of npos. Otherwise
  // both ends are inclusive: "  ab " has b = 2 and e = 3, a length of 2.
  return b == std::string::npos ? "" : t.substr(b, e - b + 1);
}

// An empty C string is how the vocabulary calls say "nothing"; the tables write that as <null>.
std::string orNull(const char *s) { return *s ? s : "<null>"; }
std::string boolean(bool b) { return b ? "true" : "false"; }

class Cases : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no case runs on a null session.
    s_ = qev_open(QEV_SAMPLE, nullptr);
    ASSERT_NE(s_, nullptr) << QEV_SAMPLE;
  }
  void TearDown() override { qev_close(s_); }

  // The account answer, field by field, as every host gives it.
  Row account(const Row &in, bool ibanOnly) {
    // These buffers carry answers as well as input: the normalised sort code, account number and
    // IBAN are read back from them after the call. They have to be writable and of full size, and
    // a cell must fit with its terminator.
    char sc[QEV_TEXT_SIZE] = "", acc[QEV_TEXT_SIZE] = "", roll[QEV_TEXT_SIZE] = "", iban[QEV_TEXT_SIZE] = "",
         country[QEV_TEXT_SIZE] = "";
    // The IBAN rows need not have these columns, and at() would throw on a missing one.
    if (!ibanOnly) {
      std::strcpy(sc, trimmedInput(in.at("sort_code")).c_str());
      std::strcpy(acc, trimmedInput(in.at("account_no")).c_str());
      std::strcpy(roll, trimmedInput(in.at("roll_number")).c_str());
    }
    std::strcpy(iban, trimmedInput(in.at("iban")).c_str());
    long flags = 0, type = 0, need = 0;
    // An IBAN check without an IBAN is refused as one.
    const long result = ibanOnly && !iban[0]
                            ? QEV_ERR_IBAN
                            : qev_validate_account(s_, &flags, sc, acc, &type, roll, &need, iban, country);
    // The length the reason call is given: the country's IBAN length if it was found, -1 if no
    // country matches, and 0 for other outcomes, including results that are not IBAN errors.
    long length = 0;
    if (result == QEV_ERR_IBAN) {
      qev_iban_country_info c;
      const long found = qev_iban_country(s_, iban, &c);
      length = found == QEV_OK ? c.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
    }
    // Null tells an IBAN-only check apart from an account check whose sort code and account number
    // were left empty.
    const qev_reason *why = qev_account_reason(result, ibanOnly ? nullptr : sc, ibanOnly ? nullptr : acc, roll, iban,
                                               length);
    const qev_result_info *info = qev_result_of(QEV_CALL_ACCOUNT, result);
    // "valid" follows the vocabulary's success flag while "checked" needs exactly QEV_OK, so a
    // success code other than QEV_OK gives true and false.
    return {{"result", std::to_string(result)},
            {"result_name", info->name},
            {"valid", boolean(info->success)},
            {"checked", boolean(result == QEV_OK)},
            {"reason", orNull(why->name)},
            {"reason_input", orNull(why->input)},
            {"normalised_sort_code", spacesTrimmed(sc)},
            {"normalised_account_no", spacesTrimmed(acc)},
            {"account_iban", spacesTrimmed(iban)},
            {"country_name", spacesTrimmed(country)},
            {"account_type", std::to_string(type)},
            {"roll_number_status", qev_roll_number_status(need)},
            {"branch_region", orNull(qev_branch_region(flags))}};
  }

  qev_session *s_ = nullptr;
};

void expectAnswer(const Row &expected, const Row &got) {
  // Walks the answer, not the table row, so input columns in the table are left alone. A column
  // that the answer has and the table lacks makes at() throw.
  for (const auto &[column, value] : got) EXPECT_EQ(value, expected.at(column)) << expected.at("why") << ": " << column;
}

TEST_F(Cases, Accounts) {
  const auto rows = qevcases::readTable(table("accounts.tsv"));
  // A missing file reads as no rows, and the loop would then pass without testing anything.
  ASSERT_GT(rows.size(), 30u);
  for (const Row &r : rows) expectAnswer(r, account(r, false));
}

TEST_F(Cases, Ibans) {
  const auto rows = qevcases::readTable(table("ibans.tsv"));
  ASSERT_GT(rows.size(), 10u);
  for (const Row &r : rows) expectAnswer(r, account(r, true));
}

TEST_F(Cases, Cards) {
  const auto rows = qevcases::readTable(table("cards.tsv"));
  ASSERT_GT(rows.size(), 8u);
  for (const Row &r : rows) {
    const std::string number = trimmedInput(r.at("card_number")), expiry = trimmedInput(r.at("expiry"));
    const long result = qev_validate_card(s_, r.at("number_tests") == "no" ? QEV_CARD_REVISION_NO_NUMBER_TESTS : 2,
                                          number.c_str(), expiry.c_str());
    const qev_reason *why = qev_card_reason(result, number.c_str(), expiry.c_str());
    const qev_result_info *info = qev_result_of(QEV_CALL_CARD, result);
    // A positive result is itself the card type. For the rest, the type and its name are <null>
    // but card_name is an empty string.
    expectAnswer(r, {{"result", std::to_string(result)},
                     {"result_name", info->name},
                     {"valid", boolean(info->success)},
                     {"reason", orNull(why->name)},
                     {"reason_input", orNull(why->input)},
                     {"card_type", result > 0 ? std::to_string(result) : "<null>"},
                     {"card_type_name", result > 0 ? orNull(qev_card_type_name(result)) : "<null>"},
                     {"card_name", result > 0 ? CardText(result) : ""}});
  }
}

TEST_F(Cases, Searches) {
  const auto rows = qevcases::readTable(table("searches.tsv"));
  ASSERT_GT(rows.size(), 10u);
  for (const Row &r : rows) {
    SearchRec q;
    std::memset(&q, 0, sizeof q);
    const std::string lookup = trimmedInput(r.at("lookup"));
    // The record's fields have a fixed width: a longer value is cut, and one that fills the field
    // has no terminator. The memset above leaves the remainder zero.
    std::memcpy(q.lookup, lookup.data(), std::min(lookup.size(), sizeof q.lookup));
    const std::string fields = r.at("fields");
    // Splits "town=X;text=Y" at the semicolons. The last part ends at size(), so start becomes
    // size() + 1 and the loop stops. The name ends at the first '=', so a value may contain more
    // of them.
    for (size_t start = 0; start < fields.size();) {
      size_t end = fields.find(';', start);
      if (end == std::string::npos) end = fields.size();
      const std::string part = fields.substr(start, end - start);
      const std::string name = part.substr(0, part.find('=')), value = trimmedInput(part.substr(part.find('=') + 1));
      const struct {
        const char *name;
        char *field;
        size_t width;
      } known[] = {{"town", q.town, sizeof q.town}, {"bank_name", q.bankName, sizeof q.bankName},
                   {"text", q.searchText, sizeof q.searchText}};
      bool found = false;
      for (const auto &k : known)
        if (name == k.name) {
          std::memcpy(k.field, value.data(), std::min(value.size(), k.width));
          found = true;
        }
      // A misspelt field name in the table fails here instead of quietly widening the search.
      EXPECT_TRUE(found) << name;
      start = end + 1;
    }
    long flags = r.at("flags").empty() ? 0 : std::stol(r.at("flags"));
    const long limit = std::stol(r.at("limit"));
    long rc = qev_search_first(s_, &q, &flags);
    std::string codes;
    long count = 0;
    // QEV_SEARCH_MORE means there is no record yet but the search goes on, so it is followed by
    // another call without being counted.
    while ((rc == QEV_OK || rc == QEV_SEARCH_MORE) && count < limit) {
      if (rc == QEV_OK) {
        BankRec b;
        qev_bank_record(s_, &b);
        codes += (codes.empty() ? "" : " ") + std::string(b.SortCode, 6);
        // Leaves before asking for a further record, so rc is still QEV_OK and the error below is
        // empty.
        if (++count == limit) break;
      }
      rc = qev_search_next(s_);
    }
    // Just these two codes count as errors; another ending, such as running out of matches, is
    // written as "".
    const std::string error = rc == QEV_ERR_LOOKUP_STAR || rc == QEV_ERR_OPENING_FILES ? qev_result_name(QEV_CALL_SEARCH, rc) : "";
    EXPECT_EQ(error, r.at("error")) << r.at("why");
    EXPECT_EQ(std::to_string(count), r.at("count")) << r.at("why");
    EXPECT_EQ(codes, r.at("sort_codes")) << r.at("why");
  }
}

TEST_F(Cases, Branches) {
  const auto rows = qevcases::readTable(table("branches.tsv"));
  ASSERT_GT(rows.size(), 100u);
  for (const Row &r : rows) {
    // Stays in force if the key does not yield a sort code, so such a key counts as not found.
    long rc = QEV_ERR_NO_MATCH;
    const std::string key = trimmedInput(r.at("key"));
    if (r.at("by") == "record_key") {
      rc = qev_jump(s_, std::stol(key));
    } else {
      char six[7];
      if (qev_sort_code_digits(key.c_str(), key.size(), six)) {
        SearchRec q;
        std::memset(&q, 0, sizeof q);
        std::memcpy(q.sortCode, six, 6);
        long flags = 0;
        rc = qev_search_first(s_, &q, &flags);
        while (rc == QEV_SEARCH_MORE) rc = qev_search_next(s_);
      }
    }
    if (rc != QEV_OK) {
      // Column and value are compared as one text, so a key that finds nothing passes only in a
      // row that expects a null record_key.
      EXPECT_EQ(r.at("column") + "=" + r.at("value"), "record_key=<null>") << r.at("why");
      continue;
    }
    qev_branch_records b;
    qev_present_branch(s_, &b);
    // The record key is a number in the bank record, so it is compared here and not looked up as a
    // named field.
    if (r.at("column") == "record_key") {
      EXPECT_EQ(std::to_string(b.bank.RecNo), r.at("value")) << r.at("why");
      continue;
    }
    const qev_field *f = qev_field_named(r.at("column").c_str());
    ASSERT_NE(f, nullptr) << r.at("column");
    const char *text = nullptr;
    const size_t n = qev_field_value(&b, f, &text);
    // The value comes as pointer and length, so the string is built from both without relying on a
    // terminator.
    EXPECT_EQ(std::string(text, n), r.at("value")) << r.at("why") << ": " << r.at("column");
  }
}

TEST_F(Cases, Redirects) {
  for (const Row &r : qevcases::readTable(table("redirects.tsv"))) {
    char to[QEV_SORT_CODE_SIZE] = {};
    const std::string sc = trimmedInput(r.at("sort_code"));
    long rc = qev_first_redirect(s_, sc.c_str(), to);
    std::string targets;
    while (rc == QEV_OK) {
      targets += (targets.empty() ? "" : " ") + std::string(to, 6);
      rc = qev_next_redirect(s_, to);
    }
    // QEV_ERR_NO_MORE is the normal end of the list and becomes ""; another code is compared by
    // name.
    EXPECT_EQ(rc == QEV_ERR_NO_MORE ? "" : qev_result_name(QEV_CALL_SEARCH, rc), r.at("error")) << r.at("why");
    EXPECT_EQ(targets, r.at("targets")) << r.at("why");
  }
}

// The published modulus cases: valid ones give 0, the others -14 with the
// reason of a failed check.
TEST_F(Cases, PublishedModulusCases) {
  const auto rows = qevcases::readTable(std::string(QEV_SOURCE_DIR) + "/data/reference/modulus/published_cases.tsv");
  ASSERT_EQ(rows.size(), 34u);
  for (const Row &r : rows) {
    // Renames the reference file's columns to those account() reads. The roll number and IBAN must
    // be present even though empty, because at() throws on a missing key.
    const Row got = account({{"sort_code", r.at("sortcode")}, {"account_no", r.at("account")},
                             {"roll_number", ""}, {"iban", ""}}, false);
    const bool valid = r.at("expected") == "valid";
    EXPECT_EQ(got.at("result"), valid ? "0" : "-14") << r.at("what it tests");
    EXPECT_EQ(got.at("reason"), valid ? "<null>" : "account_no_check") << r.at("what it tests");
  }
}

TEST_F(Cases, RegistryIbanExamples) {
  const auto rows = qevcases::readTable(std::string(QEV_SOURCE_DIR) + "/data/reference/iban/countries.tsv");
  ASSERT_GT(rows.size(), 80u);
  for (const Row &r : rows) {
    const Row got = account({{"iban", r.at("example_iban")}}, true);
    // GB and IE examples name accounts of other banks than the sample's.
    if (r.at("country_code") == "GB" || r.at("country_code") == "IE") continue;
    EXPECT_EQ(got.at("result"), "0") << r.at("example_iban");
    EXPECT_EQ(got.at("country_name"), r.at("country_name")) << r.at("example_iban");
  }
}

}  // namespace
