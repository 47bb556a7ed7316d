// Exported account validation: locked wrappers over the engine's own.
#include "../lock.h"
#include "account.h"
#include "qevbank.h"

extern "C" {

// Each exported call holds one EngineLock until the engine function it forwards to has returned,
// and passes that result on unchanged.
QEV_API long ValidateAcc2(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                          const char *rollNumber, long *needRollNumber) {
  qev::EngineLock lock;
  return qev::validateAcc2(flags, sortCode, accountNo, typeOfAccountCode, rollNumber, needRollNumber);
}

// No roll number can be passed, so a society's demand for one counts as valid.
QEV_API long ValidateAcc(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode) {
  qev::EngineLock lock;
  return qev::validateAcc(flags, sortCode, accountNo, typeOfAccountCode);
}

// Without flags the search is for UK branches; a sort code having only Irish ones gives no match.
QEV_API long ValidateAccount(char *sortCode, char *accountNo, long *typeOfAccountCode) {
  qev::EngineLock lock;
  return qev::validateAccount(sortCode, accountNo, typeOfAccountCode);
}

// The type is dropped, yet both texts are still rewritten: accountNo needs room for eight digits
// and a NUL.
QEV_API long ValidAccount(char *sortCode, char *accountNo) {
  qev::EngineLock lock;
  return qev::validAccount(sortCode, accountNo);
}

QEV_API long ValidateAcc3(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode, char *rollNumber,
                          long *needRollNumber, char *iban, char *countryName) {
  qev::EngineLock lock;
  return qev::validateAcc3(flags, sortCode, accountNo, typeOfAccountCode, rollNumber, needRollNumber, iban,
                           countryName);
}

}  // extern "C"
