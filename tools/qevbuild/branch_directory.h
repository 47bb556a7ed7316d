// A branch directory as a data set and back: compiling a branch CSV into the
// two files, and presenting every record of a data set as a branch CSV again.
#ifndef QEVBUILD_BRANCH_DIRECTORY_H
#define QEVBUILD_BRANCH_DIRECTORY_H

#include <string>
#include <vector>

#include "dataset_writer.h"
#include "qevbank.h"

namespace qevbuild {

// The data set of a branch directory: format 2000 with the extension area and
// the bank-code index.
bool buildBranchDataset(const std::vector<BranchRecord> &branches, DatasetImage *image, std::string *error);

// Reads the CSV at `csvPath` and builds its data set.  On failure *errors
// holds every message ("file:line:column: rule") and nothing is built.
bool compileBranchDirectory(const std::string &csvPath, DatasetImage *image, std::vector<std::string> *errors);

// The five presented records of one branch record, as the dump reads them.
struct PresentedBranch {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

// Opens the data set in `dir` through the engine (SetDataPath, JumpToRecord
// and the five presentation functions) and writes each branch record as a
// row of a branch CSV into *csv, header first.  Closes the engine's data sets
// before and after.
bool dumpBranchDirectory(const std::string &dir, std::string *csv, std::string *error);

}  // namespace qevbuild

#endif
