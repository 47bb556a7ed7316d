// Shared pieces of the account validation tests: one call of the account
// validation with the 255-character buffers a caller uses.
#ifndef QEV_TESTS_VALIDATION_ACCOUNT_FIXTURES_H
#define QEV_TESTS_VALIDATION_ACCOUNT_FIXTURES_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qevbank.h"

namespace accttest {

// The texts and numbers of one validation, in the buffers of a caller.
struct Call {
  long flags = 0;
  char sortCode[256] = {};
  char accountNo[256] = {};
  long typeOfAccountCode = -99;
  char rollNumber[256] = {};
  long needRollNumber = -99;
  char iban[256] = {};
  char countryName[256] = {};

  Call(const std::string &sc, const std::string &acc, const std::string &roll = "", const std::string &ib = "",
       long f = 0)
      : flags(f) {
    std::strncpy(sortCode, sc.c_str(), 255);
    std::strncpy(accountNo, acc.c_str(), 255);
    std::strncpy(rollNumber, roll.c_str(), 255);
    std::strncpy(iban, ib.c_str(), 255);
  }
  long acc3() {
    return ValidateAcc3(&flags, sortCode, accountNo, &typeOfAccountCode, rollNumber, &needRollNumber, iban,
                        countryName);
  }
  long acc2() { return ValidateAcc2(&flags, sortCode, accountNo, &typeOfAccountCode, rollNumber, &needRollNumber); }
};

}  // namespace accttest

#endif
