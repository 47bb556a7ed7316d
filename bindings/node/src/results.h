// The answers of the validations as JavaScript objects, shaped by the
// functions index.js hands over from the vocabulary (docs/results.md).
#ifndef QEV_NODE_RESULTS_H
#define QEV_NODE_RESULTS_H

#include <napi.h>

#include "qevbank_session.h"

namespace qevnode {

// The buffers of one account validation, as qev_validate_account reads and
// writes them.  Each input buffer has room for a text of QEV_TEXT_MAX bytes
// as readText reads it.
struct AccountCall {
  long flags = 0;
  char sortCode[QEV_TEXT_MAX + 8];
  char accountNo[QEV_TEXT_MAX + 8];
  char rollNumber[QEV_TEXT_MAX + 8];
  long accountType = 0;
  long needRollNumber = 0;
  char iban[QEV_TEXT_MAX + 8];
  char country[QEV_TEXT_SIZE];
  long result = 0;
  int reason = 0;        // QEV_REASON_*
  bool ibanOnly = false;  // an IBAN checked alone
};

// Clears the call's outputs and inputs.
void clearAccountCall(AccountCall *c);

// Validates the call on the session and works out its reason; an IBAN
// checked alone without one is refused as an IBAN (-22, "missing").  Touches
// no JavaScript value.
void runAccount(qev_session *s, AccountCall *c);

// The answer of an account validation.  `sortCodeIn` and `accountNoIn`,
// when not null, are the strings the call was given (with their bytes):
// an ASCII answer that equals one hands it back rather than a new string.
struct GivenText {
  napi_value value = nullptr;
  const char *bytes = nullptr;
  size_t length = 0;
};
napi_value accountObject(napi_env env, const AccountCall &call, const GivenText &sortCodeIn = {},
                         const GivenText &accountNoIn = {});

// validateAccount's answer: its IBAN as a string when its sort code and
// account number are the strings given and its country one of the numbered
// ones; its numbers are then in the environment's account slots
// (addon_data.h) for index.js to shape beside the strings it passed.
// Otherwise accountObject's answer.
napi_value accountAnswer(napi_env env, const AccountCall &call, const GivenText &sortCodeIn,
                         const GivenText &accountNoIn);

// A card validation's answer: a card type when positive, with the reason
// of a refusal.
napi_value cardObject(napi_env env, long result, int reason);

}  // namespace qevnode

#endif
