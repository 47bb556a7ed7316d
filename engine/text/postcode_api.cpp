// Exported postcode helpers: locked wrappers over the engine's own.
#include "../lock.h"
#include "postcode.h"
#include "primitives.h"
#include "qevbank.h"

extern "C" {

// Turns the bool into the 1 or 0 that C callers expect. The lock is a local object, so it is held
// until the return value has been computed.
QEV_API int CheckPostcode(char *in, char *oc, char *ic) {
  qev::EngineLock lock;
  return qev::checkPostcode(in, oc, ic) ? 1 : 0;
}
// The C call carries no size, so the limit is kTextBuffer: strDest needs room for the source and
// its terminator up to that size.
QEV_API void cleanPostcode(const char *strSrc, char *strDest) {
  qev::EngineLock lock;
  qev::cleanPostcode(strSrc, strDest, qev::kTextBuffer);
}
QEV_API char *ExpandOutcode(char *s) {
  qev::EngineLock lock;
  return qev::expandOutcode(s);
}
QEV_API void ExpandPostcode(const char *s, expandedPostcode *p) {
  qev::EngineLock lock;
  qev::expandPostcode(s, p);
}
QEV_API void ContractPostcode(char *dest, const char *source) {
  qev::EngineLock lock;
  qev::contractPostcode(dest, source);
}
QEV_API void GetSectorCode(char *Sector, const char *Outcode, const char *Incode) {
  qev::EngineLock lock;
  qev::getSectorCode(Sector, Outcode, Incode);
}
QEV_API int GetUnitInt(const char *incode) {
  qev::EngineLock lock;
  return qev::getUnitInt(incode);
}
// Only incode[1] and incode[2] are written: 20 gives the letters "BA", and the sector digit in
// front stays as it was.
QEV_API void GetUnitFromInt(char *incode, int uInt) {
  qev::EngineLock lock;
  qev::getUnitFromInt(incode, uInt);
}
QEV_API int mailcodeToInt(const char *m) {
  qev::EngineLock lock;
  return qev::mailcodeToInt(m);
}
QEV_API void mailcodeFromInt(char *m, int i) {
  qev::EngineLock lock;
  qev::mailcodeFromInt(m, i);
}

}  // extern "C"
