// The release record of the data directory, "vqrelease.qev": the release of
// the last installed update, one little-endian long.
#ifndef QEV_INSTALL_RELEASE_RECORD_H
#define QEV_INSTALL_RELEASE_RECORD_H

namespace qev {

// The release recorded in the data directory `dir` (a path ending with a
// separator) into *release; false (*release untouched) when there is no
// record or it is too short to hold a release.
bool readRecordedRelease(const char *dir, long *release);

}  // namespace qev

#endif
