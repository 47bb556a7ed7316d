// Exported general text helpers: locked wrappers over the engine's own.
#include "../lock.h"
#include "helpers.h"
#include "qevbank.h"

extern "C" {

QEV_API char *Pad(char *s, size_t sz) {
  qev::EngineLock lock;
  return qev::pad(s, sz);
}
QEV_API char *ToLower(char *s) {
  qev::EngineLock lock;
  return qev::toLower(s);
}
QEV_API char *GetLastWord(char *last, char *rest, const char *str) {
  qev::EngineLock lock;
  return qev::getLastWord(last, rest, str);
}
QEV_API char *GetTrailingNumber(char *num, char *rest, const char *str) {
  qev::EngineLock lock;
  return qev::getTrailingNumber(num, rest, str);
}
// Keeps one space of each run, a leading run included: "  A  B" becomes " A B".
QEV_API char *RemoveExtraSpaces(char *s) {
  qev::EngineLock lock;
  return qev::removeExtraSpaces(s);
}
QEV_API char *RemoveNonPrintable(char *r) {
  qev::EngineLock lock;
  return qev::removeNonPrintable(r);
}
QEV_API char *RemoveLeadingNumber(char *r) {
  qev::EngineLock lock;
  return qev::removeLeadingNumber(r);
}
QEV_API void RemoveNonWildcardPunctuation(char *r) {
  qev::EngineLock lock;
  qev::removeNonWildcardPunctuation(r);
}
QEV_API int compareCharacters(const char *a, const char *b) {
  qev::EngineLock lock;
  return qev::compareCharacters(a, b);
}
// Gives 0 or -1 and no ordering, so it cannot serve as a sort comparison. "SMITH" and "SMIHT" give
// 0, as one swap of neighbours is allowed.
QEV_API int compareApprox(const char *a, const char *b) {
  qev::EngineLock lock;
  return qev::compareApprox(a, b);
}
// Bytes wrap at 256, so a second call with `-inc` restores the text unless a byte became NUL,
// which ends the string early.
QEV_API char *recode(char *s, char inc) {
  qev::EngineLock lock;
  return qev::recode(s, inc);
}
// Leaves the uncoded line in `lastLine` for the next call. After "SMITH", "SMITHSON" shares 5
// characters and becomes "fSON" ('a' + 5); with fewer than 2 shared, the line stays as it is.
QEV_API char *compressLine(char *thisLine, char *lastLine) {
  qev::EngineLock lock;
  return qev::compressLine(thisLine, lastLine);
}
// Lines must come back in the order they were coded, with `lastLine` starting as it did then,
// since each code counts characters of the line before.
QEV_API char *uncompressLine(char *thisLine, char *lastLine) {
  qev::EngineLock lock;
  return qev::uncompressLine(thisLine, lastLine);
}
QEV_API char *replaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine) {
  qev::EngineLock lock;
  return qev::replaceSameLeadingCharsWithAlphabetic(thisLine, lastLine);
}
QEV_API char *undoReplaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine) {
  qev::EngineLock lock;
  return qev::undoReplaceSameLeadingCharsWithAlphabetic(thisLine, lastLine);
}
// Writes a code byte even when nothing is shared: 20 plus the prefix length, so 5 shared
// characters give byte 25. The cap of 235 keeps the code within one byte.
QEV_API char *replaceSameLeadingCharsWithChar(char *thisLine, char *lastLine) {
  qev::EngineLock lock;
  return qev::replaceSameLeadingCharsWithChar(thisLine, lastLine);
}
QEV_API char *undoReplaceSameLeadingCharsWithChar(char *thisLine, char *lastLine) {
  qev::EngineLock lock;
  return qev::undoReplaceSameLeadingCharsWithChar(thisLine, lastLine);
}
QEV_API long getSignature(const char *s) {
  qev::EngineLock lock;
  return qev::getSignature(s);
}
QEV_API char *decodeSignature(long sig, char *tranStr) {
  qev::EngineLock lock;
  return qev::decodeSignature(sig, tranStr);
}
// `std` needs room for six bytes, the NUL included.
QEV_API int GetSTDCode(char *number, char *std) {
  qev::EngineLock lock;
  return qev::getSTDCode(number, std);
}
QEV_API char *SplitFields(char *first, char *rest, const char *str) {
  qev::EngineLock lock;
  return qev::splitFields(first, rest, str);
}
QEV_API char *compressSpaces(char *rec) {
  qev::EngineLock lock;
  return qev::compressSpaces(rec);
}
QEV_API char *uncompressSpaces(char *dest, const char *source) {
  qev::EngineLock lock;
  return qev::uncompressSpaces(dest, source);
}

}  // extern "C"
