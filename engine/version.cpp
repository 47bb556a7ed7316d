// The version of the library, and the handshake with the header a host was
// compiled with.
#include <cstdlib>
#include <cstring>

#include "qevbank.h"

namespace {

// The major and minor numbers of a version text "M.N.P"; false for another
// text.
bool majorMinor(const char *v, long *major, long *minor) {
  if (!v) return false;
  char *end = nullptr;
  *major = std::strtol(v, &end, 10);
  if (end == v || *end != '.') return false;
  const char *m = end + 1;
  *minor = std::strtol(m, &end, 10);
  return end != m;
}

}  // namespace

extern "C" {

QEV_API const char *qev_version(void) { return QEV_VERSION; }

QEV_API long qev_check_header_(const char *header_version, size_t search_size, size_t bank_size,
                               size_t building_society_size, size_t scheme_sizes) {
  long major = 0, minor = 0;
  if (!majorMinor(header_version, &major, &minor) || major != QEV_VERSION_MAJOR || minor > QEV_VERSION_MINOR)
    return QEV_ERR_HEADER_MISMATCH;
  if (search_size != sizeof(SearchRec) || bank_size != sizeof(BankRec) ||
      building_society_size != sizeof(BuildingSocietyRec) || scheme_sizes != QEV_SCHEME_RECORD_SIZES)
    return QEV_ERR_HEADER_MISMATCH;
  return QEV_OK;
}

}  // extern "C"
