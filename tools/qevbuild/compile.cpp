#include "compile.h"

#include "bank_code_index.h"
#include "branch_csv.h"
#include "card_table.h"
#include "search_sources.h"
#include "validation_tables.h"

namespace qevbuild {

bool compileDataSet(const CompileInputs &inputs, DatasetImage *image, std::vector<std::string> *errors) {
  errors->clear();
  BranchDirectory directory;
  if (!readBranchCsv(inputs.branches, &directory)) {
    *errors = directory.errors;
    return false;
  }
  DatasetSource source;
  source.formatVersion = 2000;
  source.withExtension = true;
  source.branches = directory.branches;
  std::string error;
  if (!addBankCodeIndex(&source, &error)) {
    errors->push_back(inputs.branches + ": " + error);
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
  return true;
}

}  // namespace qevbuild
