// Where the client looks for its data set when --data is not given.
#ifndef QEVCLI_DATA_FOLDER_H
#define QEVCLI_DATA_FOLDER_H

#include <string>

namespace qevcli {

// QEVBANK_DATA when it is set and not empty; else the sample data set
// installed beside the client (found from the executable's own location, so
// that a moved prefix still works); else the build tree's sample, for a
// client run where it was built.
std::string defaultDataFolder();

}  // namespace qevcli

#endif
