// The descriptor of the presented fields, built from QEV_PRESENTED_FIELDS:
// one constant record per field, in presentation order.
#include <cstring>

#include "qevbank_fields.h"

namespace qev {

namespace {

// Expands one macro list twice, into a width check and a descriptor for each field, then serves
// the descriptors by index or column name and uses them to read values. A descriptor holds byte
// offsets into qev_branch_records, so qev_field_value can fetch a field without naming its member.
// Descriptors live in static storage, whereas a field's text points into the caller's own records.
constexpr const char *kGroupNames[QEV_GROUP_COUNT] = {"branch", "bacs", "chaps", "chaps_euro", "cccc", "fps"};
// Indexed by the QEV_FIELD_ constants, so the order here must match theirs.
constexpr const char *kKindNames[] = {"text", "code", "date", "flag"};

// The record each member of qev_branch_records holds.
constexpr int kRecordOf_bank = QEV_RECORD_BANK;
// The field macro pastes the member's name onto kRecordOf_, so these names must match the members
// exactly; a record without its constant does not compile.
constexpr int kRecordOf_bacs = QEV_RECORD_BACS;
constexpr int kRecordOf_chaps = QEV_RECORD_CHAPS;
constexpr int kRecordOf_cccc = QEV_RECORD_CCCC;
constexpr int kRecordOf_fps = QEV_RECORD_FPS;

// A column outside the branch group is "<group>_<name>": the branch group
// has no prefix.
#define QEV_PREFIX_BRANCH ""
// These are literals because the compiler joins them to the column name that follows.
#define QEV_PREFIX_BACS "bacs_"
#define QEV_PREFIX_CHAPS "chaps_"
#define QEV_PREFIX_CHAPS_EURO "chaps_euro_"
#define QEV_PREFIX_CCCC "cccc_"
#define QEV_PREFIX_FPS "fps_"

// Whether qev.vq.Engine has the getter.
#define QEV_IN_ENGINE_ENGINE 1
#define QEV_IN_ENGINE_SESSION 0

// sizeof does not evaluate its operand, so the null pointer is never dereferenced.
#define QEV_MEMBER_SIZE(record, member) sizeof(static_cast<qev_branch_records *>(nullptr)->record.member)

// The initialisers must keep the member order of qev_field. Two offsets are stored: with a record
// at byte 200 and its member at byte 212, the first is 12 and the second 212.
#define QEV_FIELD_RECORD(GROUP, record, member, name, width, KIND, getter, JAVA)                          \
  qev_field{#name,                                                                                         \
            QEV_PREFIX_##GROUP #name,                                                                      \
            QEV_GROUP_##GROUP,                                                                             \
            kGroupNames[QEV_GROUP_##GROUP],                                                                \
            kRecordOf_##record,                                                                            \
            #member,                                                                                       \
            offsetof(qev_branch_records, record.member) - offsetof(qev_branch_records, record),            \
            offsetof(qev_branch_records, record.member),                                                   \
            width,                                                                                         \
            QEV_FIELD_##KIND,                                                                              \
            kKindNames[QEV_FIELD_##KIND],                                                                  \
            #getter,                                                                                       \
            QEV_IN_ENGINE_##JAVA},

// Each width is the member's size: a descriptor that claims otherwise does
// not build.
#define QEV_CHECK_WIDTH(GROUP, record, member, name, width, KIND, getter, JAVA) \
  static_assert(QEV_MEMBER_SIZE(record, member) == width, #record "." #member " is not " #width " bytes wide");
QEV_PRESENTED_FIELDS(QEV_CHECK_WIDTH)
#undef QEV_CHECK_WIDTH

const qev_field kFields[] = {QEV_PRESENTED_FIELDS(QEV_FIELD_RECORD)};
constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];

#undef QEV_FIELD_RECORD
#undef QEV_MEMBER_SIZE

const char kEmpty[] = "";

}  // namespace

}  // namespace qev

extern "C" {

QEV_API size_t qev_field_count(void) { return qev::kFieldCount; }

QEV_API const qev_field *qev_field_at(size_t i) { return i < qev::kFieldCount ? &qev::kFields[i] : nullptr; }

// Matches the full column, prefix included, and case matters. A null or unknown column gives null.
QEV_API const qev_field *qev_field_named(const char *column) {
  if (!column) return nullptr;
  for (const qev_field &f : qev::kFields)
    if (std::strcmp(f.column, column) == 0) return &f;
  return nullptr;
}

// The group is signed, so both ends are tested before it is used as an index.
QEV_API const char *qev_group_name(int group) {
  return group >= 0 && group < QEV_GROUP_COUNT ? qev::kGroupNames[group] : qev::kEmpty;
}

// The text is not terminated at the returned length, as trailing spaces may follow it, so callers
// must use the length. It lasts only as long as the records do.
QEV_API size_t qev_field_value(const qev_branch_records *b, const qev_field *f, const char **text) {
  if (!text) return 0;
  if (!b || !f) {
    *text = qev::kEmpty;
    return 0;
  }
  // Counted from the start of the whole set, not of the single record.
  const char *p = reinterpret_cast<const char *>(b) + f->branch_offset;
  // A value filling its whole width may have no terminator, so the scan stops at the width. For "
  // AB  " n starts at 6, lead becomes 2, n drops to 4 and the result is 2. A field of spaces alone
  // gives 0.
  size_t n = strnlen(p, f->width);
  size_t lead = 0;
  while (lead < n && p[lead] == ' ') ++lead;
  while (n > lead && p[n - 1] == ' ') --n;
  *text = p + lead;
  return n - lead;
}

}  // extern "C"
