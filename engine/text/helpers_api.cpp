// Exported general text helpers: pure functions of their arguments, which take no lock
// and may run on any thread at once.
#include "helpers.h"
#include "qevbank.h"

extern "C" {

// A text shorter than sz has its NUL overwritten by spaces, so "AB" with sz 4 becomes "AB  " with
// no terminator.
QEV_API char *Pad(char *s, size_t sz) {
  return qev::pad(s, sz);
}
QEV_API char *ToLower(char *s) {
  return qev::toLower(s);
}
QEV_API char *GetLastWord(char *last, char *rest, const char *str) {
  return qev::getLastWord(last, rest, str);
}
QEV_API char *GetTrailingNumber(char *num, char *rest, const char *str) {
  return qev::getTrailingNumber(num, rest, str);
}
QEV_API char *RemoveExtraSpaces(char *s) {
  return qev::removeExtraSpaces(s);
}
QEV_API char *RemoveNonPrintable(char *r) {
  return qev::removeNonPrintable(r);
}
QEV_API char *RemoveLeadingNumber(char *r) {
  return qev::removeLeadingNumber(r);
}
QEV_API void RemoveNonWildcardPunctuation(char *r) {
  qev::removeNonWildcardPunctuation(r);
}
QEV_API int compareCharacters(const char *a, const char *b) {
  return qev::compareCharacters(a, b);
}
// The result is 0 or -1 and gives no order, so it cannot drive a sort; "SMIHT" matches "SMITH" as
// one swap.
QEV_API int compareApprox(const char *a, const char *b) {
  return qev::compareApprox(a, b);
}
QEV_API char *recode(char *s, char inc) {
  return qev::recode(s, inc);
}
// Pass the same lastLine for each line in sequence, since the call overwrites it with the full
// line. After "BARCLAYS", "BARNET" shares 3 characters and becomes "dNET" ('a' + 3).
QEV_API char *compressLine(char *thisLine, char *lastLine) {
  return qev::compressLine(thisLine, lastLine);
}
QEV_API char *uncompressLine(char *thisLine, char *lastLine) {
  return qev::uncompressLine(thisLine, lastLine);
}
QEV_API char *replaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine) {
  return qev::replaceSameLeadingCharsWithAlphabetic(thisLine, lastLine);
}
// A leading a to z is read as a prefix length, so plain lines must not start with a lower-case
// letter.
QEV_API char *undoReplaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine) {
  return qev::undoReplaceSameLeadingCharsWithAlphabetic(thisLine, lastLine);
}
// The code byte, 20 plus the shared length, is written even when nothing is shared, so thisLine
// may grow by one character.
QEV_API char *replaceSameLeadingCharsWithChar(char *thisLine, char *lastLine) {
  return qev::replaceSameLeadingCharsWithChar(thisLine, lastLine);
}
QEV_API char *undoReplaceSameLeadingCharsWithChar(char *thisLine, char *lastLine) {
  return qev::undoReplaceSameLeadingCharsWithChar(thisLine, lastLine);
}
QEV_API long getSignature(const char *s) {
  return qev::getSignature(s);
}
QEV_API char *decodeSignature(long sig, char *tranStr) {
  return qev::decodeSignature(sig, tranStr);
}
// std needs room for six bytes, as no size is passed.
QEV_API int GetSTDCode(char *number, char *std) {
  return qev::getSTDCode(number, std);
}
QEV_API char *SplitFields(char *first, char *rest, const char *str) {
  return qev::splitFields(first, rest, str);
}
QEV_API char *compressSpaces(char *rec) {
  return qev::compressSpaces(rec);
}
QEV_API char *uncompressSpaces(char *dest, const char *source) {
  return qev::uncompressSpaces(dest, source);
}

}  // extern "C"
