// Account validation with IBANs: a supplied IBAN is checked against its
// country's format and the account it embeds (supplied_iban.cpp); a valid
// UK or Irish account gets its IBAN built from the branch's bank code.
#include <cstdlib>
#include <cstring>

#include "../format/codec.h"
#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "account.h"
#include "iban.h"

namespace qev {

namespace {

constexpr size_t kCallerText = 255;  // the callers' buffers hold 255 characters and a NUL

// With testNumbers, the test branches' IBANs take the bank code of this
// text (its first four letters).
constexpr char kTestBankCode[] = "TESTB";
// The check number is this less the remainder of the IBAN with "00" as its
// check digits.
constexpr long kIbanCheckBase = 98;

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

  const long result =
      validateAcc2(S, flags, sortCode, accountNo, typeOfAccountCode, rollNumber, needRollNumber, framed);
  if (result != QEV_OK && result != QEV_CANNOT_TEST) return result;

  const bool irish = *flags == QEV_ACC_IRISH;
  const char *country = irish ? "IE" : "GB";
  putText(countryName, irish ? "Ireland" : "United Kingdom");

  char bic[kUncrushMax];
  uncrush(reinterpret_cast<const unsigned char *>(S->crushed.bankBIC), bic, sizeof S->crushed.bankBIC);
  if (S->options.testNumbers && S->returnPos >= kTestRecordKey) std::strcpy(bic, kTestBankCode);
  char bankCode[5];
  const size_t bicLen = strnlen(bic, 4);
  std::memcpy(bankCode, bic, bicLen);
  bankCode[bicLen] = '\0';
  if (!bankCode[0] || bankCode[0] == ' ') {
    char name[kUncrushMax];
    uncrush(reinterpret_cast<const unsigned char *>(S->crushed.ownerBankFullName), name,
            sizeof S->crushed.ownerBankFullName);
    const char *code = ibanBankCodeOfName(name);
    if (!code) return result;
    std::memcpy(bankCode, code, 5);
  }
  if (!iban || !sortCode || !accountNo) return result;

  // CC00 BBBB SSSS SSAA AAAA AA; sortCode and accountNo now start with
  // their six and eight digits.
  char built[64];
  size_t n = 0;
  auto add = [&](const char *text, size_t len) {
    std::memcpy(built + n, text, len);
    n += len;
  };
  add(country, 2);
  add("00 ", 3);
  add(bankCode, std::strlen(bankCode));
  add(" ", 1);
  add(sortCode, 4);
  add(" ", 1);
  add(sortCode + 4, 2);
  add(accountNo, 2);
  add(" ", 1);
  add(accountNo + 2, 4);
  add(" ", 1);
  add(accountNo + 6, 2);
  built[n] = '\0';
  long sum = builtIbanChecksum(country, bankCode, sortCode, accountNo);
  if (sum < 0) sum = calcIBANChecksum(built);
  const long c = kIbanCheckBase - sum;  // 2..98
  built[2] = static_cast<char>('0' + c / 10);
  built[3] = static_cast<char>('0' + c % 10);
  putText(iban, built);
  return result;
}

}  // namespace qev
