// validate: a sort code and account number (with roll number and IBAN);
// iban: an IBAN checked on its own.  A stream of pairs is batch.cpp's.
#include <cstdio>
#include <string>

#include "account_check.h"
#include "commands.h"

namespace qevcli {

int validateAccount(const Output &out, const AccountRequest &given) {
  AccountRequest request = given;
  request.iban = ibanAsGiven(given.iban);
  const Validation v = validateOne(request);
  if (v.result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  if (out.json) {
    out.emit(accountJson(request, v, accountMessage(v.result)));
  } else {
    std::printf("%s (%ld)\n", accountMessage(v.result), v.result);
    std::printf("  sort code     %s\n", trimmed(v.sortCode).c_str());
    std::printf("  account       %s\n", trimmed(v.accountNo).c_str());
    if (v.type) std::printf("  account type  %ld\n", v.type);
    std::printf("  roll number   %s\n", needRollText(v.needRoll));
    if (!trimmed(v.iban).empty()) std::printf("  IBAN          %s\n", trimmed(v.iban).c_str());
    if (!trimmed(v.country).empty()) std::printf("  country       %s\n", trimmed(v.country).c_str());
  }
  return v.result == QEV_OK ? kPositive : kNegative;
}

int ibanCheck(const Output &out, const std::string &iban) {
  AccountRequest r;
  r.iban = ibanAsGiven(iban);
  const Validation v = validateOne(r);
  if (v.result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  // A UK or Irish IBAN is validated with the account it holds; a foreign
  // IBAN is checked on its own.
  if (out.json) {
    out.emit({{"iban", trimmed(v.iban)},
              {"result", v.result},
              {"valid", v.result == QEV_OK},
              {"message", accountMessage(v.result)},
              {"country", trimmed(v.country)},
              {"sortCode", trimmed(v.sortCode)},
              {"accountNo", trimmed(v.accountNo)}});
  } else {
    std::printf("%s (%ld)\n", accountMessage(v.result), v.result);
    if (!trimmed(v.iban).empty()) std::printf("  IBAN          %s\n", trimmed(v.iban).c_str());
    if (!trimmed(v.country).empty()) std::printf("  country       %s\n", trimmed(v.country).c_str());
    if (!trimmed(v.sortCode).empty()) std::printf("  sort code     %s\n", trimmed(v.sortCode).c_str());
    if (!trimmed(v.accountNo).empty()) std::printf("  account       %s\n", trimmed(v.accountNo).c_str());
  }
  return v.result == QEV_OK ? kPositive : kNegative;
}

}  // namespace qevcli
