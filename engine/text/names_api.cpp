// Exported name keys and field filters: pure functions of their arguments
// (no lock, any thread) over the engine's
// own.  The C interface has no sizes: keys and filter results get a buffer of
// 256 bytes, grown phrases are cut at 255 characters.
#include "names.h"
#include "primitives.h"
#include "qevbank.h"

extern "C" {

QEV_API void MakeCompare(const char *strSrc, char *strDest) {
  qev::makeCompare(strSrc, strDest, qev::kKeySize);
}
QEV_API void MakeWildCompare(const char *strSrc, char *strDest) {
  qev::makeWildCompare(strSrc, strDest, qev::kKeySize);
}
QEV_API long MakeCompareTruc(const char *strSrc, char *strDest) {
  return qev::makeCompareTruc(strSrc, strDest, qev::kKeySize);
}
QEV_API void replaceWord(char *passPhrase, const char *searchStr1, const char *replaceStr1) {
  qev::replaceWord(passPhrase, qev::kTextBuffer, searchStr1, replaceStr1);
}
QEV_API void qevCardinal(char *str) {
  qev::qevCardinal(str, qev::kTextBuffer);
}
QEV_API void onlyDigit(char *strSrc, char *strDest) {
  qev::onlyDigit(strSrc, strDest, qev::kTextBuffer);
}
QEV_API void noSpace(char *strSrc, char *strDest) {
  qev::noSpace(strSrc, strDest, qev::kTextBuffer);
}
QEV_API void onlyTextNoDigit(char *strSrc, char *strDest) {
  qev::onlyTextNoDigit(strSrc, strDest, qev::kTextBuffer);
}
QEV_API void onlyAlphaNumeric(char *strSrc, char *strDest) {
  qev::onlyAlphaNumeric(strSrc, strDest, qev::kTextBuffer);
}

}  // extern "C"
