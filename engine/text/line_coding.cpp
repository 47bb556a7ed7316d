// Front-coding of sorted lines: a line that starts like the line before it
// is written as the length of the shared start and the text after it.  One
// `lastLine` buffer follows the sequence on each side.  Lines are cut at 255
// characters; both buffers hold 256.
#include <cstring>

#include "chars.h"
#include "helpers.h"
#include "primitives.h"

namespace qev {

namespace {

constexpr size_t kLine = kTextBuffer - 1;

void copyLine(char *dest, const char *src) {
  const size_t n = strnlen(src, kLine);
  std::memmove(dest, src, n);
  dest[n] = '\0';
}

size_t commonPrefix(const char *a, const char *b) {
  size_t l = 0;
  while (l < kLine && a[l] && a[l] == b[l]) ++l;
  return l;
}

// Writes `code` followed by `text` into `dest`, cut at 255 characters.
void writeCoded(char *dest, char code, const char *text) {
  char out[kTextBuffer];
  out[0] = code;
  const size_t n = strnlen(text, kLine - 1);
  std::memcpy(out + 1, text, n);
  out[1 + n] = '\0';
  std::memcpy(dest, out, n + 2);
}

// The line that keeps the first `l` characters of `lastLine` and goes on
// with `tail`; it becomes both the last line and the decoded line.
void expand(char *thisLine, char *lastLine, size_t l, const char *tail) {
  char out[kTextBuffer];
  const size_t keep = strnlen(lastLine, l < kLine ? l : kLine);
  std::memcpy(out, lastLine, keep);
  const size_t n = strnlen(tail, kLine - keep);
  std::memcpy(out + keep, tail, n);
  out[keep + n] = '\0';
  std::memcpy(lastLine, out, keep + n + 1);
  std::memcpy(thisLine, out, keep + n + 1);
}

}  // namespace

char *replaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine) {
  if (!thisLine || !lastLine) return thisLine;
  char line[kTextBuffer];
  copyLine(line, thisLine);
  size_t l = commonPrefix(line, lastLine);
  copyLine(lastLine, line);
  if (l <= 1) return thisLine;
  if (l > kAlphabeticPrefixCap) l = kAlphabeticPrefixCap;
  writeCoded(thisLine, static_cast<char>('a' + l), line + l);
  return thisLine;
}

char *undoReplaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine) {
  if (!thisLine || !lastLine) return thisLine;
  if (isLowerLetter(thisLine[0])) {
    char tail[kTextBuffer];
    copyLine(tail, thisLine + 1);
    expand(thisLine, lastLine, static_cast<size_t>(thisLine[0] - 'a'), tail);
  } else {
    copyLine(lastLine, thisLine);
  }
  return thisLine;
}

char *replaceSameLeadingCharsWithChar(char *thisLine, char *lastLine) {
  if (!thisLine || !lastLine) return thisLine;
  char line[kTextBuffer];
  copyLine(line, thisLine);
  size_t l = commonPrefix(line, lastLine);
  copyLine(lastLine, line);
  if (l > kBytePrefixCap) l = kBytePrefixCap;
  writeCoded(thisLine, static_cast<char>(kByteCodeBase + l), line + l);
  return thisLine;
}

char *undoReplaceSameLeadingCharsWithChar(char *thisLine, char *lastLine) {
  if (!thisLine || !lastLine) return thisLine;
  const unsigned char code = byteOf(thisLine[0]);
  if (code >= kByteCodeBase) {
    char tail[kTextBuffer];
    copyLine(tail, thisLine + 1);
    expand(thisLine, lastLine, code - kByteCodeBase, tail);
  } else {
    // Not a coded line (an empty one among them): it stands for itself.
    copyLine(lastLine, thisLine);
  }
  return thisLine;
}

char *compressLine(char *thisLine, char *lastLine) {
  return replaceSameLeadingCharsWithAlphabetic(thisLine, lastLine);
}

char *uncompressLine(char *thisLine, char *lastLine) {
  return undoReplaceSameLeadingCharsWithAlphabetic(thisLine, lastLine);
}

}  // namespace qev
