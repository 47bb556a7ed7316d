#include "compile.h"

#include <utility>

#include "bank_code_index.h"
#include "branch_csv.h"
#include "card_table.h"
#include "directory_file.h"
#include "directory_layout.h"
#include "search_sources.h"
#include "validation_tables.h"

namespace qevbuild {

bool compileDataSet(const CompileInputs &inputs, DatasetImage *image, std::vector<std::string> *errors) {
  errors->clear();
  BranchDirectory directory;
  std::vector<std::string> notes;
  const std::string &branchSource = inputs.directory.empty() ? inputs.branches : inputs.directory;
  if (!inputs.directory.empty()) {
    const std::string layoutPath =
        !inputs.layout.empty() ? inputs.layout
                               : inputs.reference.empty() ? std::string() : inputs.reference + "/directory_layout.tsv";
    if (layoutPath.empty()) {
      errors->push_back(inputs.directory + ": a directory file is read through its layout table: give --layout or --reference");
      return false;
    }
    DirectoryLayout layout;
    if (!readDirectoryLayout(layoutPath, &layout, errors)) return false;
    DirectoryFile file;
    if (!readDirectoryFile(inputs.directory, layout, &file)) {
      *errors = file.directory.errors;
      return false;
    }
    directory = std::move(file.directory);
    notes = std::move(file.notes);
  } else if (!readBranchCsv(inputs.branches, &directory)) {
    *errors = directory.errors;
    return false;
  }
  DatasetSource source;
  source.release = inputs.release;
  source.formatVersion = 2000;
  source.withExtension = true;
  source.branches = std::move(directory.branches);
  std::string error;
  if (!addBankCodeIndex(&source, &error)) {
    errors->push_back(branchSource + ": " + error);
    return false;
  }
  std::vector<PostcodeAlias> aliases;
  std::vector<SortCodeRedirect> redirects;
  bool ok = true;
  if (!inputs.aliases.empty()) ok = readPostcodeAliasesCsv(inputs.aliases, &aliases, errors) && ok;
  if (!inputs.redirects.empty()) ok = readRedirectsCsv(inputs.redirects, &redirects, errors) && ok;
  if (!ok) return false;
  if (!addSearchTables(source, aliases, redirects, &error)) {
    errors->push_back(error);
    return false;
  }
  if (!inputs.cards.empty()) {
    std::vector<CardTypeGroup> groups;
    std::vector<uint8_t> table;
    if (!readCardTableCsv(inputs.cards, &groups, &error) || !encodeCardTable(groups, &table, &error)) {
      errors->push_back(error);
      return false;
    }
    source.tables.push_back(cardTablePlacement(std::move(table)));
  }
  if (!inputs.reference.empty() && !addValidationTables(source, inputs.reference, &error)) {
    errors->push_back(error);
    return false;
  }
  if (!buildDataset(source, image, &error)) {
    errors->push_back(error);
    return false;
  }
  image->notes.insert(image->notes.begin(), notes.begin(), notes.end());
  return true;
}

}  // namespace qevbuild
