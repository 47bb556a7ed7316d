// In-place string primitives that the rest of the engine is built on.  The
// engine calls these; the exported C functions of the same names are thin
// locked wrappers over them.
#ifndef QEV_TEXT_PRIMITIVES_H
#define QEV_TEXT_PRIMITIVES_H

#include "../engine_limits.h"  // kTextBuffer

namespace qev {

char *rtrim(char *s);
char *ltrim(char *s);
char *trim(char *s);
char *toUpper(char *s);
char *capitalise(char *s, long size);
// The display capitalisation of a NUL-terminated text in a working buffer,
// with the window `size` (at least the text's length, below kTextBuffer):
// what capitalise does to the buffer it copies the window into.
void capitaliseBuffer(char *buf, long size);
char *removeSpaces(char *s);
char *removePunctuation(char *r);
char *getFirstWord(char *first, char *rest, char *str);
void removeMatchingChar(char *s);
void cleanup(char *r);

}  // namespace qev

#endif
