// Builds and maps "limits.bin" (limit_data.h).  The presented texts come
// from the engine itself (a jump to every record and its five presented
// records), the comparison keys from its exported key builder: building is
// not timed, and so the limits present and compare exactly the engine's
// texts.  The tables (directories, runs, weight rows, societies, cards,
// IBAN countries) are read from the files as their format lays them out.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "format/format.h"
#include "limit_data.h"
#include "qevbank.h"

namespace qevlimit {

namespace {

// Header slots, by byte offset.
#define QEV_LIMIT_SLOT(name, offset, bytes, member) [[maybe_unused]] constexpr size_t kSlot##name = offset;
// Expands to one kSlot constant for each header slot, holding that slot's byte offset in
// bacsi.qev; header() takes these. They are marked maybe_unused because the builder reads only
// some of the slots.
QEV_HEADER_SLOTS(QEV_LIMIT_SLOT)
#undef QEV_LIMIT_SLOT

constexpr uint32_t kMagic = 0x314d4c51;  // "QLM1"

// The value of each name is its index in the section table of limits.bin, so writer and mapper
// must agree on the order. Groups, entries and walks take kIndexKinds consecutive places each and
// are reached as base + kind. The mapper tests only the magic and the count, so a reordering that
// keeps the count needs a rebuilt file.
enum Section : uint32_t {
  sCodeSlot, sCodeRows, sIbanBanks, sWeightRows, sIntervalStart, sIntervalListAt, sIntervalRows, sSubstitutions,
  sSocieties, sPool, sPresentTexts, sRecordKeys, sGroups0, sEntries0 = sGroups0 + kIndexKinds,
  sWalk0 = sEntries0 + kIndexKinds, sAliases = sWalk0 + kIndexKinds, sFreeText, sFreeTextRaw, sPostings,
  sCardStart, sCardGroupOf, sCardGroups, sIbanCountryOf, sIbanCountries, sSections
};

// One row of the section table, written as raw memory and read back by a cast: the byte offset
// from the start of the file, then the size without padding.
struct SectionAt {
  uint64_t offset, bytes;
};

// False only means that the file did not open; an empty file gives true and an empty vector.
bool readWhole(const std::string &path, std::vector<uint8_t> *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Takes a fixed-width field with an explicit width, so no terminator is needed. Only trailing
// blanks go: "LEEDS   " of width 8 gives "LEEDS", and a field of blanks gives "", which interns as
// id 0.
std::string trimmedField(const char *field, size_t width) {
  size_t n = width;
  while (n > 0 && field[n - 1] == ' ') --n;
  return std::string(field, n);
}

class Builder {
 public:
  // Keeps references, not copies, so both vectors must outlive the builder. The pool starts with a
  // single length byte of 0, which makes id 0 the empty text and lets zero-filled tables read as
  // empty.
  Builder(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi) : bacs_(bacs), bacsi_(bacsi) {
    pool_.push_back(0);  // id 0: the empty text
    ids_[""] = 0;
  }

  bool build(const std::string &dir);

 private:
  // An id is the byte offset of the text in the pool, where a length byte comes before the
  // characters. The first text "ABC" gets id 1 and takes four bytes, so the next new one gets id
  // 5. Equal texts share an id. The length byte holds at most 255, so a longer text is cut in the
  // pool while the map still tells it apart by its full content.
  uint32_t intern(const std::string &s) {
    auto found = ids_.find(s);
    if (found != ids_.end()) return found->second;
    const uint32_t id = static_cast<uint32_t>(pool_.size());
    pool_.push_back(static_cast<uint8_t>(std::min<size_t>(s.size(), 255)));
    pool_.insert(pool_.end(), s.begin(), s.begin() + static_cast<long>(std::min<size_t>(s.size(), 255)));
    ids_[s] = id;
    return id;
  }
  // Takes only ids that intern() gave out, since the byte at the id is read as the length.
  std::string textOf(uint32_t id) const { return std::string(reinterpret_cast<const char *>(&pool_[id + 1]), pool_[id]); }
  // A slot past the end of the file reads as 0. As rows are numbered from 1, a table whose start
  // is 0 is then passed over by the loops that need n >= 1.
  int32_t header(size_t offset) const { return offset + 4 <= bacsi_.size() ? le32(&bacsi_[offset]) : 0; }
  // Records are numbered from 1 and n is not checked here: callers must keep it within 1 to
  // records_.
  const uint8_t *rec(uint32_t n) const { return &bacs_[static_cast<size_t>(n - 1) * qev::kRecordSize]; }
  int32_t number(uint32_t n, qev::BranchField f) const { return le32(rec(n) + qev::offsetOf(f)); }
  std::string decoded(uint32_t n, qev::BranchField f) const {
    char out[QEV_UNCRUSH_MAX_SIZE];
    bitUncrush(reinterpret_cast<const char *>(rec(n) + qev::offsetOf(f)), out,
               qev::fieldInfo(f).width);
    return out;
  }
  // Runs the engine's own key builder, so that keys stored here compare equal to those the engine
  // makes from a query.
  static std::string keyOf(const std::string &text) {
    char key[QEV_UNCRUSH_MAX_SIZE * 2];
    MakeCompare(text.c_str(), key);
    return key;
  }
  // A 6-byte slot's bytes, or null past the file.
  const uint8_t *slot(int64_t number, int64_t size) const {
    // Rows are counted from 1 in units of the given size, from the start of the file: number 3 of
    // size 6 is bytes 12 to 17. The whole row must fit, and the test on number comes first so that
    // a negative offset is never used.
    const int64_t at = (number - 1) * size;
    return number >= 1 && at + size <= static_cast<int64_t>(bacsi_.size()) ? &bacsi_[static_cast<size_t>(at)] : nullptr;
  }

  void presentAll();
  void codeRows();
  void weightTable();
  void societies();
  void indexes();
  void walkGroups(IndexKind kind, const std::vector<std::pair<std::string, std::vector<uint32_t>>> &groups);
  void aliases();
  void freeText();
  void cards();
  void ibans();
  bool write(const std::string &path);

  // Stores the elements as raw bytes and replaces what the section held. T must be plain data, and
  // the same type as the LimitData pointer through which the mapper views the section.
  template <typename T>
  void put(Section s, const std::vector<T> &v) {
    sections_[s].assign(reinterpret_cast<const uint8_t *>(v.data()),
                        reinterpret_cast<const uint8_t *>(v.data()) + v.size() * sizeof(T));
  }

  const std::vector<uint8_t> &bacs_, &bacsi_;
  // firstEnd_ is the first record from 2 on that carries the end marker, or records_ + 1 when
  // there is none; loops over branches stop before it.
  uint32_t records_ = 0, firstEnd_ = 0;
  std::vector<uint8_t> pool_;
  std::unordered_map<std::string, uint32_t> ids_;
  // Both are tables of pool ids with one fixed-width row per record, indexed by the record number
  // itself. Row 0 is unused and stays zero.
  std::vector<uint32_t> present_, keys_;
  std::vector<WeightRow> weightRows_;
  std::vector<int32_t> intervalStart_;
  std::vector<std::vector<uint32_t>> intervalRows_;
  // Runs parallel to the societies section: the range at index i belongs to society i, which is
  // the index codeRows() stores.
  std::vector<std::pair<int32_t, int32_t>> societyRanges_;
  std::vector<std::vector<uint8_t>> sections_ = std::vector<std::vector<uint8_t>>(sSections);
};

// Fills the present and key rows of each record. The jump makes record n the engine's current one
// and the five Get calls then read that, so the jump must come first.
void Builder::presentAll() {
  present_.assign(static_cast<size_t>(records_ + 1) * kPresentTexts, 0);
  keys_.assign(static_cast<size_t>(records_ + 1) * kRecordKeys, 0);
  for (uint32_t n = 1; n <= records_; ++n) {
    // A record the engine refuses keeps its zero row, so its texts and its keys all read as empty.
    if (JumpToRecord(static_cast<long>(n)) != QEV_OK) continue;
    BankRec b;
    BACSRec ba;
    CHAPSRec ch;
    CCCCRec cc;
    FPSRec fp;
    GetBankRecord(&b);
    GetBACSRecord(&ba);
    GetCHAPSRecord(&ch);
    GetCCCCRecord(&cc);
    GetFPSRecord(&fp);
    uint32_t *t = &present_[static_cast<size_t>(n) * kPresentTexts];
// The field must be an array and not a pointer, because sizeof supplies the width for trimming.
#define QEV_KEEP(slot, record, field) t[slot] = intern(trimmedField(record.field, sizeof record.field))
    QEV_KEEP(kBankBIC, b, BankBIC);
    QEV_KEEP(kBranchBIC, b, BranchBIC);
    QEV_KEEP(kShortBranchTitle, b, ShortBranchTitle);
    QEV_KEEP(kCentralBankCountryCode, b, CentralBankCountryCode);
    QEV_KEEP(kSupervisoryBody, b, SupervisoryBody);
    QEV_KEEP(kBranchTypeIndicator, b, BranchTypeIndicator);
    QEV_KEEP(kMajorLocationName, b, MajorLocationName);
    QEV_KEEP(kMinorLocationName, b, MinorLocationName);
    QEV_KEEP(kBranchName, b, BranchName);
    QEV_KEEP(kBranchName2, b, BranchName2);
    QEV_KEEP(kFullBranchTitle, b, FullBranchTitle);
    QEV_KEEP(kOwnerBankShortName, b, OwnerBankShortName);
    QEV_KEEP(kOwnerBankFullName, b, OwnerBankFullName);
    QEV_KEEP(kProperty, b, Property);
    QEV_KEEP(kStreet, b, Street);
    QEV_KEEP(kLocality, b, Locality);
    QEV_KEEP(kTown, b, Town);
    QEV_KEEP(kCounty, b, County);
    QEV_KEEP(kPostcode, b, Postcode);
    QEV_KEEP(kBacsStatus, ba, Status);
    QEV_KEEP(kBacsRedirectedFrom, ba, RedirectedFromFlag);
    QEV_KEEP(kBacsSettlementShort, ba, SettlementBankShortName);
    QEV_KEEP(kBacsSettlementFull, ba, SettlementBankFullName);
    QEV_KEEP(kBacsHandlingShort, ba, HandlingBankShortName);
    QEV_KEEP(kBacsHandlingFull, ba, HandlingBankFullName);
    QEV_KEEP(kChapsPStatus, ch, PStatus);
    QEV_KEEP(kChapsPSettlementShort, ch, PSettlementBankShortName);
    QEV_KEEP(kChapsPSettlementFull, ch, PSettlementBankFullName);
    QEV_KEEP(kChapsEStatus, ch, EStatus);
    QEV_KEEP(kChapsEBicBank, ch, EEuroRoutingBICBank);
    QEV_KEEP(kChapsEBicBranch, ch, EEuroRoutingBICBranch);
    QEV_KEEP(kChapsESettlementShort, ch, ESettlementBankShortName);
    QEV_KEEP(kChapsESettlementFull, ch, ESettlementBankFullName);
    QEV_KEEP(kCcccStatus, cc, Status);
    QEV_KEEP(kCcccSettlementShort, cc, SettlementBankShortName);
    QEV_KEEP(kCcccSettlementFull, cc, SettlementBankFullName);
    QEV_KEEP(kFpsSettlementShort, fp, SettlementBankShortName);
    QEV_KEEP(kFpsSettlementFull, fp, SettlementBankFullName);
    QEV_KEEP(kFpsHandlingShort, fp, HandlingBankShortName);
    QEV_KEEP(kFpsHandlingFull, fp, HandlingBankFullName);
#undef QEV_KEEP
    using F = qev::BranchField;
    uint32_t *k = &keys_[static_cast<size_t>(n) * kRecordKeys];
    // Keys are made from the fields decoded straight out of the record, not from the presented
    // texts above.
    const std::pair<RecordKey, F> keyed[] = {
        {kKeyFullBranchTitle, F::fullBranchTitle}, {kKeyOwnerBankFullName, F::ownerBankFullName},
        {kKeyProperty, F::property},               {kKeyStreet, F::street},
        {kKeyLocality, F::locality},               {kKeyBranchName, F::branchName},
        {kKeyBranchName2, F::branchName2},         {kKeyMajorLocation, F::majorLocationName},
        {kKeyMinorLocation, F::minorLocationName}, {kKeyTown, F::town},
        {kKeyCounty, F::county},                   {kKeyShortBranchTitle, F::shortBranchTitle},
        {kKeyOwnerBankShortName, F::ownerBankShortName}, {kKeyPostcode, F::postcode},
        {kKeyBankBIC, F::bankBIC},                 {kKeyChapsEBicBank, F::chapsEEuroRoutingBICBank}};
    for (const auto &f : keyed) k[f.first] = intern(keyOf(decoded(n, f.second)));
    // Postcode and bank BIC are also kept as plain decoded text, because walkGroups() enters those
    // two indexes by the text itself and not by its comparison key.
    k[kTextPostcode] = intern(decoded(n, F::postcode));
    k[kTextBankBIC] = intern(decoded(n, F::bankBIC));
  }
}

// The bank code of an IBAN built at record n: its BIC's first four
// characters, or the code of the first listed name its owner bank's name
// holds; "" when neither.
std::string ibanBankOf(const std::string &bic, const std::string &ownerName) {
  // A BIC that is empty or starts with a blank counts as absent, and only then does the owner's
  // name decide.
  if (!bic.empty() && bic[0] != ' ') return bic.substr(0, 4);
  static const char *const kNames[][2] = {
      {"BANK OF IRELAND", "BOFI"}, {"ALLIED IRISH", "AIBK"},      {"AIB BANK", "AIBK"},
      {"BNP PARIBAS", "BNPA"},     {"BANK OF SCOTLAND", "BOSI"}, {"CENTRAL BANK & FINANCIAL SERVICES", "IRCE"},
      {"FIRST TRUST", "FTBK"},     {"FIRST ACTIVE", "FBSI"},     {"NORTHERN BANK", "DABA"},
      {"NATIONAL IRISH BANK", "DABA"}, {"PERMANENT TSB", "IPBS"}, {"ULSTER BANK", "ULSB"}};
  // The name may stand anywhere in the owner's name, and case matters. When several rows match,
  // the earliest one wins, so the order of the table is part of the result.
  for (const auto &n : kNames)
    if (ownerName.find(n[0]) != std::string::npos) return n[1];
  return "";
}

// Gives a small form number from the owner bank's code, 0 when nothing special applies. The bank
// tests for 1 and 2 come before the sort code range: bank 6 at 133995 gives 1, while a bank not
// listed here gives 3 at the same code.
uint8_t formOf(int32_t bankCode, int32_t sortCode) {
  if (bankCode == 6) return 1;
  if (bankCode == 21) return 2;
  if (bankCode == 11 || bankCode == 61 || bankCode == 1 || bankCode == 84 || (sortCode >= 133990 && sortCode <= 133999))
    return 3;
  return 0;
}

// Reads the weight rows, then cuts the range of sort codes into intervals within which the same
// rows apply, so that a lookup finds one interval and takes its ready list. codeRows() needs the
// interval starts made here.
void Builder::weightTable() {
  const int32_t start = header(kSlotValidationCodeStart), count = header(kSlotValidationCodeRecs);
  for (int64_t n = start; n >= 1 && n <= static_cast<int64_t>(start) + count; ++n) {
    const uint8_t *p = slot(n, qev::kWeightRowSize);
    if (!p) break;
    WeightRow w;
    w.from = le32(p);
    w.to = le32(p + 4);
    w.algorithm = p[8];
    // The row holds two 4-byte bounds, the algorithm byte at 8, fourteen 2-byte weights from 9 and
    // the exception right after them, at 9 + 28 = 37.
    for (int i = 0; i < 14; ++i) w.weights[i] = le16(p + 9 + 2 * i);
    w.exception = le16(p + 37);
    weightRows_.push_back(w);
  }
  // Each row adds a cut at its first code and one just after its last. Rows 100-199 and 150-300
  // give the cuts 0, 100, 150, 200, 301 and kCodes: codes 150 to 199 have both rows, 200 to 300
  // only the second, and 301 onwards none.
  std::set<int32_t> cuts = {0, static_cast<int32_t>(kCodes)};
  for (const WeightRow &w : weightRows_) {
    // A reversed range covers no code, so it must not add cuts.
    if (w.from > w.to) continue;
    cuts.insert(std::max(0, w.from));
    cuts.insert(std::min(static_cast<int32_t>(kCodes), w.to + 1));
  }
  intervalStart_.assign(cuts.begin(), cuts.end());
  intervalRows_.assign(intervalStart_.size(), {});
  // Testing the start of an interval is enough, since no row begins or ends inside one. The last
  // start, kCodes, only closes the range and keeps an empty list. Rows stay in table order within
  // a list.
  for (size_t i = 0; i + 1 < intervalStart_.size(); ++i)
    for (uint32_t r = 0; r < weightRows_.size(); ++r)
      if (weightRows_[r].from <= intervalStart_[i] && intervalStart_[i] <= weightRows_[r].to)
        intervalRows_[i].push_back(r);
  // Flattens the lists: the rows of interval i are rows[listAt[i]] up to, but not including,
  // rows[listAt[i + 1]]. The extra entry pushed after the loop gives the last list its end.
  std::vector<uint32_t> listAt, rows;
  for (const auto &l : intervalRows_) {
    listAt.push_back(static_cast<uint32_t>(rows.size()));
    rows.insert(rows.end(), l.begin(), l.end());
  }
  listAt.push_back(static_cast<uint32_t>(rows.size()));
  put(sWeightRows, weightRows_);
  put(sIntervalStart, intervalStart_);
  put(sIntervalListAt, listAt);
  put(sIntervalRows, rows);

  // Substitutions: the first row of each sort code, sorted by it.
  std::map<int32_t, int32_t> firstOf;
  const int32_t subStart = header(kSlotValidationRedirectStart), subCount = header(kSlotValidationRedirectRecs);
  for (int64_t n = subStart; n >= 1 && n <= static_cast<int64_t>(subStart) + subCount; ++n) {
    const uint8_t *p = slot(n, qev::kSubstitutionRowSize);
    if (!p) break;
    // emplace leaves an existing entry alone, which is what makes the first row of a sort code
    // win.
    firstOf.emplace(le32(p), le32(p + 4));
  }
  std::vector<Substitution> subs;
  for (const auto &s : firstOf) subs.push_back({s.first, s.second});
  put(sSubstitutions, subs);
}

void Builder::societies() {
  std::vector<Society> rows;
  const int32_t start = header(kSlotValidationBuildingStart), count = header(kSlotValidationBuildingRecs);
  for (int64_t n = start; n >= 1 && n < static_cast<int64_t>(start) + count; ++n) {
    const uint8_t *p = slot(n, qev::kBuildingRowSize);
    if (!p) break;
    Society s;
    // The stored byte is one higher than the type kept here, so a byte of 0 becomes -1.
    s.rollType = static_cast<int8_t>(p[81] - 1);
    for (int i = 0; i < 5; ++i) {
      // Five numbers follow the two range bounds. -1 is listed as eight zeros, 0 as eight blanks
      // meaning no entry, and others are padded with zeros: 1234 becomes "00001234". Only eight
      // characters are copied, without a terminator.
      const int32_t v = le32(p + 8 + 4 * i);
      char text[16];
      if (v == -1)
        std::memcpy(text, "00000000", 8);
      else if (v == 0)
        std::memcpy(text, "        ", 8);
      else
        std::snprintf(text, sizeof text, "%08d", static_cast<int>(v));
      std::memcpy(s.listed[i], text, 8);
    }
    // Only the first entry is looked at: a blank there means that the society lists nothing.
    s.lists = s.listed[0][0] != ' ';
    rows.push_back(s);
    societyRanges_.push_back({le32(p), le32(p + 4)});
  }
  put(sSocieties, rows);
}

// Makes one row per sort code in use and a table from code to row. It relies on weightTable() and
// societies() having run, for the interval starts and the society ranges.
void Builder::codeRows() {
  std::vector<uint32_t> slotOf(kCodes, 0);
  std::vector<CodeRow> rows;
  std::vector<IbanBank> banks;
  std::map<std::string, uint16_t> bankIds;
  // Records are added in ascending order, so the front and back of each list are the first and
  // last record of that code.
  std::map<int32_t, std::vector<uint32_t>> byCode;
  // Record 1 is left out: the file's first bytes hold the format version that ibans() tests.
  for (uint32_t n = 2; n < firstEnd_; ++n) {
    const int32_t code = number(n, qev::BranchField::sortCode);
    if (code >= 0 && code <= qev::kMaxSortCode) byCode[code].push_back(n);
  }
  // Gives the index of the record's bank code in banks and adds the code on first sight. The code
  // has at most four characters, and len records how many are set.
  auto bankOf = [&](uint32_t n) -> uint16_t {
    const std::string code = ibanBankOf(decoded(n, qev::BranchField::bankBIC), decoded(n, qev::BranchField::ownerBankFullName));
    if (code.empty()) return kNoIbanBank;
    auto found = bankIds.find(code);
    if (found != bankIds.end()) return found->second;
    IbanBank b{};
    std::memcpy(b.code, code.data(), code.size());
    b.len = static_cast<uint8_t>(code.size());
    banks.push_back(b);
    return bankIds[code] = static_cast<uint16_t>(banks.size() - 1);
  };
  for (const auto &c : byCode) {
    CodeRow r{};
    r.firstRec = c.second.front();
    // Collects two bits over the records of the code: 2 for a status beginning with "I", 1 for any
    // other, an empty one included. A code with records of both sorts gets 3.
    for (uint32_t n : c.second) r.kinds |= decoded(n, qev::BranchField::bacsStatus).compare(0, 1, "I") == 0 ? 2 : 1;
    const uint32_t first = c.second.front(), last = c.second.back();
    r.formFirst = formOf(number(first, qev::BranchField::ownerBankCode), c.first);
    r.formLast = formOf(number(last, qev::BranchField::ownerBankCode), c.first);
    r.ibanBankFirst = bankOf(first);
    r.ibanBankLast = bankOf(last);
    // -1 means no society. Where ranges overlap, the first in table order wins.
    r.society = -1;
    for (size_t i = 0; i < societyRanges_.size(); ++i)
      if (societyRanges_[i].first <= c.first && c.first <= societyRanges_[i].second) {
        r.society = static_cast<int16_t>(i);
        break;
      }
    // Finds the last start not above the code. With starts 0, 100, 150 and code 120, upper_bound
    // points at index 2, so the interval is 1. The cut at 0 keeps the result from going below 0.
    r.interval = static_cast<uint16_t>(std::upper_bound(intervalStart_.begin(), intervalStart_.end(), c.first) -
                                       intervalStart_.begin() - 1);
    rows.push_back(r);
    // Stored after the push, so this is the row's index plus one, and 0 is left to mean that the
    // code is not in use.
    slotOf[static_cast<size_t>(c.first)] = static_cast<uint32_t>(rows.size());
  }
  put(sCodeSlot, slotOf);
  put(sCodeRows, rows);
  put(sIbanBanks, banks);
}

// The text an index's walk tests at record n.
std::string phoneSubject(int32_t std, int32_t phone) {
  // A positive dialling code gets its leading zero back: 113 and 4960000 give "01134960000". Zero
  // or a negative one is written as its magnitude without the zero, so -44 gives "44". The wider
  // type keeps the negation of the smallest 32-bit value in range.
  std::string s = std > 0 ? "0" + std::to_string(std) : std::to_string(-static_cast<int64_t>(std));
  return s + std::to_string(phone);
}

// Turns each group's walk into a searchable form. The walk section keeps the records in walk
// order, repeats included; the entries hold each distinct text once, sorted, with the position
// where the walk first meets it. Positions count from the start of this index's whole walk, not
// from the group.
void Builder::walkGroups(IndexKind kind, const std::vector<std::pair<std::string, std::vector<uint32_t>>> &groups) {
  std::vector<IndexGroup> out;
  std::vector<IndexEntry> entries;
  std::vector<uint32_t> walk;
  for (const auto &g : groups) {
    IndexGroup row{};
    // The row starts zeroed, so a key shorter than three bytes ends in zeros.
    std::memcpy(row.key, g.first.data(), std::min<size_t>(g.first.size(), 3));
    row.entryBegin = static_cast<uint32_t>(entries.size());
    row.walkBegin = static_cast<uint32_t>(walk.size());
    std::map<std::string, uint32_t> firstWalk;
    for (uint32_t n : g.second) {
      const uint32_t at = static_cast<uint32_t>(walk.size());
      walk.push_back(n);
      const uint32_t *k = &keys_[static_cast<size_t>(n) * kRecordKeys];
      std::vector<std::string> texts;
      switch (kind) {
        case kPostcodeIndex: texts = {textOf(k[kTextPostcode])}; break;
        case kBranchIndex:
          texts = {textOf(k[kKeyBranchName]), textOf(k[kKeyBranchName2]), textOf(k[kKeyShortBranchTitle])};
          break;
        case kBankIndex: texts = {textOf(k[kKeyOwnerBankShortName]), textOf(k[kKeyOwnerBankFullName])}; break;
        case kTownIndex:
          texts = {textOf(k[kKeyTown]), textOf(k[kKeyMinorLocation]), textOf(k[kKeyMajorLocation])};
          break;
        case kStdIndex:
          texts = {phoneSubject(number(n, qev::BranchField::stdCode), number(n, qev::BranchField::phone))};
          break;
        default: texts = {textOf(k[kTextBankBIC])}; break;
      }
      // emplace keeps the earliest position. If a walk meets the texts A, B, A at positions 0, 1,
      // 2, the entries are A at 0 and B at 1. All texts of one record share its position.
      for (const std::string &t : texts) firstWalk.emplace(t, at);
    }
    // The map hands the texts over in byte order, so a group's entries can be searched by halving.
    for (const auto &e : firstWalk) entries.push_back({intern(e.first), e.second});
    row.entryEnd = static_cast<uint32_t>(entries.size());
    row.walkEnd = static_cast<uint32_t>(walk.size());
    out.push_back(row);
  }
  put(static_cast<Section>(sGroups0 + kind), out);
  put(static_cast<Section>(sEntries0 + kind), entries);
  put(static_cast<Section>(sWalk0 + kind), walk);
}

void Builder::indexes() {
  struct Directory {
    IndexKind kind;
    size_t first, last;  // header slots
    // Length of the key at the start of a directory row: 2 for postcodes, 3 for names, 0 for the
    // two indexes that are walked as one group.
    int keyBytes;
  };
  const Directory dirs[] = {{kPostcodeIndex, kSlotPCodeIndex, kSlotPCodeIndexEnd, 2},
                            {kBranchIndex, kSlotBranchIndex, kSlotBranchIndexEnd, 3},
                            {kBankIndex, kSlotBankIndex, kSlotBankIndexEnd, 3},
                            {kTownIndex, kSlotTownIndex, kSlotTownIndexEnd, 3},
                            {kStdIndex, kSlotSTDIndex, kSlotSTDIndexEnd, 0},
                            {kBicIndex, kSlotBICIndex, kSlotBICIndexEnd, 0}};
  for (const Directory &d : dirs) {
    const bool bic = d.kind == kBicIndex;
    const int64_t rowSize = bic ? qev::kBICRowSize : qev::kRunRowSize;
    // The BIC directory starts at the row its header slot names, the others one row after it.
    const int64_t from = bic ? header(d.first) : header(d.first) + 1, to = header(d.last);
    // Walk every directory row's runs; rows of one key (names, postcodes)
    // make one group, the dialling codes and BICs one group in all (their
    // rows are kept as a key of none).  A walk ends at a record beyond the
    // file or at an end marker.
    std::vector<std::pair<std::string, std::vector<uint32_t>>> groups;
    bool ended = false;
    for (int64_t s = from; s >= 1 && s <= to; ++s) {
      // A row holds only where its runs begin; they end where the next row's begin. So the row
      // after the last one must be readable too.
      const uint8_t *row = slot(s, rowSize), *next = slot(s + 1, rowSize);
      if (!row || !next) break;
      std::string key;
      int64_t begin, end;
      if (d.keyBytes == 2) {
        key.assign(reinterpret_cast<const char *>(row), 2);
        begin = le32(row + 2), end = le32(next + 2);
      } else if (d.keyBytes == 3) {
        key.assign(reinterpret_cast<const char *>(row), 3);
        // The run number takes three bytes, a high byte and a 16-bit low half: 1 and 5 give 65536
        // + 5 = 65541. The unsigned cast keeps a low half above 32767 from counting as negative.
        begin = row[3] * 65536 + static_cast<uint16_t>(le16(row + 4));
        end = next[3] * 65536 + static_cast<uint16_t>(le16(next + 4));
      } else if (bic) {
        begin = le32(row + 6), end = le32(next + 6);
      } else {
        begin = le32(row + 2), end = le32(next + 2);
      }
      // Only neighbouring rows of one key are joined. A new key also clears the end state, so a
      // walk that ended under one key does not silence the next; within a group it stays ended for
      // all later rows.
      if (groups.empty() || groups.back().first != key) {
        groups.push_back({key, {}});
        ended = false;
      }
      for (int64_t r = begin; r < end && !ended; ++r) {
        const uint8_t *run = slot(r, qev::kRunRowSize);
        if (!run) break;
        // A run is a first record and a count of neighbours. A count of zero or less still means
        // one record.
        const int64_t start = le32(run), count = std::max<int64_t>(1, le16(run + 4));
        for (int64_t n = start; n < start + count; ++n) {
          // The bounds are tested first, because number() would otherwise read outside the record
          // file.
          if (n < 1 || n > records_ || number(static_cast<uint32_t>(n), qev::BranchField::sortCode) == qev::kEndMarkerSortCode) {
            ended = true;
            break;
          }
          groups.back().second.push_back(static_cast<uint32_t>(n));
        }
      }
    }
    walkGroups(d.kind, groups);
  }
}

// Collects the alias postcodes letter by letter, with a table of 26 rows that point to where each
// letter's aliases begin. The map sorts the pairs by the alias.
void Builder::aliases() {
  std::map<std::string, std::string> firstOf;
  const int32_t table = header(kSlotAliasPcodeIndex), end = header(kSlotAliasPcodeIndexEnd);
  for (int c = 'A'; c <= 'Z'; ++c) {
    // The letter rows are placed relative to the header's value: 'A' is at table - 1, 'B' at table
    // and 'C' at table + 1.
    const uint8_t *letter = slot(table + c - 67 + 1, qev::kRunRowSize);
    if (!letter) continue;
    for (int64_t q = le32(letter + 2); q >= 1 && q <= end; ++q) {
      const uint8_t *row = slot(q, qev::kBICRowSize);
      if (!row) break;
      char from[32], to[32];
      bitUncrush(reinterpret_cast<const char *>(row), from, 6);
      bitUncrush(reinterpret_cast<const char *>(row + 6), to, 6);
      // A letter's aliases stand together, so the first one with another initial ends the letter.
      if (from[0] != c) break;
      // For an alias listed twice, the first target is kept.
      firstOf.emplace(from, to);
    }
  }
  std::vector<Alias> rows;
  for (const auto &a : firstOf) rows.push_back({intern(a.first), intern(a.second)});
  put(sAliases, rows);
}

void Builder::freeText() {
  struct Field {
    RecordKey key;
    // Stored with each entry and part of its identity: fields of one step share their lists, while
    // the same text under two steps gets two entries.
    uint32_t step;
  };
  const Field textFields[] = {{kKeyFullBranchTitle, 1}, {kKeyOwnerBankFullName, 1}, {kKeyProperty, 1},
                              {kKeyStreet, 2},          {kKeyLocality, 2},          {kKeyBranchName, 3},
                              {kKeyBranchName2, 3},     {kKeyMajorLocation, 4},     {kKeyMinorLocation, 4},
                              {kKeyTown, 4},            {kKeyCounty, 4},            {kKeyShortBranchTitle, 5},
                              {kKeyOwnerBankShortName, 6}};
  const Field rawFields[] = {{kKeyPostcode, 8}, {kKeyBankBIC, 8}, {kKeyChapsEBicBank, 8}};
  std::vector<uint32_t> postings;
  // Builds one inverted table, sorted by text and then step, each entry naming its stretch of the
  // postings. Both calls append to the same postings, so that section can be stored only after the
  // second.
  auto table = [&](const Field *fields, size_t count) {
    std::map<std::pair<std::string, uint32_t>, std::vector<uint32_t>> lists;
    for (uint32_t n = 2; n < firstEnd_; ++n)
      for (size_t f = 0; f < count; ++f) {
        const uint32_t id = keys_[static_cast<size_t>(n) * kRecordKeys + fields[f].key];
        if (id == 0) continue;
        std::vector<uint32_t> &l = lists[{textOf(id), fields[f].step}];
        // Records come in ascending order, so comparing with the last posting is enough to avoid
        // duplicates. A record whose town and county give the same key, both step 4, is posted
        // once.
        if (l.empty() || l.back() != n) l.push_back(n);
      }
    std::vector<FreeTextEntry> entries;
    for (const auto &l : lists) {
      // The stretch is half open: it begins at the current size of the postings, and the end is
      // filled in after the records have been appended.
      FreeTextEntry e{intern(l.first.first), l.first.second, static_cast<uint32_t>(postings.size()), 0};
      postings.insert(postings.end(), l.second.begin(), l.second.end());
      e.postEnd = static_cast<uint32_t>(postings.size());
      entries.push_back(e);
    }
    return entries;
  };
  put(sFreeText, table(textFields, sizeof textFields / sizeof textFields[0]));
  put(sFreeTextRaw, table(rawFields, sizeof rawFields / sizeof rawFields[0]));
  put(sPostings, postings);
}

// Reads the card groups and turns their number ranges into sorted starts with a group for each, so
// that a lookup needs one search. Each group in the file is a type, lengths up to -1, then from/to
// pairs up to -1; a type of -1 ends the table.
void Builder::cards() {
  const int32_t at = header(kSlotValidationBINRanges);
  std::vector<CardGroup> groups;
  std::vector<std::pair<int32_t, int32_t>> ranges;  // (from, to) in table order
  std::vector<int32_t> groupOfRange;
  size_t p = static_cast<size_t>(at) - 1;
  // The header value is a byte position counted from 1. For a value of 0 the subtraction above
  // wraps round, so the test on at must come before p is used, and every read must ask here first.
  auto have = [&](size_t n) { return at > 99 && p + n <= bacsi_.size(); };
  if (have(2) && le16(&bacsi_[p]) == 12) {
    while (have(2)) {
      const int16_t type = le16(&bacsi_[p]);
      p += 2;
      if (type == -1) break;
      CardGroup g{};
      g.type = type;
      while (have(2)) {
        const int16_t len = le16(&bacsi_[p]);
        p += 2;
        if (len == -1) break;
        // At most ten lengths are kept, but further ones are still read so that the position stays
        // right for the ranges.
        if (g.lengthCount < 10) g.lengths[g.lengthCount++] = len;
      }
      while (have(4)) {
        const int32_t from = le32(&bacsi_[p]);
        p += 4;
        if (from == -1 || !have(4)) break;
        ranges.push_back({from, le32(&bacsi_[p])});
        p += 4;
        // The group is pushed only after its ranges, so the current size is already its index.
        groupOfRange.push_back(static_cast<int32_t>(groups.size()));
      }
      groups.push_back(g);
    }
  }
  // The lowest 32-bit value is always a start, so any number falls in some interval. A single
  // range 400000-499999 gives the further starts 400000 and 500000, with groups -1, 0, -1. The
  // cuts are 64 bits wide because the end plus one can pass the 32-bit maximum; such a cut is
  // dropped below.
  std::set<int64_t> cuts = {INT32_MIN};
  for (const auto &r : ranges) {
    cuts.insert(r.first);
    cuts.insert(static_cast<int64_t>(r.second) + 1);
  }
  std::vector<int32_t> starts, groupOf;
  for (int64_t c : cuts) {
    if (c > INT32_MAX) continue;
    starts.push_back(static_cast<int32_t>(c));
    int32_t g = -1;
    // Ranges are tried in table order, so the earlier one wins where two overlap.
    for (size_t i = 0; i < ranges.size(); ++i)
      if (ranges[i].first <= c && c <= ranges[i].second) {
        g = groupOfRange[i];
        break;
      }
    groupOf.push_back(g);
  }
  // Leaves both sections empty, from which the mapper concludes that there is no card data.
  if (groups.empty()) starts.clear(), groupOf.clear();
  put(sCardStart, starts);
  put(sCardGroupOf, groupOf);
  put(sCardGroups, groups);
}

void Builder::ibans() {
  // The position of the country table is in the tail of bacsi.qev, which is read only from
  // kTailFormatVersion on and when the file is long enough to hold it. 0 stands for no table.
  const uint32_t at = bacs_.size() >= 4 && le32(&bacs_[0]) >= qev::kTailFormatVersion &&
                              bacsi_.size() >= static_cast<size_t>(qev::kTailSize)
                          ? static_cast<uint32_t>(le32(&bacsi_[bacsi_.size() - qev::kTailSize + qev::kTailIbanPos]))
                          : 0;
  std::vector<int32_t> countryOf(26 * 26, -1);
  std::vector<IbanCountry> countries;
  // Without a table, p starts at the end of the file and the loop does not run. Otherwise each row
  // follows a byte with its length, and a length of 0 ends the table.
  for (size_t p = at ? at - 1 : bacsi_.size(); p < bacsi_.size() && bacsi_[p] != 0;) {
    const size_t len = bacsi_[p];
    if (p + 1 + len > bacsi_.size()) break;
    const uint8_t *row = &bacsi_[p + 1];
    // The name's length shifts every later field: the name is followed by the two code letters,
    // the IBAN length, the number of formats and a type and length for each format.
    const size_t n = row[0];
    IbanCountry c{};
    c.name = intern(std::string(reinterpret_cast<const char *>(row + 1), n));
    std::memcpy(c.code, row + 1 + n, 2);
    c.ibanLen = row[3 + n];
    c.formats = std::min<uint8_t>(row[4 + n], 10);
    for (size_t i = 0; i < c.formats; ++i) {
      c.types[i] = row[5 + n + 2 * i];
      c.lens[i] = row[6 + n + 2 * i];
    }
    // Uses the stored number of formats, not the one capped at ten, or the fields after a longer
    // list would be read from the wrong place. A name of 7 and 3 formats give row + 5 + 7 + 6 + 1
    // = row + 19.
    const uint8_t *tail = row + 5 + n + 2 * row[4 + n] + 1;  // after checkSum
    c.sortStart = tail[0], c.sortLen = tail[1], c.accountStart = tail[2], c.accountLen = tail[3];
    c.typeStart = tail[4], c.typeLen = tail[5];
    // Clearing bit 0x20 folds lower case to upper. The pair then indexes a 26 by 26 table: "GB" is
    // 6 * 26 + 1 = 157. The first country with a code keeps the place, and codes that are not two
    // letters are listed but not indexed.
    const int a = c.code[0] & ~0x20, b = c.code[1] & ~0x20;
    if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z' && countryOf[(a - 'A') * 26 + (b - 'A')] < 0)
      countryOf[(a - 'A') * 26 + (b - 'A')] = static_cast<int32_t>(countries.size());
    countries.push_back(c);
    p += 1 + len;
  }
  // An empty table tells the mapper that there is no IBAN data.
  if (countries.empty()) countryOf.clear();
  put(sIbanCountryOf, countryOf);
  put(sIbanCountries, countries);
}

// Lays out the magic and section count, the section table, then the sections in enum order. All
// offsets are settled first, since the table is written ahead of the data.
bool Builder::write(const std::string &path) {
  std::vector<SectionAt> at(sSections);
  uint64_t offset = 8 + sizeof(SectionAt) * sSections;
  for (size_t s = 0; s < sSections; ++s) {
    // Rounds up to a multiple of 64, so 200 becomes 256 and 256 stays. This keeps every section
    // aligned for the typed pointers the mapper lays over it.
    offset = (offset + 63) & ~uint64_t{63};
    at[s] = {offset, sections_[s].size()};
    offset += sections_[s].size();
  }
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const uint32_t head[2] = {kMagic, static_cast<uint32_t>(sSections)};
  bool ok = std::fwrite(head, sizeof head, 1, out) == 1 && std::fwrite(at.data(), sizeof(SectionAt), at.size(), out) == at.size();
  uint64_t written = 8 + sizeof(SectionAt) * sSections;
  static const char zeros[64] = {};
  for (size_t s = 0; s < sSections && ok; ++s) {
    // Fills the gap up to the section's offset, which is below 64 bytes and so within the zeros
    // array. An empty section is skipped and writes only its padding.
    ok = std::fwrite(zeros, 1, at[s].offset - written, out) == at[s].offset - written &&
         (sections_[s].empty() || std::fwrite(sections_[s].data(), 1, sections_[s].size(), out) == sections_[s].size());
    written = at[s].offset + at[s].bytes;
  }
  // The file is closed even after a failed write, and a failing close counts as failure because
  // buffered data may only be written then.
  return std::fclose(out) == 0 && ok;
}

// The order of the steps matters: presentAll() makes the keys that indexes() and freeText() read,
// and codeRows() needs the results of weightTable() and societies().
bool Builder::build(const std::string &dir) {
  records_ = static_cast<uint32_t>(bacs_.size() / qev::kRecordSize);
  firstEnd_ = records_ + 1;
  for (uint32_t n = 2; n <= records_; ++n)
    if (number(n, qev::BranchField::sortCode) == qev::kEndMarkerSortCode) {
      firstEnd_ = n;
      break;
    }
  presentAll();
  weightTable();
  societies();
  codeRows();
  indexes();
  aliases();
  freeText();
  cards();
  ibans();
  put(sPresentTexts, present_);
  put(sRecordKeys, keys_);
  // The pool goes in last, because nearly every step before may still intern texts, and an id
  // added later would point past the stored pool.
  put(sPool, pool_);
  return write(dir + "limits.bin");
}

}  // namespace

// The position counts bytes from 1, and 0 means there are no extensions. With position 1001,
// stride 20 and record 3 the offset is 1000 + 40 = 1040. Records start at 1; an extension that
// does not fit in the file gives null.
const uint8_t *LimitData::extension(uint32_t rec) const {
  if (extensionPos == 0) return nullptr;
  const size_t at = extensionPos - 1 + static_cast<size_t>(rec - 1) * extensionStride;
  return at + qev::kExtensionSize <= bacsiSize ? bacsi + at : nullptr;
}

// File names are appended to dir as it stands, so dir must end with a separator.
bool buildLimitData(const std::string &dir) {
  std::vector<uint8_t> bacs, bacsi;
  if (!readWhole(dir + "bacs.qev", &bacs) || !readWhole(dir + "bacsi.qev", &bacsi)) {
    std::fprintf(stderr, "limits: no data set in %s\n", dir.c_str());
    return false;
  }
  // The engine must be pointed at the same data set before the build, since presentAll() takes its
  // texts from the engine while the tables come from the vectors read above.
  SetDataPath(dir.c_str());
  Builder b(bacs, bacsi);
  if (!b.build(dir)) {
    std::fprintf(stderr, "limits: cannot write %slimits.bin\n", dir.c_str());
    return false;
  }
  return true;
}

namespace {

// Null for a file that is missing, empty or cannot be mapped, with size left untouched. The
// mapping outlives the closed descriptor, and nothing here unmaps it, so the pointers stay valid
// while the process runs.
const uint8_t *mapFile(const std::string &path, size_t *size) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  void *p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return nullptr;
  *size = static_cast<size_t>(st.st_size);
  return static_cast<const uint8_t *>(p);
}

}  // namespace

// Maps the three files and points the fields of out into them without copying. On false, out may
// already be partly filled and must not be used.
bool mapLimitData(const std::string &dir, LimitData *out) {
  size_t size = 0;
  const uint8_t *file = mapFile(dir + "limits.bin", &size);
  out->bacs = mapFile(dir + "bacs.qev", &out->bacsSize);
  out->bacsi = mapFile(dir + "bacsi.qev", &out->bacsiSize);
  if (!file || !out->bacs || !out->bacsi || size < 8 + sizeof(SectionAt) * sSections) return false;
  uint32_t head[2];
  std::memcpy(head, file, sizeof head);
  // Refuses a file of another kind or with another number of sections before the table is
  // interpreted.
  if (head[0] != kMagic || head[1] != sSections) return false;
  const SectionAt *at = reinterpret_cast<const SectionAt *>(file + 8);
  for (size_t s = 0; s < sSections; ++s)
    if (at[s].offset + at[s].bytes > size) return false;
  // Points a field at its section, with the element type taken from the field itself, and can give
  // the number of elements. That type must be the one the builder stored, since the file carries
  // no type information.
  auto view = [&](Section s, auto **p, uint32_t *count = nullptr) {
    using T = std::remove_const_t<std::remove_pointer_t<std::remove_reference_t<decltype(*p)>>>;
    *p = reinterpret_cast<const T *>(file + at[s].offset);
    if (count) *count = static_cast<uint32_t>(at[s].bytes / sizeof(T));
  };
  out->records = static_cast<uint32_t>(out->bacsSize / qev::kRecordSize);
  // The same condition under which ibans() reads the tail. When it fails, the extension fields
  // keep the values they came with.
  if (le32(out->bacs) >= qev::kTailFormatVersion && out->bacsiSize >= static_cast<size_t>(qev::kTailSize)) {
    const uint8_t *tail = out->bacsi + out->bacsiSize - qev::kTailSize;
    out->extensionPos = static_cast<uint32_t>(le32(tail + qev::kTailExtensionPos));
    out->extensionStride = static_cast<uint32_t>(le32(tail + qev::kTailExtensionStride));
  }
  view(sCodeSlot, &out->codeSlot);
  view(sCodeRows, &out->codeRows);
  view(sIbanBanks, &out->ibanBanks);
  view(sWeightRows, &out->weightRows, &out->weightCount);
  view(sIntervalStart, &out->intervalStart, &out->intervalCount);
  view(sIntervalListAt, &out->intervalListAt);
  view(sIntervalRows, &out->intervalRows);
  view(sSubstitutions, &out->substitutions, &out->substitutionCount);
  view(sSocieties, &out->societies);
  view(sPool, &out->pool);
  view(sPresentTexts, &out->presentTexts);
  view(sRecordKeys, &out->recordKeys);
  for (int k = 0; k < kIndexKinds; ++k) {
    view(static_cast<Section>(sGroups0 + k), &out->groups[k], &out->groupCount[k]);
    view(static_cast<Section>(sEntries0 + k), &out->entries[k]);
    view(static_cast<Section>(sWalk0 + k), &out->walk[k]);
  }
  view(sAliases, &out->aliases, &out->aliasCount);
  view(sFreeText, &out->freeText, &out->freeTextCount);
  view(sFreeTextRaw, &out->freeTextRaw, &out->freeTextRawCount);
  view(sPostings, &out->postings);
  view(sCardStart, &out->cardStart, &out->cardIntervals);
  view(sCardGroupOf, &out->cardGroupOf);
  view(sCardGroups, &out->cardGroups);
  // The builder empties the card starts when there are no groups, so their count tells whether
  // there is card data; the country index below serves IBANs in the same way.
  out->hasCards = out->cardIntervals > 0;
  uint32_t countries = 0;
  view(sIbanCountryOf, &out->ibanCountryOf, &countries);
  view(sIbanCountries, &out->ibanCountries);
  out->hasIban = countries > 0;
  return true;
}

}  // namespace qevlimit
