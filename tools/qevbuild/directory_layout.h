// The layout of the industry sort-code directory file: for each of its
// fields, the branch CSV column it fills and how (read from
// data/reference/directory_layout.tsv, so that a change in the published
// file is one corrected row).
#ifndef QEVBUILD_DIRECTORY_LAYOUT_H
#define QEVBUILD_DIRECTORY_LAYOUT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qevbuild {

// The field counts of the two layouts.
constexpr size_t kDirectoryFields = 96;
constexpr size_t kOlderDirectoryFields = 82;

enum class Conversion {
  Text,      // the value as it stands, by the rules of its column
  Number,
  SortCode,
  Date,
  Flag,
  Code,      // one of the listed codes, or empty
  Allowed,   // a "disallowed" mark (one of the listed marks) to the allowed digit 0; empty to 1
  Ignore,    // the data set has no place for it
};

struct DirectoryField {
  int field = 0;           // number in the 96-field layout
  int old = 0;             // number in the 82-field layout, 0 where it has none
  std::string name;
  size_t size = 0;         // most characters, 0 for no limit
  std::string column;      // branch CSV column, empty when ignored
  std::string irishColumn; // the column for an office of Bacs status I, when it differs
  Conversion conversion = Conversion::Text;
  std::vector<std::string> codes;
  bool meaningKnown = true;
  std::string note;
};

struct DirectoryLayout {
  std::vector<DirectoryField> fields;  // the 96 fields, in order
};

// Reads a layout table.  On any fault returns false with every message
// ("file:line: reason") in *errors.
bool parseDirectoryLayout(std::string_view text, const std::string &fileName, DirectoryLayout *layout,
                          std::vector<std::string> *errors);
bool readDirectoryLayout(const std::string &path, DirectoryLayout *layout, std::vector<std::string> *errors);

// The conversion's name in the table.
const char *conversionName(Conversion c);

}  // namespace qevbuild

#endif
