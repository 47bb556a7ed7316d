/*
 * Brings four reference tables from a folder into a data set in two stages, reading and then
 * adding. Each stage works on a local object and moves it to the caller's only after every step
 * has succeeded, so a failure leaves the caller's tables or source as they were.
 */
#include "validation_tables.h"

namespace qevbuild {

bool readValidationTables(const std::string &referenceDir, ValidationTables *tables, std::string *error) {
  // An empty folder name stays empty, which keeps the paths relative to the working directory;
  // "ref" becomes "ref/".
  const std::string base = referenceDir.empty() || referenceDir.back() == '/' ? referenceDir : referenceDir + "/";
  ValidationTables t;
  if (!readWeightTable(base + "modulus/valacdos.txt", &t.weights, error) ||
      !readSubstitutionTable(base + "modulus/scsubtab.txt", &t.substitutions, error) ||
      !readIbanCountries(base + "iban/countries.tsv", &t.ibanCountries, error) ||
      !readBuildingSocietyCsv(base + "building_societies.csv", &t.buildingSocieties, error))
    return false;
  *tables = std::move(t);
  return true;
}

bool addValidationTables(DatasetSource &source, const ValidationTables &tables, std::string *error) {
  DatasetSource out = source;
  addWeightTable(&out, tables.weights);
  addSubstitutionTable(&out, tables.substitutions);
  if (!addBuildingSocietyTable(&out, tables.buildingSocieties, error) ||
      !addIbanTable(&out, tables.ibanCountries, error))
    return false;
  source = std::move(out);
  return true;
}

bool addValidationTables(DatasetSource &source, const std::string &referenceDir, std::string *error) {
  ValidationTables tables;
  return readValidationTables(referenceDir, &tables, error) && addValidationTables(source, tables, error);
}

}  // namespace qevbuild
