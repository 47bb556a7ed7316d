// General text operations that hosts may call: padding, case, word and field
// splitting, clean-up filters, loose comparisons, a byte shift, front-coding
// of sorted lines, character-class signatures, dialling codes and a
// run-length coding of spaces.  No engine operation calls them; the exported
// C functions of the same names are thin locked wrappers over them.
#ifndef QEV_TEXT_HELPERS_H
#define QEV_TEXT_HELPERS_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace qev {

char *pad(char *s, size_t sz);
char *toLower(char *s);

char *getLastWord(char *last, char *rest, const char *str);
char *getTrailingNumber(char *num, char *rest, const char *str);
char *splitFields(char *first, char *rest, const char *str);

char *removeExtraSpaces(char *s);
char *removeNonPrintable(char *r);
char *removeLeadingNumber(char *r);
void removeNonWildcardPunctuation(char *r);
char *recode(char *s, char inc);

int compareCharacters(const char *a, const char *b);
int compareApprox(const char *a, const char *b);

// Front-coding of sorted lines.  The longest common prefix a letter code can
// name, and the longest a byte code can.
constexpr size_t kAlphabeticPrefixCap = 25;
constexpr size_t kBytePrefixCap = 235;
constexpr unsigned char kByteCodeBase = 20;
char *replaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine);
char *undoReplaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine);
char *replaceSameLeadingCharsWithChar(char *thisLine, char *lastLine);
char *undoReplaceSameLeadingCharsWithChar(char *thisLine, char *lastLine);
char *compressLine(char *thisLine, char *lastLine);
char *uncompressLine(char *thisLine, char *lastLine);

// Character-class masks, one per byte value: a bit per letter (A bit 0 to Z
// bit 25, both cases), space bit 26, digits bit 27, other printable ASCII
// bit 29, every other byte bit 30.
constexpr int32_t kSpaceBit = 1 << 26;
constexpr int32_t kDigitBit = 1 << 27;
constexpr int32_t kPunctuationBit = 1 << 29;
constexpr int32_t kOtherBit = 1 << 30;
extern const std::array<int32_t, 256> trantable;
long getSignature(const char *s);
// At most 30 characters and a NUL.
constexpr size_t kSignatureText = 31;
char *decodeSignature(long sig, char *tranStr);

// The dialling-code output: five characters and a NUL.
constexpr size_t kSTDCodeBuffer = 6;
int getSTDCode(char *number, char *std);

char *compressSpaces(char *rec);
char *uncompressSpaces(char *dest, const char *source);

}  // namespace qev

#endif
