// Exported search: locked wrappers over the engine's own functions.
#include "../lock.h"
#include "qevbank.h"
#include "search.h"

extern "C" {

// Each wrapper holds its lock as a local, so the lock spans the whole engine call, including the
// result it returns. It is released between calls, so a first call and the next calls that
// continue it are not one locked unit.
QEV_API int LikeComp(const char *str1a, const char *str2a) {
  qev::EngineLock lock;
  return qev::likeComp(str1a, str2a);
}

QEV_API long BankGetFirst(SearchRec *details, long *flags) {
  qev::EngineLock lock;
  return qev::bankGetFirst(details, flags);
}

QEV_API long GetFirst(SearchRec *details) {
  qev::EngineLock lock;
  return qev::getFirst(details);
}

QEV_API long BankGetNext(void) {
  qev::EngineLock lock;
  return qev::bankGetNext();
}

QEV_API long GetNext(void) {
  qev::EngineLock lock;
  return qev::getNext();
}

QEV_API long GetFirstRedirect(char *sortCode) {
  qev::EngineLock lock;
  return qev::getFirstRedirect(sortCode);
}

QEV_API long GetNextRedirect(char *sortCode) {
  qev::EngineLock lock;
  return qev::getNextRedirect(sortCode);
}

}  // extern "C"
