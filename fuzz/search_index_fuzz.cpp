// Searches, validations and presentation through a search index of
// arbitrary content, well formed around it (header, identity, section table,
// block table and hash made for the pair), so that the engine reads it as its
// own.  The input: u16 texts, u16 postings, u8 stops, u8 flags, u8 postcode
// rows, u16 row entries, u8 row stops, u16 data length, that many bytes of
// data (zero-padded to what the counts need); when flags has 32, a section of
// candidate texts: u8 bytes of a row, u16 where its rows begin, u16 length
// and that many bytes after a header that names the pair's records and the
// index's texts (so that the reader goes on to its slots, dictionaries and
// rows); then the branch texts section: u8 kind, u8 detail, u16 damage, u16
// length, that many bytes; then the pair (fuzz_support.h).  With flag 8 the
// index also carries the validation's section of the pair, its bytes changed
// by the data (u16 offset, u8 value triples) or, with flag 16, the data
// itself as that section.  Every search, validation and presentation must
// end and read nothing outside the files; where the branch texts section is
// the builder's own, damaged or not, every record must present the same
// bytes with it as without it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "branch_texts_builder.h"
#include "format/format.h"
#include "fuzz_support.h"
#include "present/branch_texts_format.h"
#include "qevbank.h"
#include "search/free_text_rows_format.h"
#include "search_index_builder.h"
#include "tuning.h"
#include "validation_rows_section.h"

