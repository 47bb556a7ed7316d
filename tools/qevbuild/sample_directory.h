// A small built-in branch directory: the data set the build ships as its
// sample until a directory is compiled from source tables.
#ifndef QEVBUILD_SAMPLE_DIRECTORY_H
#define QEVBUILD_SAMPLE_DIRECTORY_H

#include "dataset_writer.h"

namespace qevbuild {

DatasetSource sampleDirectory();

}  // namespace qevbuild

#endif
