// The read-only structures the limits answer from, built once from a data
// set's "bacs.qev" and "bacsi.qev" and written beside them as "limits.bin",
// then mapped read-only (so that none of it counts as private memory).  The
// file is a cache in this machine's own layout, rebuilt by every bench run;
// nothing outside bench/ reads it.
//
// What it holds is what each answer needs and no more:
//   - a direct table of the million sort codes to a compact row a code
//     (kinds of branch, the account-number form of its bank, the bank code
//     of its IBAN, its building society, its weight-table rows);
//   - the weight table, cut into elementary intervals of sort codes, each
//     with the rows that cover it in table order; the substitutions; the
//     building societies;
//   - per record, the presented texts (decoded and capitalised once, in a
//     shared pool) and the comparison keys of the texts a search tests;
//   - per secondary index, the order in which its walk reaches the records,
//     and the sorted keys of the records it reaches with the first walk
//     position of each;
//   - the free-text keys with their postings; the card ranges cut into
//     elementary intervals; the IBAN countries by code.
#ifndef QEV_BENCH_LIMITS_LIMIT_DATA_H
#define QEV_BENCH_LIMITS_LIMIT_DATA_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qevlimit {

constexpr uint32_t kCodes = 1000000;

// A sort code's row.  `form`: 0 no special account-number form, 1 the bank
// of six-character-prefixed forms (bank code 6), 2 the bank of two-digit
// type suffixes (21), 3 the banks whose ninth digit moves into the sort
// code.  The record whose bank and BIC the validation uses is the first of
// the code when it has branches of both kinds, the last otherwise: both are
// kept.
struct CodeRow {
  uint32_t firstRec;
  uint8_t kinds;  // 1 UK branches, 2 Irish, 3 both
  uint8_t formFirst, formLast, spare;
  uint16_t ibanBankFirst, ibanBankLast;  // kNoIbanBank: none
  int16_t society;                       // -1: none
  uint16_t interval;                     // the weight-table interval of the code
};
constexpr uint16_t kNoIbanBank = 0xFFFF;

struct IbanBank {
  char code[4];
  uint8_t len;
};

struct WeightRow {
  int32_t from, to;
  int32_t algorithm, exception;
  int32_t weights[14];
};

struct Substitution {
  int32_t from, to;
};

struct Society {
  int8_t rollType;  // R - 1
  uint8_t lists;    // the first listed number is not blank
  char listed[5][8];
};

// The fields of a record whose presented texts are kept (text ids into the
// pool), in the order present() copies them.
enum PresentText : uint8_t {
  kBankBIC, kBranchBIC, kShortBranchTitle, kCentralBankCountryCode, kSupervisoryBody, kBranchTypeIndicator,
  kMajorLocationName, kMinorLocationName, kBranchName, kBranchName2, kFullBranchTitle, kOwnerBankShortName,
  kOwnerBankFullName, kProperty, kStreet, kLocality, kTown, kCounty, kPostcode,
  kBacsStatus, kBacsRedirectedFrom, kBacsSettlementShort, kBacsSettlementFull, kBacsHandlingShort, kBacsHandlingFull,
  kChapsPStatus, kChapsPSettlementShort, kChapsPSettlementFull, kChapsEStatus, kChapsEBicBank, kChapsEBicBranch,
  kChapsESettlementShort, kChapsESettlementFull,
  kCcccStatus, kCcccSettlementShort, kCcccSettlementFull,
  kFpsSettlementShort, kFpsSettlementFull, kFpsHandlingShort, kFpsHandlingFull,
  kPresentTexts
};

// The keys of a record's texts, by what tests them.
enum RecordKey : uint8_t {
  kKeyFullBranchTitle, kKeyOwnerBankFullName, kKeyProperty, kKeyStreet, kKeyLocality, kKeyBranchName,
  kKeyBranchName2, kKeyMajorLocation, kKeyMinorLocation, kKeyTown, kKeyCounty, kKeyShortBranchTitle,
  kKeyOwnerBankShortName, kKeyPostcode, kKeyBankBIC, kKeyChapsEBicBank,
  kTextPostcode, kTextBankBIC,  // decoded, not keys: the postcode and BIC tests compare these
  kRecordKeys
};

// The secondary indexes.
enum IndexKind : uint8_t { kPostcodeIndex, kBranchIndex, kBankIndex, kTownIndex, kStdIndex, kBicIndex, kIndexKinds };

