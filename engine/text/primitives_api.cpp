// Exported string primitives: pure functions of their arguments, which take no lock
// and may run on any thread at once.
#include "primitives.h"
#include "qevbank.h"

extern "C" {

QEV_API char *RTrim(char *s) {
  return qev::rtrim(s);
}
QEV_API char *LTrim(char *s) {
  return qev::ltrim(s);
}
QEV_API char *Trim(char *s) {
  return qev::trim(s);
}
QEV_API char *ToUpper(char *s) {
  return qev::toUpper(s);
}
QEV_API char *Capitalise(char *s, long size) {
  return qev::capitalise(s, size);
}
QEV_API char *RemoveSpaces(char *s) {
  return qev::removeSpaces(s);
}
QEV_API char *RemovePunctuation(char *r) {
  return qev::removePunctuation(r);
}
QEV_API char *GetFirstWord(char *first, char *rest, char *str) {
  return qev::getFirstWord(first, rest, str);
}
QEV_API void removeMatchingChar(char *s) {
  qev::removeMatchingChar(s);
}
QEV_API void Cleanup(char *r) {
  qev::cleanup(r);
}

}  // extern "C"
