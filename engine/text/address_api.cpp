// Exported street and county helpers: pure functions of their arguments, which take no lock
// and may run on any thread at once.
#include "address.h"
#include "qevbank.h"

extern "C" {

QEV_API char *CleanupStreet(char *s, int sz) {
  return qev::cleanupStreet(s, sz);
}
QEV_API void localCapitalise(char *str, long len) {
  qev::localCapitalise(str, len);
}
QEV_API char *GetCountyFull(char *full, const char *abbrev) {
  return qev::getCountyFull(full, abbrev);
}
QEV_API char *GetCountyAbbrev(char *abbrev, const char *full) {
  return qev::getCountyAbbrev(abbrev, full);
}
QEV_API char *GetNonPafCounty(char *county, char *countyAbbr, const char *town) {
  return qev::getNonPafCounty(county, countyAbbr, town);
}

}  // extern "C"
