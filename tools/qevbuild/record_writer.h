// A branch record and its extension entry as plain values, and their packed
// stored forms.
#ifndef QEVBUILD_RECORD_WRITER_H
#define QEVBUILD_RECORD_WRITER_H

#include <cstdint>
#include <string>

#include "format/format.h"

namespace qevbuild {

using qev::kExtensionSize;
using qev::kRecordSize;

// The plain value a writer holds for a stored field: a text (not yet
// crushed) for a crushed field, the raw character or byte, or the stored
// long (date numbers, encoded telephone numbers).
template <qev::FieldKind K>
struct PlainValue {
  using type = int32_t;
};
template <>
struct PlainValue<qev::FieldKind::Crushed> {
  using type = std::string;
};
template <>
struct PlainValue<qev::FieldKind::Char> {
  using type = char;
};
template <>
struct PlainValue<qev::FieldKind::Byte> {
  using type = uint8_t;
};
#define QEVBUILD_PLAIN_MEMBER(name, kind, width, shown) PlainValue<qev::FieldKind::kind>::type name{};

// The fields of an extension entry (see QEV_EXTENSION_FIELDS).
struct BranchExtension {
  QEV_EXTENSION_FIELDS(QEVBUILD_PLAIN_MEMBER)
};

// The fields of a branch record (see QEV_BRANCH_FIELDS) and its extension
// entry.
struct BranchRecord {
  QEV_BRANCH_FIELDS(QEVBUILD_PLAIN_MEMBER)

  BranchExtension extension;
};
#undef QEVBUILD_PLAIN_MEMBER

// Packs a record into its kRecordSize stored bytes.  On a text that cannot be stored
// returns false with "field: reason" in *error.
bool packBranchRecord(const BranchRecord &rec, uint8_t *out, std::string *error);

// Packs an extension entry into its kExtensionSize stored bytes.
void packBranchExtension(const BranchExtension &ext, uint8_t *out);

// Stores a 32-bit value little-endian.
inline void putLE32(uint8_t *p, int32_t v) { qev::putLe32(p, v); }

// Stored forms of presented values: a date D, M, Y as its date number, and a
// written telephone number or dialling code as its stored value.
int32_t dateNumber(int day, int month, int year);
bool phoneNumberValue(const std::string &written, int32_t *value);
bool diallingCodeValue(const std::string &written, int32_t *value);

}  // namespace qevbuild

#endif
