#include "record_writer.h"

#include <cstring>

#include "crush_writer.h"

namespace qevbuild {

namespace {

// Writes each field at its stored offset, remembering the first failure.
struct FieldWriter {
  uint8_t *out;
  std::string *error;
  bool ok = true;

  void put(const qev::FieldInfo &f, int32_t v) { putLE32(out + f.offset, v); }
  void put(const qev::FieldInfo &f, char c) { out[f.offset] = static_cast<uint8_t>(c); }
  void put(const qev::FieldInfo &f, uint8_t b) { out[f.offset] = b; }
  void put(const qev::FieldInfo &f, const std::string &value) {
    std::string why;
    if (!packText(value, f.width, f.shown, out + f.offset, &why) && ok) {
      *error = std::string(f.name) + ": " + why;
      ok = false;
    }
  }
};

}  // namespace

bool packBranchRecord(const BranchRecord &r, uint8_t *out, std::string *error) {
  std::memset(out, 0, kRecordSize);
  FieldWriter w{out, error};
#define QEVBUILD_PACK(name, kind, width, shown) w.put(qev::fieldInfo(qev::BranchField::name), r.name);
  QEV_BRANCH_FIELDS(QEVBUILD_PACK)
#undef QEVBUILD_PACK
  return w.ok;
}

void packBranchExtension(const BranchExtension &e, uint8_t *out) {
  std::memset(out, 0, kExtensionSize);
  std::string unused;
  FieldWriter w{out, &unused};
#define QEVBUILD_PACK(name, kind, width, shown) w.put(qev::fieldInfo(qev::ExtensionField::name), e.name);
  QEV_EXTENSION_FIELDS(QEVBUILD_PACK)
#undef QEVBUILD_PACK
}

int32_t dateNumber(int day, int month, int year) { return day * 100000 + month * 1000 + (year - 1800); }

namespace {
bool allDigits(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

bool phoneNumberValue(const std::string &written, int32_t *value) {
  // A number without a leading zero is stored as itself; one that begins with
  // zeros keeps them behind a leading 1, stored negative.
  if (!allDigits(written) || written.size() > 9) return false;
  if (written[0] != '0') {
    *value = static_cast<int32_t>(std::stol(written));
    return true;
  }
  *value = -static_cast<int32_t>(std::stol("1" + written));
  return true;
}

bool diallingCodeValue(const std::string &written, int32_t *value) {
  // "0" and digits is stored as the digits; a code without its leading zero
  // is stored negative.
  if (!allDigits(written) || written.size() > 10) return false;
  if (written[0] == '0') {
    // A second leading zero has no stored form.
    if (written.size() == 1 || written[1] == '0') return false;
    *value = static_cast<int32_t>(std::stol(written.substr(1)));
    return true;
  }
  if (written.size() > 9) return false;
  *value = -static_cast<int32_t>(std::stol(written));
  return true;
}

}  // namespace qevbuild
