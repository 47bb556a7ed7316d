// The search index of a compiled pair, "bacsx.qev": the file the engine
// reads (its layout: engine/search/search_index.h), built from the pair's
// bytes.  The compiler writes it and the checker compares the file with it.
#ifndef QEVBUILD_SEARCH_INDEX_BUILDER_H
#define QEVBUILD_SEARCH_INDEX_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "search/search_index_format.h"

namespace qevbuild {

// The identity of a file pair given as bytes: the one the engine computes
// from the opened files.
void identityOf(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                uint8_t out[qev::kIdentityBytes]);

// The texts of a stored record the free-text test compares with a plain
// pattern, each once, empty ones left out.
std::vector<std::string> indexTextsOf(const uint8_t *stored);

// The version record and the end markers: the records a scan tests itself,
// which the index gives no texts.
bool leftToTheScan(const uint8_t *stored, size_t recNo);

// The texts of the pair's other records, sorted (a text's place among them
// is its id), each with the ascending numbers of the records that have it;
// and the records left to the scan.
struct IndexPostings {
  std::map<std::string, std::vector<uint32_t>> byText;
  std::vector<uint32_t> stops;
};
IndexPostings indexPostingsOf(const uint8_t *bacs, size_t bacsSize);

// The section of the candidate texts (engine/search/free_text_rows_format.h)
// of the records of `bacs`, whose texts are `texts`; empty when its ids
// would not fit.
std::vector<uint8_t> buildFreeTextRows(const uint8_t *bacs, size_t bacsSize, const IndexPostings &texts);

// A section of the index (search_index_format.h) as its builder made it.
struct IndexSectionBytes {
  qev::IndexSectionId id;
  std::vector<uint8_t> bytes;
};

// Every section of the pair's index, in the order they are laid out: one
// builder each (index_sections.cpp).
std::vector<IndexSectionBytes> buildIndexSections(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi,
                                                  size_t bacsiSize);

// The index of the pair, built from their bytes.
std::vector<uint8_t> buildSearchIndex(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize);
// The same with the given sections in place of the builders' (the tests'
// way to sections of their own).
std::vector<uint8_t> buildSearchIndexWith(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi,
                                          size_t bacsiSize, const std::vector<IndexSectionBytes> &sections);

// The file of given data (entries, postings, stops, postcode rows, their
// entries and stops, pool) and its counts (texts, postings, pool bytes,
// stops, rows, row entries, row stops) for the pair, with `sections` laid
// out after it: header, identity, section table, block table and hash,
// whatever the data holds (the fuzzer's way to a well-formed file of
// hostile content).
std::vector<uint8_t> packSearchIndex(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                                     const uint32_t counts[qev::kIndexCounts], std::vector<uint8_t> data,
                                     const std::vector<IndexSectionBytes> &sections = {});

}  // namespace qevbuild

#endif
