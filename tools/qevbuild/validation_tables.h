// The account-validation tables of a data set, read from a reference folder
// and added to a DatasetSource in one step.
//
// The folder holds modulus/valacdos.txt (weights), modulus/scsubtab.txt
// (sort-code substitutions), iban/countries.tsv (IBAN countries) and
// building_societies.csv (building societies); see modulus_tables.h,
// iban_table.h and building_society_table.h for their formats.
#ifndef QEVBUILD_VALIDATION_TABLES_H
#define QEVBUILD_VALIDATION_TABLES_H

#include <string>
#include <vector>

#include "building_society_table.h"
#include "dataset_writer.h"
#include "iban_table.h"
#include "modulus_tables.h"

namespace qevbuild {

struct ValidationTables {
  std::vector<WeightRow> weights;
  std::vector<SubstitutionRow> substitutions;
  std::vector<BuildingSocietyRow> buildingSocieties;
  std::vector<IbanCountry> ibanCountries;
};

// Reads the four source tables from `referenceDir`.  The first error, with
// file, line, column and rule, goes to *error.
bool readValidationTables(const std::string &referenceDir, ValidationTables *tables, std::string *error);

// Adds the four tables to `source`: their bytes, header pointers and counts,
// and the tail's IBAN pointer.  Fails when a table cannot be stored (for the
// IBAN table, a format version below 1001).
bool addValidationTables(DatasetSource &source, const ValidationTables &tables, std::string *error);

// readValidationTables and addValidationTables.
bool addValidationTables(DatasetSource &source, const std::string &referenceDir, std::string *error);

}  // namespace qevbuild

#endif
