// Where the client and the service look for their data set when --data is
// not given.
#ifndef QEVTOOLS_DATA_FOLDER_H
#define QEVTOOLS_DATA_FOLDER_H

#include <string>

namespace qevtools {

// QEVBANK_DATA when it is set and not empty; else the sample data set
// installed beside the program (found from the executable's own location, so
// that a moved prefix still works); else the build tree's sample, for a
// program run where it was built.
std::string defaultDataFolder();

}  // namespace qevtools

#endif