namespace {

constexpr int kMaxSteps = 300;
// The most records presented one by one after the searches.
constexpr size_t kMaxPresented = 200;

// Every presented record of the current one, each structure filled with the
// same byte first so that two presentations compare byte for byte.
struct Presented {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

Presented present() {
  Presented p;
  std::memset(&p, 0xA5, sizeof p);
  GetBankRecord(&p.bank);
  GetBACSRecord(&p.bacs);
  GetCHAPSRecord(&p.chaps);
  GetCCCCRecord(&p.cccc);
  GetFPSRecord(&p.fps);
  return p;
}

void search(SearchRec *request, long flags) {
  long r = BankGetFirst(request, &flags);
  for (int step = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && step < kMaxSteps; ++step) {
    if (r == QEV_OK) present();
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

void putLe(std::vector<uint8_t> &b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The kinds of branch texts section an input asks for (its kind byte, low
// two bits).
enum TextsKind : uint8_t {
  kNoTexts = 0,
  kRawTexts = 1,      // the bytes as they stand, header and all
  kFittedTexts = 2,   // a header made to fit the pair (detail: bank entries), the bytes after it
  kBuilderTexts = 3,  // the builder's section (detail: its budget a record, 0 its own), each
                      // (u16 offset, u8 mask) of the bytes flipping bits of it
};
// Of the kind byte: one byte of the section changed after its blocks'
// checks were made (the u16 damage counting back from its end).
constexpr uint8_t kDamageTexts = 4;

std::vector<uint8_t> branchTexts(uint8_t kind, uint8_t detail, const std::vector<uint8_t> &bytes,
                                 const qevfuzz::DatasetFiles &files) {
  switch (kind & 3) {
    case kRawTexts:
      return bytes;
    case kFittedTexts: {
      const size_t rows = files.bacs.size() / QEV_RECORD_SIZE;
      const size_t fixed = qev::kBranchTextsHeader + rows * qev::kBranchTextsRow + detail * qev::kBankNamesEntry;
      std::vector<uint8_t> b(std::max(fixed + 1, qev::kBranchTextsHeader + bytes.size()), 0);
      std::copy(bytes.begin(), bytes.end(), b.begin() + qev::kBranchTextsHeader);
      putLe(b, 0, static_cast<uint32_t>(rows), 4);
      putLe(b, 4, detail, 4);
      putLe(b, 8, static_cast<uint32_t>(b.size() - fixed), 4);
      putLe(b, 12, static_cast<uint32_t>(qev::kDisplayTexts), 4);
      return b;
    }
    case kBuilderTexts: {
      std::vector<uint8_t> b =
          qevbuild::buildBranchTexts(files.bacs.data(), files.bacs.size(), files.bacsi.data(), files.bacsi.size(),
                                     detail ? detail : qevbuild::kBranchTextsBudget);
      for (size_t i = 0; i + 3 <= bytes.size() && !b.empty(); i += 3)
        b[(bytes[i] | bytes[i + 1] << 8) % b.size()] ^= bytes[i + 2];
      return b;
    }
    default:
      return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const uint32_t texts = in.u16() % 2048, postings = in.u16(), stops = in.u8();
  const uint8_t flags = in.u8();
  const uint32_t rows = in.u8(), rowEntries = in.u16() % 4096, rowStops = in.u8();
  std::vector<uint8_t> body = in.take(in.u16());
  std::vector<uint8_t> candidateTexts;
  uint32_t rowBytes = 0, rowsAt = 0;
  if (flags & 32) {
    rowBytes = in.u8();
    rowsAt = in.u16();
    candidateTexts = in.take(in.u16());
  }
  const uint8_t textsKind = in.u8(), textsDetail = in.u8();
  const uint16_t damage = in.u16();
  const std::vector<uint8_t> textsBytes = in.take(in.u16());
  const qevfuzz::DatasetFiles files = qevfuzz::splitDataset(in);
  std::vector<uint8_t> freeTextRows;
  if (flags & 32) {
    std::vector<uint8_t> section(qev::kFreeTextRowsHeader, 0);
    const uint32_t header[] = {qev::kFreeTextRowsFormat, static_cast<uint32_t>(files.bacs.size() / qev::kRecordSize),
                               texts, rowBytes, static_cast<uint32_t>(qev::kFreeTextSlots), rowsAt};
    for (size_t i = 0; i < 6; ++i)
      for (size_t b = 0; b < 4; ++b) section[i * 4 + b] = static_cast<uint8_t>(header[i] >> (8 * b));
    section.insert(section.end(), candidateTexts.begin(), candidateTexts.end());
    freeTextRows = std::move(section);
  }
  const size_t fixed = (static_cast<size_t>(texts) + 1) * 8 + static_cast<size_t>(postings) * 4 + stops * 4 +
                       (static_cast<size_t>(rows) + 1) * 12 + static_cast<size_t>(rowEntries) * 20 + rowStops * 4;
  if (body.size() < fixed + 1) body.resize(fixed + 1, 0);
  if (flags & 1) body.back() = 0;  // a terminated pool, which the engine requires
  const uint32_t counts[qev::kIndexCounts] = {texts, postings, static_cast<uint32_t>(body.size() - fixed), stops,
                                              rows,  rowEntries, rowStops};
  std::vector<qevbuild::IndexSectionBytes> sections = validationSection(files, body, flags);
  if (!freeTextRows.empty()) sections.push_back({qev::IndexSectionId::FreeTextRows, std::move(freeTextRows)});
  // The branch texts section last.
  std::vector<uint8_t> section = branchTexts(textsKind, textsDetail, textsBytes, files);
  const size_t sectionBytes = section.size();
  if (sectionBytes) sections.push_back({qev::IndexSectionId::BranchTexts, std::move(section)});
  std::vector<uint8_t> index = qevbuild::packSearchIndex(files.bacs.data(), files.bacs.size(), files.bacsi.data(),
                                                         files.bacsi.size(), counts, body, sections);
  // The section is the last thing in the file.
  if ((textsKind & kDamageTexts) && sectionBytes && index.size() >= sectionBytes)
    index[index.size() - 1 - damage % sectionBytes] ^= 0x5A;
  qevfuzz::installDataset(files);
  qevfuzz::writeFile(qevfuzz::scratchDir() + "bacsx.qev", index);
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
  // Every record (the first of them) presented through the section, and,
  // where it is the builder's own, without it too.
  const bool sameAsPlain = (textsKind & 3) == kBuilderTexts && textsBytes.size() < 3;
  const size_t records = std::min(files.bacs.size() / QEV_RECORD_SIZE, kMaxPresented);
  for (size_t rec = 1; rec <= records; ++rec) {
    if (JumpToRecord(static_cast<long>(rec)) != QEV_OK) continue;
    const Presented carried = present();
    if (!sameAsPlain) continue;
    qev::tuning.presentFromIndex = false;
    const Presented plain = present();
    qev::tuning.presentFromIndex = true;
    if (std::memcmp(&carried, &plain, sizeof carried) != 0) __builtin_trap();
  }
  closeData();
  return 0;
}
