// Compiling a whole data set from its source tables: the branch directory
// and the reference tables beside it.
#ifndef QEVBUILD_COMPILE_H
#define QEVBUILD_COMPILE_H

#include <string>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

// Paths of the source tables; an empty path leaves that table out.
struct CompileInputs {
  std::string branches;  // branch directory CSV (this or `directory`)
  // The industry sort-code directory file, read through the layout table
  // `layout` (default: directory_layout.tsv in `reference`).
  std::string directory;
  std::string layout;
  std::string cards;     // card number ranges CSV
  std::string aliases;   // replaced postcodes CSV (OldPostcode,NewPostcode)
  std::string redirects; // sort-code redirects CSV (SortCode,RedirectTo)
  // Folder of the account-validation tables: modulus/valacdos.txt,
  // modulus/scsubtab.txt, iban/countries.tsv, building_societies.csv.
  std::string reference;
  // The release the data set is compiled as, stamped into it (0: none): a
  // folder filled by copying the pair refuses a signed update older than it.
  int32_t release = 0;
};

// Reads every source table and builds the data set, with every search index
// of the branches; what a directory file's reader wants the publisher to
// know comes first in image->notes.  On failure *errors holds every message
// ("file:line:column: rule", "file:line:field N (name): rule") and nothing is
// built.
bool compileDataSet(const CompileInputs &inputs, DatasetImage *image, std::vector<std::string> *errors);

}  // namespace qevbuild

#endif
