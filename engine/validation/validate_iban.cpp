// Account validation with IBANs: a supplied IBAN is checked against its
// country's format and the account it embeds (supplied_iban.cpp); a valid
// UK or Irish account gets its IBAN built from the branch's bank code.
#include <cstdlib>
#include <cstring>

#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "account.h"
#include "home_iban.h"
#include "iban.h"
#include "sort_code_branches.h"

namespace qev {

namespace {

constexpr size_t kCallerText = 255;  // the callers' buffers hold 255 characters and a NUL

// With testNumbers, the test branches' IBANs take the bank code of this
// text (its first four letters).
constexpr char kTestBankCode[] = "TESTB";

void putText(char *dest, const char *text) {
  if (!dest) return;
  const size_t n = strnlen(text, kCallerText);
  std::memcpy(dest, text, n);
  dest[n] = '\0';
}

}  // namespace

const char *ibanBankCodeOfName(const char *name) {
  static const struct {
    const char *name;
    const char *code;
  } kBanks[] = {
      {"BANK OF IRELAND", "BOFI"}, {"ALLIED IRISH", "AIBK"}, {"AIB BANK", "AIBK"},
      {"BNP PARIBAS", "BNPA"}, {"BANK OF SCOTLAND", "BOSI"}, {"CENTRAL BANK & FINANCIAL SERVICES", "IRCE"},
      {"FIRST TRUST", "FTBK"}, {"FIRST ACTIVE", "FBSI"}, {"NORTHERN BANK", "DABA"},
      {"NATIONAL IRISH BANK", "DABA"}, {"PERMANENT TSB", "IPBS"}, {"ULSTER BANK", "ULSB"},
  };
  if (!name) return nullptr;
  for (const auto &b : kBanks)
    if (std::strstr(name, b.name)) return b.code;
  return nullptr;
}

long validateAcc3(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                  char *rollNumber, long *needRollNumber, char *iban, char *countryName) {
  long localFlags = 0, localType = 0, localNeed = 0;
  if (!flags) flags = &localFlags;
  if (!typeOfAccountCode) typeOfAccountCode = &localType;
  if (!needRollNumber) needRollNumber = &localNeed;

  // A blocked engine is reported by the account check below, which then
  // tries the frame again.
  const bool framed = operationFrame(S, Request::New) == QEV_OK;

  if (iban && iban[0]) {
    bool answered = false;
    const long r = checkSuppliedIban(S, sortCode, accountNo, typeOfAccountCode, rollNumber, needRollNumber, iban,
                                     countryName, &answered);
    if (r != QEV_OK || answered) return r;
  }

  CurrentBranch branch;
  const long result =
      validateAcc2(S, flags, sortCode, accountNo, typeOfAccountCode, rollNumber, needRollNumber, framed, &branch);
  if (result != QEV_OK && result != QEV_CANNOT_TEST) return result;

  const bool irish = *flags == QEV_ACC_IRISH;
  const char *country = irish ? "IE" : "GB";
  putText(countryName, irish ? "Ireland" : "United Kingdom");

  // The bank code: of the branch's BIC, or of its owner bank's name.
  char bankCode[5];
  if (S->options.testNumbers && S->returnPos >= kTestRecordKey) {
    std::memcpy(bankCode, kTestBankCode, 4);
    bankCode[4] = '\0';
  } else if (!currentIbanBank(branch, S, bankCode)) {
    return result;
  }
  if (!iban || !sortCode || !accountNo) return result;

  // sortCode and accountNo now start with their six and eight digits.
  buildHomeIban(country, bankCode, sortCode, accountNo, iban);
  return result;
}

}  // namespace qev
