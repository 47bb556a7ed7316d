// "C"-locale character classes over unsigned bytes: the result never depends
// on whether plain char is signed.  Bytes of 128 and above are neither
// letters nor digits and are never changed by case conversion.
#ifndef QEV_TEXT_CHARS_H
#define QEV_TEXT_CHARS_H

namespace qev {

inline unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }
inline bool isUpperLetter(char c) { return byteOf(c) >= 'A' && byteOf(c) <= 'Z'; }
inline bool isLowerLetter(char c) { return byteOf(c) >= 'a' && byteOf(c) <= 'z'; }
inline bool isLetter(char c) { return isUpperLetter(c) || isLowerLetter(c); }
inline bool isDigit(char c) { return byteOf(c) >= '0' && byteOf(c) <= '9'; }
inline bool isLetterOrDigit(char c) { return isLetter(c) || isDigit(c); }
inline char toUpperChar(char c) { return isLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }
inline char toLowerChar(char c) { return isUpperLetter(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace qev

#endif
