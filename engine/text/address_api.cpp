// Exported street and county helpers: locked wrappers over the engine's own.
#include "../lock.h"
#include "address.h"
#include "qevbank.h"

extern "C" {

QEV_API char *CleanupStreet(char *s, int sz) {
  qev::EngineLock lock;
  return qev::cleanupStreet(s, sz);
}
// The `qev::` must stay: the exported name is the same, so an unqualified call would recurse.
QEV_API void localCapitalise(char *str, long len) {
  qev::EngineLock lock;
  qev::localCapitalise(str, len);
}
QEV_API char *GetCountyFull(char *full, const char *abbrev) {
  qev::EngineLock lock;
  return qev::getCountyFull(full, abbrev);
}
QEV_API char *GetCountyAbbrev(char *abbrev, const char *full) {
  qev::EngineLock lock;
  return qev::getCountyAbbrev(abbrev, full);
}
// A town outside the table leaves both outputs untouched; GLASGOW gives LANARKSHIRE and an empty
// `countyAbbr`. The match is case-sensitive.
QEV_API char *GetNonPafCounty(char *county, char *countyAbbr, const char *town) {
  qev::EngineLock lock;
  return qev::getNonPafCounty(county, countyAbbr, town);
}

}  // extern "C"
