// Exported string primitives: locked wrappers over the engine's own.
#include "../lock.h"
#include "primitives.h"
#include "qevbank.h"

extern "C" {

// The lock covers the call alone; the caller uses the returned pointer after it is released.
QEV_API char *RTrim(char *s) {
  qev::EngineLock lock;
  return qev::rtrim(s);
}
QEV_API char *LTrim(char *s) {
  qev::EngineLock lock;
  return qev::ltrim(s);
}
// Engine code such as buildKey calls qev::trim directly and does not pass through this lock.
QEV_API char *Trim(char *s) {
  qev::EngineLock lock;
  return qev::trim(s);
}
QEV_API char *ToUpper(char *s) {
  qev::EngineLock lock;
  return qev::toUpper(s);
}
// The size goes through unchanged, because a field that fills its window has no terminator to mark
// the end.
QEV_API char *Capitalise(char *s, long size) {
  qev::EngineLock lock;
  return qev::capitalise(s, size);
}
QEV_API char *RemoveSpaces(char *s) {
  qev::EngineLock lock;
  return qev::removeSpaces(s);
}
QEV_API char *RemovePunctuation(char *r) {
  qev::EngineLock lock;
  return qev::removePunctuation(r);
}
QEV_API char *GetFirstWord(char *first, char *rest, char *str) {
  qev::EngineLock lock;
  return qev::getFirstWord(first, rest, str);
}
QEV_API void removeMatchingChar(char *s) {
  qev::EngineLock lock;
  qev::removeMatchingChar(s);
}
QEV_API void Cleanup(char *r) {
  qev::EngineLock lock;
  qev::cleanup(r);
}

}  // extern "C"
