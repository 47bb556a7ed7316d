// The search index's section of what validating an account reads of each
// sort code (engine/validation/validation_rows.h), built from a pair's
// bytes.
#ifndef QEVBUILD_VALIDATION_ROWS_SECTION_H
#define QEVBUILD_VALIDATION_ROWS_SECTION_H

#include <cstddef>
#include <cstdint>

#include "search_index_builder.h"

namespace qevbuild {

// The section of the pair; false when the pair has no header to read.
bool validationRowsSection(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                           IndexSectionBytes *out);

}  // namespace qevbuild

#endif
