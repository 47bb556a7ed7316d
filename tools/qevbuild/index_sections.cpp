// The sections of the search index: each builder makes its section from the
// pair's bytes, and the list says their order in the file.
#include "branch_texts_builder.h"
#include "search_index_builder.h"
#include "validation_rows_section.h"

#include <utility>

namespace qevbuild {

std::vector<IndexSectionBytes> buildIndexSections(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi,
                                                  size_t bacsiSize) {
  std::vector<IndexSectionBytes> sections;
  IndexSectionBytes section;
  if (validationRowsSection(bacs, bacsSize, bacsi, bacsiSize, &section)) sections.push_back(std::move(section));
  std::vector<uint8_t> branchTexts = buildBranchTexts(bacs, bacsSize, bacsi, bacsiSize);
  if (!branchTexts.empty()) sections.push_back({qev::IndexSectionId::BranchTexts, std::move(branchTexts)});
  std::vector<uint8_t> rows = buildFreeTextRows(bacs, bacsSize, indexPostingsOf(bacs, bacsSize));
  if (!rows.empty()) sections.push_back({qev::IndexSectionId::FreeTextRows, std::move(rows)});
  return sections;
}

}  // namespace qevbuild
