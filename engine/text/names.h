// Comparison keys of bank names, branch names and towns, and the small field
// filters of the matcher.  The search and the data-set writer build their
// index keys with these; the exported C functions are locked wrappers.
//
// Nothing here allocates.  Every output is bounded by the size the caller
// gives; an output that does not fit is cut and still terminated (a size of
// 0 writes nothing).
#ifndef QEV_TEXT_NAMES_H
#define QEV_TEXT_NAMES_H

#include <cstddef>

#include "../engine_limits.h"  // kKeySize, kKeySourceMax

namespace qev {

// The plain key: A-Z and 0-9 only.  `dest` may be the same buffer as `src`
// (the source is read before the key is written).  Returns the key length.
size_t makeCompare(const char *src, char *dest, size_t destSize);
// The wildcard key: as the plain key, but *, ?, # and ^ are kept.
size_t makeWildCompare(const char *src, char *dest, size_t destSize);
// The wildcard key and its length (0 for an empty or blank source).
long makeCompareTruc(const char *src, char *dest, size_t destSize);

// Replaces the whole word `word` by `replacement` in `phrase` (a buffer of
// `capacity` bytes; the grown phrase is cut to fit).  The phrase comes back
// upper-cased.  A null or empty word replaces nothing.
void replaceWord(char *phrase, size_t capacity, const char *word, const char *replacement);
// Spells out a single compass letter at the front: "N WALES" becomes
// "NORTH WALES" (a leading "$" is kept in front).  `str` is trimmed; the
// grown text is cut to `capacity` - 1 characters.
void qevCardinal(char *str, size_t capacity);

// The four filters trim `src` in place (all but noSpace also upper-case it)
// and write their result to `dest`; `dest` may be `src` itself.
// The digits of src.
void onlyDigit(char *src, char *dest, size_t destSize);
// src without its spaces, case kept.
void noSpace(char *src, char *dest, size_t destSize);
// The letters and spaces of src, trimmed.
void onlyTextNoDigit(char *src, char *dest, size_t destSize);
// The letters, digits and spaces of src, trimmed.
void onlyAlphaNumeric(char *src, char *dest, size_t destSize);

}  // namespace qev

#endif
