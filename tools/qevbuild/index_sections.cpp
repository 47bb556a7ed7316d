// The sections of the search index: each builder makes its section from the
// pair's bytes, and the list says their order in the file.
#include "search_index_builder.h"

#include <utility>

namespace qevbuild {

std::vector<IndexSectionBytes> buildIndexSections(const uint8_t *bacs, size_t bacsSize, const uint8_t *, size_t) {
  std::vector<IndexSectionBytes> sections;
  std::vector<uint8_t> rows = buildFreeTextRows(bacs, bacsSize, indexPostingsOf(bacs, bacsSize));
  if (!rows.empty()) sections.push_back({qev::IndexSectionId::FreeTextRows, std::move(rows)});
  return sections;
}

}  // namespace qevbuild
