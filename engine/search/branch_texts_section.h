// The branch texts the search index carries (../present/branch_texts_format.h),
// found once per snapshot and handed to the presentation.
#ifndef QEV_SEARCH_BRANCH_TEXTS_SECTION_H
#define QEV_SEARCH_BRANCH_TEXTS_SECTION_H

#include "../format/records.h"
#include "../present/carried_texts.h"

namespace qev {

// What the index of the snapshot of `set` carries for presenting its
// records; null when it has no usable index, no such section or a section
// whose header does not fit it, or while the switches keep presentation
// from the index off.
const TextSection *branchTextsOf(const datasetType *set);

}  // namespace qev

#endif
