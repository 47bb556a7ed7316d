// The branch texts of the search index (IndexSectionId::BranchTexts): for
// every record the presented texts that cost most to make — the texts put in
// display capitals — as presenting leaves them, and the presented names of
// every settlement and handling bank code the records name.  Presenting a
// record then copies them instead of decoding and capitalising.
//
// Layout of the section (little-endian, read byte by byte):
//   0   u32 rows R (records 1 to R have a row)
//   4   u32 banks B
//   8   u32 pool bytes P
//   12  u32 texts a row (kDisplayTexts)
//   16  R rows, record 1 first: kDisplayTexts u24 text offsets each, in the
//       order of QEV_DISPLAY_TEXTS
//   then B bank entries, ascending by code: i32 code, u24 full name, u24
//       short name
//   then the pool: texts of (u8 length, that many bytes); offset 0 is the
//       empty text
// A text offset of kNotCarried leaves that text to the plain way (the
// builder's budget had no room for it).  A text is what its presented field
// holds, without the spaces that fill it.
#ifndef QEV_PRESENT_BRANCH_TEXTS_FORMAT_H
#define QEV_PRESENT_BRANCH_TEXTS_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace qev {

// The presented texts in display capitals, each with the stored field it is
// made from, in row order.
//   X(presented BankRec field, stored CrushRec field)
#define QEV_DISPLAY_TEXTS(X)                                                                        \
  X(ShortBranchTitle, shortBranchTitle) X(MajorLocationName, majorLocationName)                     \
  X(MinorLocationName, minorLocationName) X(BranchName, branchName) X(BranchName2, branchName2)     \
  X(FullBranchTitle, fullBranchTitle) X(OwnerBankShortName, ownerBankShortName)                     \
  X(OwnerBankFullName, ownerBankFullName) X(Property, property) X(Street, street)                   \
  X(Locality, locality) X(Town, town) X(County, county)

enum class DisplayText : uint8_t {
#define QEV_DISPLAY_ID(presented, stored) presented,
  QEV_DISPLAY_TEXTS(QEV_DISPLAY_ID)
#undef QEV_DISPLAY_ID
  Count
};
constexpr size_t kDisplayTexts = static_cast<size_t>(DisplayText::Count);

constexpr size_t kBranchTextsHeader = 16;
constexpr size_t kTextOffsetBytes = 3;
constexpr size_t kBranchTextsRow = kDisplayTexts * kTextOffsetBytes;
constexpr size_t kBankNamesEntry = 4 + 2 * kTextOffsetBytes;
constexpr uint32_t kNotCarried = 0xFFFFFFu;
// The largest pool the offsets can reach.
constexpr size_t kMaxTextPool = kNotCarried;

}  // namespace qev

#endif
