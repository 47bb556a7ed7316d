// Reading the industry sort-code directory file as it is published: tab-
// delimited text, one office a line, in the 96-field layout or the older
// 82-field one (told apart by the field count), with or without a header
// line.  Each office becomes the row of a branch CSV that the layout table
// describes, and is read by the rules of the branch CSV.
#ifndef QEVBUILD_DIRECTORY_FILE_H
#define QEVBUILD_DIRECTORY_FILE_H

#include <string>
#include <string_view>
#include <vector>

#include "branch_csv.h"
#include "directory_layout.h"
#include "notes.h"

namespace qevbuild {

struct DirectoryFile {
  // Branches and their lines; errors as "file:line:field N (name): rule"
  // (or "file:line: rule" for a fault of the whole line).
  BranchDirectory directory;
  size_t fields = 0;        // the layout found: 96 or 82 (0 when unknown)
  bool header = false;      // the first line was a header
  // What the publisher should know that is no error, one note each, kind by
  // kind: transliterated texts, fields of unknown meaning (at the first line
  // that fills each), closed offices, sub-branches, redirections, offices
  // without a sort code (left out: the data set is keyed by it).
  std::vector<Note> notes;
};

// The branch CSV rows a directory file gives, one per office, with a field
// per branch column in branchColumns() order: what the rules then read.
// Returns false with out->directory.errors set on any fault.
bool parseDirectoryFile(std::string_view text, const std::string &fileName, const DirectoryLayout &layout,
                        DirectoryFile *out);
bool readDirectoryFile(const std::string &path, const DirectoryLayout &layout, DirectoryFile *out);

}  // namespace qevbuild

#endif
