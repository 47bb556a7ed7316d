// The version of the library.
#include "qevbank.h"

extern "C" {

QEV_API const char *qev_version(void) { return QEV_VERSION; }

}  // extern "C"
