// Free-text and postcode searches through a search index of arbitrary
// content, well formed around it (header, identity, block table and hash
// made for the pair), so that the engine reads it as its own.  The input:
// u16 texts, u16 postings, u8 stops, u8 flags, u8 postcode rows, u16 row
// entries, u8 row stops, u16 data length, that many bytes of data
// (zero-padded to what the counts need), then the pair (fuzz_support.h).
// With flag 8 the index carries the validation's section of the pair, its
// bytes changed by the data (u16 offset, u8 value pairs) or, with flag 16,
// the data itself as that section.  Every search and validation must end
// and read nothing outside the files.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "qevbank.h"
#include "search_index_builder.h"
#include "validation_rows_section.h"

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

// The validation's section, hostile: the pair's own with bytes changed, or
// the data as it is.
std::vector<qevbuild::IndexSectionBytes> validationSection(const qevfuzz::DatasetFiles &files,
                                                           const std::vector<uint8_t> &body, uint8_t flags) {
  if (!(flags & 8)) return {};
  qevbuild::IndexSectionBytes section;
  section.id = qev::IndexSectionId::ValidationRows;
  if (flags & 16 || !qevbuild::validationRowsSection(files.bacs.data(), files.bacs.size(), files.bacsi.data(),
                                                      files.bacsi.size(), &section)) {
    section.bytes = body;
  } else {
    for (size_t i = 0; i + 3 <= body.size() && !section.bytes.empty(); i += 3)
      section.bytes[(body[i] | body[i + 1] << 8) * 7u % section.bytes.size()] = body[i + 2];
  }
  return {section};
}

// Accounts at the pair's first sort codes and at sort codes of the texts,
// each followed by what a caller reads after it.
void validate(const qevfuzz::DatasetFiles &files) {
  std::vector<std::string> sortCodes = {"400001", "000000", "999999", "089999"};
  for (size_t at = 594; at + 4 <= files.bacs.size() && sortCodes.size() < 12; at += 594 * 7) {
    const long v = static_cast<long>(files.bacs[at] | files.bacs[at + 1] << 8 | files.bacs[at + 2] << 16) % 1000000;
    char six[8];
    std::snprintf(six, sizeof six, "%06ld", v);
    sortCodes.push_back(six);
  }
  for (const std::string &sc : sortCodes) {
    for (long flags : {0L, 1L, 2L}) {
      char sortCode[256] = {}, account[256] = "12345678", roll[256] = {}, iban[256] = {}, country[256] = {};
      std::strncpy(sortCode, sc.c_str(), sizeof sortCode - 1);
      long f = flags, type = 0, need = 0;
      ValidateAcc3(&f, sortCode, account, &type, roll, &need, iban, country);
      BankRec bank;
      GetBankRecord(&bank);
      BuildingSocietyRec society;
      GetBuildingSocietyRecord(&society);
      BankGetNext();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const uint32_t texts = in.u16() % 2048, postings = in.u16(), stops = in.u8();
  const uint8_t flags = in.u8();
  const uint32_t rows = in.u8(), rowEntries = in.u16() % 4096, rowStops = in.u8();
  std::vector<uint8_t> body = in.take(in.u16());
  const qevfuzz::DatasetFiles files = qevfuzz::splitDataset(in);
  const size_t fixed = (static_cast<size_t>(texts) + 1) * 8 + static_cast<size_t>(postings) * 4 + stops * 4 +
                       (static_cast<size_t>(rows) + 1) * 12 + static_cast<size_t>(rowEntries) * 20 + rowStops * 4;
  if (body.size() < fixed + 1) body.resize(fixed + 1, 0);
  if (flags & 1) body.back() = 0;  // a terminated pool, which the engine requires
  const uint32_t counts[qev::kIndexCounts] = {texts, postings, static_cast<uint32_t>(body.size() - fixed), stops,
                                              rows,  rowEntries, rowStops};
  qevfuzz::installDataset(files);
  qevfuzz::writeFile(qevfuzz::scratchDir() + "bacsx.qev",
                     qevbuild::packSearchIndex(files.bacs.data(), files.bacs.size(), files.bacsi.data(),
                                               files.bacsi.size(), counts, body,
                                               validationSection(files, body, flags)));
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
  if (flags & 8) validate(files);
  closeData();
  return 0;
}
