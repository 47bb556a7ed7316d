// One account validation as the client runs and shows it: on the library's
// process-wide engine state or on a session of the caller's own.
#ifndef QEVCLI_ACCOUNT_CHECK_H
#define QEVCLI_ACCOUNT_CHECK_H

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "commands.h"
#include "qevbank_session.h"

namespace qevcli {

// The request's texts and what the validation writes back over them.
struct Validation {
  long result;
  char sortCode[QEV_TEXT_MAX], accountNo[QEV_TEXT_MAX], rollNumber[QEV_TEXT_MAX], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  long flags, type, needRoll;
};

// A request's texts where the caller keeps them (a batch line's fields),
// and the flags of its --uk and --irish options.
struct AccountTexts {
  std::string_view sortCode, accountNo, rollNumber, iban;
  long flags = 0;
};

// ValidateAcc3 on the process-wide engine state.
Validation validateOne(const AccountRequest &r);
Validation validateOne(const AccountTexts &t);
// The same on a session (null gives QEV_ERR_OPENING_FILES).
Validation validateOne(const AccountRequest &r, qev_session *session);
Validation validateOne(const AccountTexts &t, qev_session *session);

// The engine's message, with words for the two results that have none.
const char *accountMessage(long code);
const char *needRollText(long need);
// An IBAN as pasted, without the white space around it (spaces, tabs, line
// breaks): the engine reads spaces inside as grouping.  White space alone
// stays as it is, for the engine to refuse.
std::string ibanAsGiven(std::string_view iban);
// `s` without its leading and trailing spaces.
std::string trimmed(const char *s);
std::string_view trimmedView(const char *s);
// The request and its validation as one JSON result, `message` the
// result's (accountMessage(v.result)).
nlohmann::json accountJson(const AccountRequest &r, const Validation &v, const char *message);

}  // namespace qevcli

#endif
