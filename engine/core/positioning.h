// Record positioning: the direct sort-code index, record keys, and reading a
// record and its extension entry into the engine state.
#ifndef QEV_CORE_POSITIONING_H
#define QEV_CORE_POSITIONING_H

#include "qevbank.h"
#include "engine_state.h"

namespace qev {

// Keys above this address a data set other than the default.
constexpr long kOtherDatasetKey = 100000;
// With testNumbers, keys from here on are synthetic test branches.
constexpr long kTestRecordKey = 200000;

// The direct-index value (first record number) for the first four digits of
// `sortCode`, read from the current data set of S; 0 when it cannot be read.
long getIndexPoint(const char *sortCode, tlsType *S);
// The same, read from `set` (null: 0).
long indexPointIn(const datasetType *set, const char *sortCode);

// Number of whole records in the data set's "bacs.qev".
long recordCount(const datasetType *set);

// Reads record `recNo` (from 1) of `set` into S->crushed, and its extension
// entry, when the data set has one, into S->crushed2.  False when the record
// lies outside "bacs.qev" (nothing changed); an extension entry outside
// "bacsi.qev" is blank (blankCrushRec2), never the previous record's.
bool readRecord(const datasetType *set, long recNo, tlsType *S);

// The extension entry of record `recNo` of `set` into S->crushed2: decoded
// when it lies inside "bacsi.qev", blank when it does not.  Nothing changes
// when the data set has no extension area.
void readExtension(const datasetType *set, long recNo, tlsType *S);

// Makes record `recNo` of the data set of S the current record of S (a
// session's jump; the process-wide jump with its keys is in
// process_wide.cpp): 0, -2 for a record outside the file, -4 without a data
// set.
long jumpInDataset(tlsType *S, long recNo);

}  // namespace qev

#endif
