// Recognising and opening the file pair of a data set, and the layout of the
// header directory and tail of "bacsi.qev".
#ifndef QEV_FORMAT_DATAFILES_H
#define QEV_FORMAT_DATAFILES_H

#include "format.h"
#include "qevbank.h"
#include "records.h"

namespace qev {

constexpr char kBacsName[] = "bacs.qev";
constexpr char kBacsiName[] = "bacsi.qev";
// The search index beside them (../search/search_index.h); optional.
constexpr char kSearchIndexFile[] = "bacsx.qev";

// The header directory, tail, signature and format versions: format.h.

// Opens "bacs.qev" and "bacsi.qev" (and the search index beside them) of the
// folder `dirfd` into `set`: handles, header directory and tail, and a new
// snapshot of them, of which `set` holds the one reference.  On failure no
// file is left open, `set` keeps null handles, and false is returned.
// On success *bacsSize and *bacsiSize receive the two file sizes.
bool openDatasetFiles(datasetType *set, int dirfd, long *bacsSize, long *bacsiSize);

// Gives back the reference of `set` to its snapshot (whose files close
// when no session holds it either) and nulls its handles.
void closeDatasetFiles(datasetType *set);

// Decodes the kHeaderSize header bytes into the directory fields of `set`.
void decodeHeader(const unsigned char *header, datasetType *set);

}  // namespace qev

#endif
