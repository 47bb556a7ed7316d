// Exported entry points of the record codec.
#include "codec.h"
#include "../lock.h"

extern "C" QEV_API void bitUncrush(const char *strSrc, char *strDest, long lngLen) {
  qev::EngineLock lock;
  if (!strSrc || !strDest) return;
  qev::uncrush(reinterpret_cast<const unsigned char *>(strSrc), strDest, lngLen);
}
