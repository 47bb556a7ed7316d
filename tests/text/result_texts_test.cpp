// The messages of the result codes: the table as published, the update
// refusals each with a message of its own, and every other code unexpected.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "qevbank.h"

namespace {

TEST(ResultTexts, EveryCodeAndTheFallback) {
  const std::map<long, std::string> texts = {
      {0, ""},
      {1, ""},
      {-6, ""},
      {-2, "No Matching Records Found"},
      {-3, "Unexpected Error"},
      {-4, "Error Opening Files"},
      {-10, "No Search Data Specified"},
      {-11, "Invalid Lookup Type"},
      {-13, "Invalid Sortcode"},
      {-14, "Invalid Account Number"},
      {-15, "Invalid Expiry Date"},
      {-16, "Card Expired"},
      {-18, "Invalid Card Number"},
      {-19, "Visa Card Valid for ATM Use Only"},
      {-20, "Unrecognised Card Type"},
      {-21, "Invalid Roll Number"},
      {-22, "Invalid IBAN Supplied"},
      {-23, "Unrecognised Country in IBAN"},
      {-24, "IBAN/Account Number Mismatch"},
      {QEV_UPDATE_UNSIGNED, "Update Package Not Signed"},
      {QEV_UPDATE_UNTRUSTED_KEY, "Update Package Signed by an Unknown Key"},
      {QEV_UPDATE_BAD_SIGNATURE, "Update Package Signature Invalid"},
      {QEV_UPDATE_OLDER_RELEASE, "Update Package Older than Installed Release"},
      {QEV_UPDATE_BAD_KEY, "Invalid Update Public Key"},
      {QEV_UPDATE_PENDING, "Update Interrupted; Completed at the Next Open"},
      {QEV_ERR_DATA_CHANGED, "Data Set Replaced; Try Again"},
  };
  for (long code = -40; code <= 10; ++code) {
    const auto it = texts.find(code);
    EXPECT_EQ(ResultText(code), it == texts.end() ? std::string("Unexpected Error") : it->second) << code;
  }
  for (long code : {-1000L, 1000L, -2147483647L - 1, 2147483647L})
    EXPECT_STREQ(ResultText(code), "Unexpected Error") << code;
  EXPECT_EQ(QEV_UPDATE_DAMAGED, -3);
}

// A host that shows the message alone must be able to tell the refusals
// apart (a damaged package keeps the generic text of its code).
TEST(ResultTexts, UpdateRefusalsAreDistinct) {
  std::set<std::string> seen;
  for (long code : {QEV_UPDATE_UNSIGNED, QEV_UPDATE_UNTRUSTED_KEY, QEV_UPDATE_BAD_SIGNATURE,
                    QEV_UPDATE_OLDER_RELEASE, QEV_UPDATE_BAD_KEY}) {
    const std::string text = ResultText(code);
    EXPECT_NE(text, "Unexpected Error") << code;
    EXPECT_TRUE(seen.insert(text).second) << code << " repeats " << text;
  }
}

}  // namespace
