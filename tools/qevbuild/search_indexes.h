// The search tables of "bacsi.qev": the six secondary indexes (postcode,
// branch name, bank name, town, dialling code, bank BIC) with their run
// rows, the postcode alias table and the sort-code redirect index.
//
// Index keys are built with the engine's own comparison keys, so the writer
// and the search can never disagree on where a record is filed.  Every table
// is followed by a harmless row (a directory row that only supplies the end
// of the last prefix's runs, a run row of record 0, an alias row that sorts
// after every postcode), so that a lookup that reads one row ahead stays
// inside the table.
#ifndef QEVBUILD_SEARCH_INDEXES_H
#define QEVBUILD_SEARCH_INDEXES_H

#include <cstdint>
#include <string>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

// A replaced postcode and the postcode that replaces it.
struct PostcodeAlias {
  std::string oldPostcode, newPostcode;
};

// A sort code redirected to another; the targets of one sort code are
// returned in the order given.
struct SortCodeRedirect {
  int32_t from = 0, to = 0;
};

// The records of a run row hold at most this many records.
constexpr int32_t kMaxRunRecords = 32767;

// Appends the eight search tables to source.tables and sets their bounds in
// source.header.  The tables hold absolute slot numbers and record numbers,
// so call this once the branches are final and every table that is to come
// before them is already in source.tables (tables appended afterwards are
// fine).  Records are numbered as
// buildDataset numbers them: the branches in stable sort-code order from 2.
// Fails with a reason in *error (and changes nothing) when a postcode, a
// dialling code or a redirect cannot be stored.
bool addSearchTables(DatasetSource &source, const std::vector<PostcodeAlias> &aliases,
                     const std::vector<SortCodeRedirect> &redirects, std::string *error);

// Where buildDataset will place a table appended to source.tables now, for a
// table whose slot unit is `unit` (1 for a table without slot pointers).
size_t nextTableOffset(const DatasetSource &source, size_t unit);

}  // namespace qevbuild

#endif
