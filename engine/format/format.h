// The on-disk format of a data set, in one place: the sizes, offsets, limits
// and markers of "bacs.qev" and "bacsi.qev" and of their tables, and the
// field table of a branch record and of its extension entry.  The engine's
// reader and codec, the compiler and the checker all take the layout from
// here; the golden byte tests keep their own hand-computed offsets, so that
// a mistake in this file cannot hide behind both sides agreeing.
#ifndef QEV_FORMAT_FORMAT_H
#define QEV_FORMAT_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "qevbank.h"
#include "records.h"

namespace qev {

// ---- bacs.qev ----------------------------------------------------------------

// A stored branch record.  Record 1 holds the format version in its sort-code
// long; a record whose sort code is kEndMarkerSortCode ends the file.
constexpr size_t kRecordSize = 594;
constexpr int32_t kEndMarkerSortCode = 1000000;
constexpr int32_t kMaxSortCode = 999999;
static_assert(kRecordSize == QEV_RECORD_SIZE, "the public record size");

constexpr long kFirstFormatVersion = 1000;   // 999 and below: not a data set
constexpr long kTailFormatVersion = 1001;    // the tail holds extension and IBAN pointers
constexpr long kSignedFormatVersion = 2000;  // the tail must end with the signature

// ---- bacsi.qev: header directory and direct index ----------------------------

// The header directory lies over the start of the direct index: the slots
// below, by byte offset.  Each is a little-endian long except
// validationBuildingLen, three bytes.  `member` names the field of
// datasetType the slot is decoded into.
//   X(name, byte offset, stored bytes, member)
#define QEV_HEADER_SLOTS(X)                                         \
  X(PCodeIndex, 0, 4, pCodeIndex)                                   \
  X(PCodeIndexEnd, 4, 4, pCodeIndexEnd)                             \
  X(BranchIndex, 8, 4, branchIndex)                                 \
  X(BranchIndexEnd, 12, 4, branchIndexEnd)                          \
  X(BankIndex, 16, 4, bankIndex)                                    \
  X(BankIndexEnd, 20, 4, bankIndexEnd)                              \
  X(TownIndex, 24, 4, townIndex)                                    \
  X(TownIndexEnd, 28, 4, townIndexEnd)                              \
  X(STDIndex, 32, 4, STDIndex)                                      \
  X(STDIndexEnd, 36, 4, STDIndexEnd)                                \
  X(AliasPcodeIndex, 40, 4, aliasPcodeIndex)                        \
  X(AliasPcodeIndexEnd, 44, 4, aliasPcodeIndexEnd)                  \
  X(BICIndex, 48, 4, BICIndex)                                      \
  X(BICIndexEnd, 52, 4, BICIndexEnd)                                \
  X(RedirectIndex, 56, 4, redirectIndex)                            \
  X(RedirectIndexEnd, 60, 4, redirectIndexEnd)                      \
  X(BankCodeIndex, 64, 4, bankCodeIndex)                            \
  X(BankCodeIndexEnd, 68, 4, bankCodeIndexEnd)                      \
  X(ValidationCodeStart, 72, 4, validationCodeStart)                \
  X(ValidationCodeRecs, 76, 4, validationCodeRecs)                  \
  X(ValidationRedirectStart, 80, 4, validationRedirectStart)        \
  X(ValidationRedirectRecs, 84, 4, validationRedirectRecs)          \
  X(ValidationBuildingStart, 88, 4, validationBuildingStart)        \
  X(ValidationBuildingRecs, 92, 4, validationBuildingRecs)          \
  X(ValidationBuildingLen, 96, 3, validationBuildingLen)            \
  X(ValidationBINRanges, 99, 4, validationBINRanges)

// Bytes of the header directory.
constexpr long kHeaderSize = 103;
// The leading longs of the directory (offsets 0 to 92, slot offset / 4).
constexpr size_t kHeaderLongs = 24;

// The direct index: one long for each four-digit prefix 0001 to 9999, the
// first record number of the block, at (prefix - 1) * 4.
constexpr size_t kDirectIndexEntry = 4;
constexpr size_t kDirectIndexBytes = 9999 * kDirectIndexEntry;
// Sort codes without a positive prefix (000000 to 000099) read the long at
// this byte; it shares its bytes with the entries of blocks 0100 and 0101.
constexpr size_t kNoPrefixOffset = 399;
// Blocks 0001 to 0026 have their entries under the header directory.
constexpr int32_t kLastHiddenBlock = 26;

// ---- bacsi.qev: tables ---------------------------------------------------------

// Rows of the search directories and of the tables the header points at, in
// bytes; a table's header slot names its first row by number from 1.
constexpr int64_t kRunRowSize = 6;           // directory row / run row: key or count, and a long
constexpr int64_t kBICRowSize = 12;          // BIC directory row, postcode alias row
constexpr int64_t kBankCodeEntrySize = 6;    // bank-code index entry: code (2), record (4)
constexpr int64_t kWeightRowSize = 39;       // weight (modulus) table row
constexpr int64_t kSubstitutionRowSize = 8;  // sort-code substitution row
constexpr int64_t kBuildingRowSize = 84;     // building-society row
// The card table's position rule (kNoCardTableBelow): cards/card_table.h.

// ---- bacsi.qev: extension area and tail ------------------------------------

// An extension entry: what the engine reads of each record's slot in the
// extension area (the tail gives the area's position and stride).
constexpr size_t kExtensionSize = 35;
static_assert(kExtensionSize == QEV_RECORD2_SIZE, "the public extension entry size");

// The tail at the end of "bacsi.qev" (format 1001 and later): three longs,
// then zeros, the last five bytes the signature.
constexpr long kTailSize = 112;
constexpr size_t kTailExtensionPos = 0;     // extension area, byte position from 1; 0 = none
constexpr size_t kTailExtensionStride = 4;  // bytes per record in the extension area
constexpr size_t kTailIbanPos = 8;          // IBAN table, byte position from 1; 0 = none
constexpr size_t kTailPointerBytes = 12;    // the part of the tail the engine reads
constexpr size_t kTailSignatureSize = 5;
constexpr unsigned char kTailSignature[kTailSignatureSize] = {0x2D, 0x4E, 0x20, 0x55, 0x3F};

// The pair stamp: the compiler's mark in the tail's free bytes, which no
// reader of the format needs.  From byte kTailStampAt of the tail: the marker,
// the release the pair was compiled as (0 when none was given), and the
// BLAKE2b-256 digest of "bacs.qev" followed by "bacsi.qev" with these bytes
// as zeros.  The search index's identity covers the tail, so the stamp binds
// an index to the exact pair it was built from; and the stamped release is
// the floor below which a signed update is refused in a folder that records
// no release.
constexpr size_t kTailStampAt = 12;
constexpr size_t kStampMarkerBytes = 4;
constexpr char kStampMarker[kStampMarkerBytes] = {'Q', 'P', 'S', '1'};
constexpr size_t kStampReleaseAt = kStampMarkerBytes;
constexpr size_t kStampDigestAt = kStampReleaseAt + 4;
constexpr size_t kStampDigestBytes = 32;
constexpr size_t kStampBytes = kStampDigestAt + kStampDigestBytes;
static_assert(kTailStampAt + kStampBytes <= kTailSize - kTailSignatureSize, "the stamp fits the free bytes");

// Stored integers are little-endian, written byte by byte (read with le32,
// reader.h).
inline void putLe32(uint8_t *p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// ---- The field tables ------------------------------------------------------------

// How a field is stored (and so presented):
//   Number   a little-endian long (4), presented zero-padded to `shown` digits
//   Date     a long D*100000 + M*1000 + (Y-1800), presented DD/MM/YYYY
//   Phone    a long in the telephone-number encoding
//   Dialling a long in the dialling-code encoding
//   Crushed  crushed text of `width` bytes, `shown` characters at most
//   Char     one raw character
//   Byte     one raw byte read as a number (presented `shown` digits)
enum class FieldKind : uint8_t { Number, Date, Phone, Dialling, Crushed, Char, Byte };

// The fields of a branch record in stored order; the names are those of
// CrushRec.  `width` is the stored bytes, `shown` the characters of the
// presented field.
//   X(name, kind, width, shown)
#define QEV_BRANCH_FIELDS(X)                          \
  X(sortCode, Number, 4, 6)                           \
  X(bankBIC, Crushed, 6, 8)                           \
  X(branchBIC, Crushed, 3, 3)                         \
  X(subBranchSuffix, Number, 4, 2)                    \
  X(shortBranchTitle, Crushed, 21, 27)                \
  X(centralBankCountryCode, Crushed, 2, 2)            \
  X(supervisoryBody, Crushed, 1, 1)                   \
  X(deletedDate, Date, 4, 10)                         \
  X(branchTypeIndicator, Crushed, 1, 1)               \
  X(mainBranchSortCode, Number, 4, 6)                 \
  X(majorLocationName, Crushed, 23, 30)               \
  X(minorLocationName, Crushed, 23, 30)               \
  X(branchName, Crushed, 27, 35)                      \
  X(branchName2, Crushed, 27, 35)                     \
  X(fullBranchTitle, Crushed, 79, 105)                \
  X(ownerBankShortName, Crushed, 15, 20)              \
  X(ownerBankFullName, Crushed, 53, 70)               \
  X(ownerBankCode, Number, 4, 4)                      \
  X(property, Crushed, 49, 65)                        \
  X(street, Crushed, 45, 60)                          \
  X(locality, Crushed, 45, 60)                        \
  X(town, Crushed, 23, 30)                            \
  X(county, Crushed, 23, 30)                          \
  X(postcode, Crushed, 6, 8)                          \
  X(stdCode, Dialling, 4, 5)                          \
  X(phone, Phone, 4, 8)                               \
  X(bacsStatus, Crushed, 1, 1)                        \
  X(bacsLastChange, Date, 4, 10)                      \
  X(bacsClosedClearing, Date, 4, 10)                  \
  X(bacsRedirectedFromFlag, Crushed, 1, 1)            \
  X(bacsRedirectToSortCode, Number, 4, 6)             \
  X(bacsSettlementBank, Number, 4, 4)                 \
  X(bacsSettlementSection, Number, 4, 2)              \
  X(bacsSettlementSubSection, Number, 4, 2)           \
  X(bacsHandlingBank, Number, 4, 4)                   \
  X(bacsHandlingBankStream, Number, 4, 2)             \
  X(bacsAccountNumberedFlag, Crushed, 1, 1)           \
  X(bacsDDIVoucherFlag, Crushed, 1, 1)                \
  X(bacsAllowed, Number, 4, 6)                        \
  X(chapsPStatus, Crushed, 1, 1)                      \
  X(chapsPLastChange, Date, 4, 10)                    \
  X(chapsPClosedClearing, Date, 4, 10)                \
  X(chapsPSettlementBank, Number, 4, 3)               \
  X(chapsEStatus, Crushed, 1, 1)                      \
  X(chapsELastChange, Date, 4, 10)                    \
  X(chapsEClosedClearing, Date, 4, 10)                \
  X(chapsEEuroRoutingBICBank, Crushed, 6, 8)          \
  X(chapsEEuroRoutingBICBranch, Crushed, 3, 3)        \
  X(chapsEEuroSettlementMember, Number, 4, 3)         \
  X(chapsEReturnIndicator, Char, 1, 1)                \
  X(CCCCStatus, Crushed, 1, 1)                        \
  X(CCCCLastChange, Date, 4, 10)                      \
  X(CCCCClosedClearing, Date, 4, 10)                  \
  X(CCCCSettlementBank, Number, 4, 3)                 \
  X(CCCCDebitAgencySortCode, Number, 4, 6)            \
  X(CCCCReturnIndicator, Char, 1, 1)

// The fields of an extension entry in stored order; the names are those of
// CrushRec2.  Its characters are stored raw.
#define QEV_EXTENSION_FIELDS(X)                       \
  X(StdCode2, Dialling, 4, 5)                         \
  X(Phone2, Phone, 4, 8)                              \
  X(ccccGBNIIndicator, Char, 1, 1)                    \
  X(FPSStatus, Char, 1, 1)                            \
  X(FPSLastChange, Date, 4, 10)                       \
  X(FPSClosedClearing, Date, 4, 10)                   \
  X(FPSRedirectedFromFlag, Char, 1, 1)                \
  X(FPSRedirectToSortCode, Number, 4, 6)              \
  X(FPSSettlementBankConnection, Byte, 1, 2)          \
  X(FPSSettlementBank, Number, 4, 4)                  \
  X(FPSHandlingBankConnection, Byte, 1, 2)            \
  X(FPSHandlingBank, Number, 4, 4)                    \
  X(FPSAccountNumberedFlag, Char, 1, 1)               \
  X(FPSAgencyType, Char, 1, 1)

struct FieldInfo {
  const char *name;
  FieldKind kind;
  uint16_t offset;  // in the stored record or entry
  uint8_t width;    // stored bytes
  uint8_t shown;    // characters of the presented field
};

#define QEV_FIELD_ENUM(name, kind, width, shown) name,
enum class BranchField : uint8_t { QEV_BRANCH_FIELDS(QEV_FIELD_ENUM) };
enum class ExtensionField : uint8_t { QEV_EXTENSION_FIELDS(QEV_FIELD_ENUM) };
#undef QEV_FIELD_ENUM

namespace format_detail {

#define QEV_FIELD_WIDTH(name, kind, width, shown) width,
constexpr uint8_t kBranchWidths[] = {QEV_BRANCH_FIELDS(QEV_FIELD_WIDTH)};
constexpr uint8_t kExtensionWidths[] = {QEV_EXTENSION_FIELDS(QEV_FIELD_WIDTH)};
#undef QEV_FIELD_WIDTH

// Fields lie one after another: a field's offset is the sum of the widths
// before it.
template <size_t N>
constexpr uint16_t offsetOf(const uint8_t (&widths)[N], size_t field) {
  uint16_t at = 0;
  for (size_t i = 0; i < field && i < N; ++i) at = static_cast<uint16_t>(at + widths[i]);
  return at;
}

}  // namespace format_detail

#define QEV_BRANCH_INFO(name, kind, width, shown)                                                       \
  FieldInfo{#name, FieldKind::kind,                                                                      \
            format_detail::offsetOf(format_detail::kBranchWidths, static_cast<size_t>(BranchField::name)), \
            width, shown},
#define QEV_EXTENSION_INFO(name, kind, width, shown)                                                          \
  FieldInfo{#name, FieldKind::kind,                                                                            \
            format_detail::offsetOf(format_detail::kExtensionWidths, static_cast<size_t>(ExtensionField::name)), \
            width, shown},
constexpr FieldInfo kBranchFields[] = {QEV_BRANCH_FIELDS(QEV_BRANCH_INFO)};
constexpr FieldInfo kExtensionFields[] = {QEV_EXTENSION_FIELDS(QEV_EXTENSION_INFO)};
#undef QEV_BRANCH_INFO
#undef QEV_EXTENSION_INFO

constexpr size_t kBranchFieldCount = sizeof kBranchFields / sizeof kBranchFields[0];
constexpr size_t kExtensionFieldCount = sizeof kExtensionFields / sizeof kExtensionFields[0];

constexpr const FieldInfo &fieldInfo(BranchField f) { return kBranchFields[static_cast<size_t>(f)]; }
constexpr const FieldInfo &fieldInfo(ExtensionField f) { return kExtensionFields[static_cast<size_t>(f)]; }
constexpr uint16_t offsetOf(BranchField f) { return fieldInfo(f).offset; }
constexpr uint16_t offsetOf(ExtensionField f) { return fieldInfo(f).offset; }

// The fields fill the record and the entry exactly.
static_assert(format_detail::offsetOf(format_detail::kBranchWidths, kBranchFieldCount) == kRecordSize,
              "branch fields fill the record");
static_assert(format_detail::offsetOf(format_detail::kExtensionWidths, kExtensionFieldCount) == kExtensionSize,
              "extension fields fill the entry");

// Each field of CrushRec / CrushRec2 is as wide as the table says: a
// character array of its stored width, a long for a stored long, a char for
// a raw byte.
template <typename T>
constexpr bool holdsField(FieldKind kind, size_t width) {
  if (kind == FieldKind::Crushed) return sizeof(T) == width;  // char[width]
  if (width == 4) return sizeof(T) == sizeof(long);           // a long
  return width == 1 && sizeof(T) == 1;                        // char or char[1]
}
#define QEV_CHECK_CRUSHREC(name, kind, width, shown)                                              \
  static_assert(holdsField<decltype(CrushRec::name)>(FieldKind::kind, width), #name " in CrushRec");
#define QEV_CHECK_CRUSHREC2(name, kind, width, shown)                                               \
  static_assert(holdsField<decltype(CrushRec2::name)>(FieldKind::kind, width), #name " in CrushRec2");
QEV_BRANCH_FIELDS(QEV_CHECK_CRUSHREC)
QEV_EXTENSION_FIELDS(QEV_CHECK_CRUSHREC2)
#undef QEV_CHECK_CRUSHREC
#undef QEV_CHECK_CRUSHREC2

}  // namespace qev

#endif
