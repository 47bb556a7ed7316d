// The answers of the validations and the branch summaries of a search, as
// JavaScript objects (shaped by the functions index.js hands over).
#ifndef QEV_NODE_RESULTS_H
#define QEV_NODE_RESULTS_H

#include <napi.h>

#include "qevbank.h"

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
};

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

// A card validation's result: a card type when positive.
napi_value cardObject(napi_env env, long result);

// The fields a result list shows.
napi_value branchSummary(napi_env env, const BankRec &bank);

}  // namespace qevnode

#endif
