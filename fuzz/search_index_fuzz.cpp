// Free-text and postcode searches through a search index of arbitrary
// content, well formed around it (header, identity, block table and hash
// made for the pair), so that the engine reads it as its own.  The input:
// u16 texts, u16 postings, u8 stops, u8 flags, u8 postcode rows, u16 row
// entries, u8 row stops, u16 data length, that many bytes of data
// (zero-padded to what the counts need); when flags has 8, a section of
// candidate texts: u8 bytes of a row, u16 where its rows begin, u16 length
// and that many bytes after a header that names the pair's records and the
// index's texts (so that the reader goes on to its slots, dictionaries and
// rows); then the pair (fuzz_support.h).  Every search must end and read
// nothing outside the files.
#include <cstring>
#include <string>
#include <vector>

#include "format/format.h"
#include "fuzz_support.h"
#include "qevbank.h"
#include "search/free_text_rows_format.h"
#include "search_index_builder.h"

namespace {

constexpr int kMaxSteps = 300;

void search(SearchRec *request, long flags) {
  long r = BankGetFirst(request, &flags);
  for (int step = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && step < kMaxSteps; ++step) {
    if (r == QEV_OK) {
      BankRec bank;
      GetBankRecord(&bank);
    }
    r = BankGetNext();
  }
}

const char *const kTexts[] = {"LEEDS", "HIGH STREET", "ZQXJ", "0113", "400001", "NEXBGB2L", "LS1 6HD", "A", "4012"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const uint32_t texts = in.u16() % 2048, postings = in.u16(), stops = in.u8();
  const uint8_t flags = in.u8();
  const uint32_t rows = in.u8(), rowEntries = in.u16() % 4096, rowStops = in.u8();
  std::vector<uint8_t> body = in.take(in.u16());
  std::vector<uint8_t> candidateTexts;
  uint32_t rowBytes = 0, rowsAt = 0;
  if (flags & 8) {
    rowBytes = in.u8();
    rowsAt = in.u16();
    candidateTexts = in.take(in.u16());
  }
  const qevfuzz::DatasetFiles files = qevfuzz::splitDataset(in);
  std::vector<qevbuild::IndexSectionBytes> sections;
  if (flags & 8) {
    std::vector<uint8_t> section(qev::kFreeTextRowsHeader, 0);
    const uint32_t header[] = {qev::kFreeTextRowsFormat, static_cast<uint32_t>(files.bacs.size() / qev::kRecordSize),
                               texts, rowBytes, static_cast<uint32_t>(qev::kFreeTextSlots), rowsAt};
    for (size_t i = 0; i < 6; ++i)
      for (size_t b = 0; b < 4; ++b) section[i * 4 + b] = static_cast<uint8_t>(header[i] >> (8 * b));
    section.insert(section.end(), candidateTexts.begin(), candidateTexts.end());
    sections.push_back({qev::IndexSectionId::FreeTextRows, section});
  }
  const size_t fixed = (static_cast<size_t>(texts) + 1) * 8 + static_cast<size_t>(postings) * 4 + stops * 4 +
                       (static_cast<size_t>(rows) + 1) * 12 + static_cast<size_t>(rowEntries) * 20 + rowStops * 4;
  if (body.size() < fixed + 1) body.resize(fixed + 1, 0);
  if (flags & 1) body.back() = 0;  // a terminated pool, which the engine requires
  const uint32_t counts[qev::kIndexCounts] = {texts, postings, static_cast<uint32_t>(body.size() - fixed), stops,
                                              rows,  rowEntries, rowStops};
  qevfuzz::installDataset(files);
  qevfuzz::writeFile(qevfuzz::scratchDir() + "bacsx.qev",
                     qevbuild::packSearchIndex(files.bacs.data(), files.bacs.size(), files.bacsi.data(),
                                               files.bacsi.size(), counts, body, sections));
  SetDataPath(qevfuzz::scratchDir().c_str());
  for (const char *text : kTexts) {
    SearchRec q;
    std::memset(&q, 0, sizeof q);
    const std::string lookup = std::string(text) + ",X=A";
    std::strncpy(q.lookup, lookup.c_str(), sizeof q.lookup - 1);
    search(&q, flags & 2 ? QEV_SEARCH_FIRST_ONLY : 0);
    std::memset(&q, 0, sizeof q);
    std::strncpy(q.searchText, text, sizeof q.searchText - 1);
    search(&q, flags & 4 ? QEV_SEARCH_NOT_STATUS_I : 0);
    std::memset(&q, 0, sizeof q);
    std::strncpy(q.lookup, text, sizeof q.lookup - 1);
    search(&q, 0);
  }
  closeData();
  return 0;
}
