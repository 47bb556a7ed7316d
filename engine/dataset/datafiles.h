// Recognising and opening the file pair of a data set, and the layout of the
// header directory and tail of "bacsi.qev".
#ifndef QEV_DATASET_DATAFILES_H
#define QEV_DATASET_DATAFILES_H

#include "qevbank.h"
#include "records.h"

namespace qev {

constexpr char kBacsName[] = "bacs.qev";
constexpr char kBacsiName[] = "bacsi.qev";

// Bytes of the header directory at the start of "bacsi.qev".
constexpr long kHeaderSize = 103;
// Bytes of the tail at the end of "bacsi.qev" (format 1001 and later).
constexpr long kTailSize = 112;
constexpr unsigned char kTailSignature[5] = {0x2D, 0x4E, 0x20, 0x55, 0x3F};

constexpr long kFirstFormatVersion = 1000;   // 999 and below: not a data set
constexpr long kTailFormatVersion = 1001;    // the tail holds extension and IBAN pointers
constexpr long kSignedFormatVersion = 2000;  // the tail must end with the signature

// Opens "bacs.qev" and "bacsi.qev" from `folder` (a path ending with a
// separator) into `set`: handles, header directory and tail.  On failure no
// file is left open, `set` keeps null handles, and false is returned.
// On success *bacsSize and *bacsiSize receive the two file sizes.
bool openDatasetFiles(datasetType *set, const char *folder, long *bacsSize, long *bacsiSize);

// Closes both files of `set` and nulls its handles.
void closeDatasetFiles(datasetType *set);

// Decodes the 103 header bytes into the directory fields of `set`.
void decodeHeader(const unsigned char *header, datasetType *set);

}  // namespace qev

#endif
