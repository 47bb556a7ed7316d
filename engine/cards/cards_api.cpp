// Exported card validation: locked wrappers over the engine's own.
#include "../lock.h"
#include "cards.h"
#include "qevbank.h"

extern "C" {

QEV_API long ValidateCard(long revisionID, const char *cNumber, const char *eDate) {
  qev::EngineLock lock;
  return qev::validateCard(revisionID, cNumber, eDate);
}

QEV_API long ValidCard(const char *cNumber, const char *eDate, long issueNo) {
  qev::EngineLock lock;
  return qev::validCard(cNumber, eDate, issueNo);
}

QEV_API long luhnCheck(const char *cardNumber) {
  qev::EngineLock lock;
  return qev::luhnCheck(cardNumber);
}

}  // extern "C"
