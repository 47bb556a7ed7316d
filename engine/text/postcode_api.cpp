// Exported postcode helpers: pure functions of their arguments, which take no lock
// and may run on any thread at once.
#include "postcode.h"
#include "primitives.h"
#include "qevbank.h"

extern "C" {

QEV_API int CheckPostcode(char *in, char *oc, char *ic) {
  return qev::checkPostcode(in, oc, ic) ? 1 : 0;
}
QEV_API void cleanPostcode(const char *strSrc, char *strDest) {
  qev::cleanPostcode(strSrc, strDest, qev::kTextBuffer);
}
QEV_API char *ExpandOutcode(char *s) {
  return qev::expandOutcode(s);
}
QEV_API void ExpandPostcode(const char *s, expandedPostcode *p) {
  qev::expandPostcode(s, p);
}
QEV_API void ContractPostcode(char *dest, const char *source) {
  qev::contractPostcode(dest, source);
}
QEV_API void GetSectorCode(char *Sector, const char *Outcode, const char *Incode) {
  qev::getSectorCode(Sector, Outcode, Incode);
}
QEV_API int GetUnitInt(const char *incode) {
  return qev::getUnitInt(incode);
}
QEV_API void GetUnitFromInt(char *incode, int uInt) {
  qev::getUnitFromInt(incode, uInt);
}
QEV_API int mailcodeToInt(const char *m) {
  return qev::mailcodeToInt(m);
}
QEV_API void mailcodeFromInt(char *m, int i) {
  qev::mailcodeFromInt(m, i);
}

}  // extern "C"
