// Building societies: the table of sort-code ranges with the society's
// listed account numbers and roll-number rule, its presented form, and the
// roll-number format rules.
#ifndef QEV_VALIDATION_BUILDING_SOCIETY_H
#define QEV_VALIDATION_BUILDING_SOCIETY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../format/format.h"
#include "../core/engine_state.h"
#include "qevbank.h"

namespace qev {

// kBuildingRowSize (stored ValidationBuildingRec row): format.h.
constexpr int kListedAccounts = 5;
constexpr int kHighestRollRule = 28;

static_assert(sizeof(ValidationBuildingRec) == kBuildingRowSize, "ValidationBuildingRec is the stored row");

// Looks up sortCode among rows validationBuildingStart to
// validationBuildingStart + validationBuildingRecs - 1 of the engine state's
// data set, the first containing row winning.  Returns 1 and fills
// *buildingSocietyRecord (all but `reserved`; the name falls back to
// ownerBankFullName when the row has none) and *rollNumberType (the row's
// rule R - 1).  Returns 0 when no row holds the sort code: the first four
// characters of the record become "N" and three spaces, nothing else is
// written.  *validationRec receives the last row read in either case.  A
// row that does not lie wholly inside the file, or that reaches into what
// the data set places after the table, ends the scan.  Any output
// may be null.
long getBuildingValidationRecord(long sortCode, const char *ownerBankFullName,
                                 BuildingSocietyRec *buildingSocietyRecord, long *rollNumberType,
                                 ValidationBuildingRec *validationRec, const tlsType *tls);

// Whether a row holds each of `values`, as getBuildingValidationRecord
// finds it, the table decoded once: for a builder that needs the answer for
// many sort codes.
std::vector<bool> buildingSocietiesHolding(const datasetType &set, const std::vector<int64_t> &values);

// getBuildingValidationRecord for the engine state's current branch record.
long getBuildingSocietyRecord(tlsType *S, BuildingSocietyRec *buildingSocietyRecord);

// Whether rollNo fits the format rule of validationRecord.rollNumber
// (non-zero when it does).  Rules 22, 23 and 25 rewrite rollNo in place;
// rollNoSize is the size of its buffer, and a rewrite that would not fit is
// cut to it.  A null rollNo reads as empty and is not rewritten.
long ValidateRollNumber(char *rollNo, ValidationBuildingRec validationRecord, size_t rollNoSize);

// 1 when every character of str from offset start to offset end (both
// included) is a letter A-Z or a-z / a digit 0-9, else 0; 1 for an empty
// range (start > end).  Never reads past the end of str.
long isalphaPortion(const char *str, long start, long end);
long isdigitPortion(const char *str, long start, long end);

}  // namespace qev

#endif
