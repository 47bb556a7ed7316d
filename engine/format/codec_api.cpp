// Exported entry points of the record codec.
#include "codec.h"

extern "C" QEV_API void bitUncrush(const char *strSrc, char *strDest, long lngLen) {
  if (!strSrc || !strDest) return;
  qev::uncrush(reinterpret_cast<const unsigned char *>(strSrc), strDest, lngLen);
}