// A key of an index's directory (postcode: 2 characters, names: 3; the
// dialling-code and BIC walks are kept as one group) and its share of the
// walk and of the sorted entries.
struct IndexGroup {
  char key[4];
  uint32_t entryBegin, entryEnd;  // entries, sorted by text
  uint32_t walkBegin, walkEnd;    // the walk's records, in walk order
};
// A text of the records a group reaches, and the first walk position at
// which one of them has it.
struct IndexEntry {
  uint32_t text;
  uint32_t firstWalk;
};

struct Alias {
  uint32_t from, to;  // text ids
};

// A free-text key, the step of the free-text test its field is tried at,
// and the records that have it.
struct FreeTextEntry {
  uint32_t text;
  uint32_t step;
  uint32_t postBegin, postEnd;
};

struct CardGroup {
  int32_t type;
  int32_t lengthCount;
  int32_t lengths[10];
};

struct IbanCountry {
  uint32_t name;  // text id
  char code[2];
  uint8_t ibanLen, formats;
  uint8_t types[10], lens[10];
  uint8_t sortStart, sortLen, accountStart, accountLen, typeStart, typeLen;
};

// The mapped file, as typed views.
struct LimitData {
  const uint8_t *bacs = nullptr, *bacsi = nullptr;
  size_t bacsSize = 0, bacsiSize = 0;
  uint32_t records = 0;       // whole records of "bacs.qev"
  uint32_t extensionPos = 0;  // 0: no extension area
  uint32_t extensionStride = 0;

  const uint32_t *codeSlot = nullptr;  // index + 1 into codeRows, 0: no branch
  const CodeRow *codeRows = nullptr;
  const IbanBank *ibanBanks = nullptr;
  const WeightRow *weightRows = nullptr;
  uint32_t weightCount = 0;
  const int32_t *intervalStart = nullptr;  // ascending; interval i is [start[i], start[i + 1])
  uint32_t intervalCount = 0;
  const uint32_t *intervalListAt = nullptr;  // intervalCount + 1 offsets into intervalRows
  const uint32_t *intervalRows = nullptr;    // row indexes, ascending
  const Substitution *substitutions = nullptr;
  uint32_t substitutionCount = 0;
  const Society *societies = nullptr;

  const uint8_t *pool = nullptr;  // texts: a length byte, then the bytes
  const uint32_t *presentTexts = nullptr;  // kPresentTexts a record, from record 0
  const uint32_t *recordKeys = nullptr;    // kRecordKeys a record

  const IndexGroup *groups[kIndexKinds] = {};
  uint32_t groupCount[kIndexKinds] = {};
  const IndexEntry *entries[kIndexKinds] = {};
  const uint32_t *walk[kIndexKinds] = {};  // record numbers in walk order

  const Alias *aliases = nullptr;
  uint32_t aliasCount = 0;

  const FreeTextEntry *freeText = nullptr;  // keys of steps 1 to 6, tried with the search text's key
  uint32_t freeTextCount = 0;
  const FreeTextEntry *freeTextRaw = nullptr;  // keys of step 8, tried with the search text itself
  uint32_t freeTextRawCount = 0;
  const uint32_t *postings = nullptr;

  bool hasCards = false;
  const int32_t *cardStart = nullptr;  // elementary intervals of six-digit numbers
  uint32_t cardIntervals = 0;
  const int32_t *cardGroupOf = nullptr;  // a group index, -1: no range
  const CardGroup *cardGroups = nullptr;

  bool hasIban = false;
  const int32_t *ibanCountryOf = nullptr;  // 26 x 26 by code letters, -1: none
  const IbanCountry *ibanCountries = nullptr;

  std::string_view text(uint32_t id) const {
    return std::string_view(reinterpret_cast<const char *>(pool + id + 1), pool[id]);
  }
  const uint8_t *record(uint32_t rec) const { return bacs + static_cast<size_t>(rec - 1) * 594; }
  // The record's extension entry, null when there is none.
  const uint8_t *extension(uint32_t rec) const;
};

// Builds "limits.bin" in `dir` (ending with "/") from the data set there,
// using the engine opened on it for the presented texts.  False, with a
// message on stderr, when it cannot.
bool buildLimitData(const std::string &dir);
// Maps the data set and "limits.bin" of `dir`.  False when they cannot be.
bool mapLimitData(const std::string &dir, LimitData *out);

// Little-endian reads of the mapped files.
inline int32_t le32(const uint8_t *p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline int16_t le16(const uint8_t *p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace qevlimit

#endif
