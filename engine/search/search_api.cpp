// The wildcard comparison, exported: a pure function, without the engine
// lock.  (The search functions of the process-wide state are in
// ../dataset/process_wide.cpp.)
#include "qevbank.h"
#include "search.h"

extern "C" {

QEV_API int LikeComp(const char *str1a, const char *str2a) { return qev::likeComp(str1a, str2a); }

}  // extern "C"
