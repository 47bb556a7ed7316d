/*
 * Builds a data set in stages around one DatasetSource: the branches are read first and moved into
 * it, then the bank-code index, the search tables, the card table and the validation tables are
 * added, and buildDataset turns the result into the image. A stage that fails reports through
 * *errors and ends the run, so the image is handed over only once all the sources have been
 * accepted. checkCompileInputs tests the same paths without parsing them, and
 * missingValidationTables serves both callers and the last test before the build.
 */
#include "compile.h"

#include <utility>

#include "bank_code_index.h"
#include "branch_csv.h"
#include "card_table.h"
#include "directory_file.h"
#include "directory_layout.h"
#include "input_file.h"
#include "input_limits.h"
#include "search_sources.h"
#include "validation_tables.h"

namespace qevbuild {

namespace {

// "ref" and "ref/" both give "ref/name"; an empty folder gives the bare name, which is relative to
// the working directory.
std::string inFolder(const std::string &dir, const char *name) {
  return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name;
}

// The order is shared with the arrays `empty` and `checks` in compileDataSet, which are matched to
// these paths by index. Reordering only one of them would blame the wrong file.
const char *const kReferenceTables[] = {"modulus/valacdos.txt", "modulus/scsubtab.txt", "iban/countries.tsv",
                                        "building_societies.csv"};

// "a, b and c"
std::string listed(const std::vector<std::string> &items) {
  std::string s;
  // The separator goes before each item but the first: two items give "a and b", three give "a, b
  // and c".
  for (size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return s;
}

// A table read that holds no rows, unless tables may be left out.
bool refuseEmpty(const CompileInputs &inputs, bool empty, const std::string &path, const char *checks,
                 std::vector<std::string> *errors) {
  // True means refused, with the message already added. When tables are optional, an empty one
  // passes as if it had rows.
  if (!empty || inputs.validationTablesOptional) return false;
  errors->push_back(path + ": holds no rows: the data set would check no " + checks +
                    " by it (--no-validation-tables writes it all the same)");
  return true;
}

}  // namespace

std::string missingValidationTables(const CompileInputs &inputs) {
  if (inputs.validationTablesOptional) return "";
  std::vector<std::string> missing;
  // One folder supplies four tables, so its absence is a single entry in the list.
  if (inputs.reference.empty())
    missing.push_back("the modulus weights, sort-code substitutions, building societies and IBAN countries "
                      "(--reference DIR)");
  if (inputs.cards.empty()) missing.push_back("the card ranges (--cards FILE)");
  if (missing.empty()) return "";
  // At least one of the two is absent here. Without both the text says "account, IBAN or card",
  // without the folder alone "account or IBAN", and otherwise only the cards are lacking.
  return "no data set written: it would lack " + listed(missing) + ", and check no " +
         (inputs.reference.empty() ? std::string(inputs.cards.empty() ? "account, IBAN or card" : "account or IBAN")
                                   : std::string("card")) +
         " by them; give them, or --no-validation-tables for a data set without them";
}

bool checkCompileInputs(const CompileInputs &inputs, std::string *error) {
  for (const std::string *path : {&inputs.branches, &inputs.directory, &inputs.layout, &inputs.cards,
                                  &inputs.aliases, &inputs.redirects})
    if (!path->empty() && !qevtools::checkInputFile(*path, kMaxSourceFileBytes, error)) return false;
  if (inputs.reference.empty()) return true;
  if (!qevtools::checkInputFolder(inputs.reference, error)) return false;
  for (const char *table : kReferenceTables)
    if (!qevtools::checkInputFile(inFolder(inputs.reference, table), kMaxSourceFileBytes, error)) return false;
  // The default layout table is needed only for a directory file with no layout of its own. When
  // there is no reference folder either, this point is not reached and compileDataSet reports the
  // lack.
  if (!inputs.directory.empty() && inputs.layout.empty() &&
      !qevtools::checkInputFile(inFolder(inputs.reference, "directory_layout.tsv"), kMaxSourceFileBytes, error))
    return false;
  return true;
}

bool compileDataSet(const CompileInputs &inputs, DatasetImage *image, std::vector<std::string> *errors) {
  errors->clear();
  BranchDirectory directory;
  std::vector<Note> notes;
  // A directory file takes precedence when both sources are named.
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
    // Held back until the image exists, then put in front of its own notes.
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
  // The read stands left of `&& ok`, so a bad alias file does not stop the redirects from being
  // read and both sets of messages are reported together.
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
    if (!readCardTableCsv(inputs.cards, &groups, &error)) {
      errors->push_back(error);
      return false;
    }
    // Tested before encoding, so that an empty card file gets the message that names the
    // overriding option.
    if (refuseEmpty(inputs, groups.empty(), inputs.cards, "card", errors)) return false;
    if (!encodeCardTable(groups, &table, &error)) {
      errors->push_back(error);
      return false;
    }
    source.tables.push_back(cardTablePlacement(std::move(table)));
  }
  if (!inputs.reference.empty()) {
    ValidationTables tables;
    if (!readValidationTables(inputs.reference, &tables, &error)) {
      errors->push_back(error);
      return false;
    }
    const bool empty[] = {tables.weights.empty(), tables.substitutions.empty(), tables.ibanCountries.empty(),
                          tables.buildingSocieties.empty()};
    const char *checks[] = {"account", "account", "IBAN", "building-society account"};
    bool refused = false;
    // refuseEmpty comes before `|| refused` so that it runs for each table: two empty tables give
    // two messages, not one.
    for (size_t t = 0; t < 4; ++t)
      refused = refuseEmpty(inputs, empty[t], inFolder(inputs.reference, kReferenceTables[t]), checks[t], errors) ||
                refused;
    if (refused) return false;
    if (!addValidationTables(source, tables, &error)) {
      errors->push_back(error);
      return false;
    }
  }
  // Asked late, so errors in the tables that were given are reported ahead of the ones left out.
  const std::string missing = missingValidationTables(inputs);
  if (!missing.empty()) {
    errors->push_back(missing);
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
