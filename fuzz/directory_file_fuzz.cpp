// The industry directory file through its reader and the branch rules: any
// input is either refused with at least one error, or read into branches,
// each of which packs into its stored record; nothing crashes, and the
// reader takes no more branches than the input has lines.
//
// The input: a first byte whose lowest bit chooses the form of the rest.
//   0: the rest is the file itself.
//   1: edits of a well-formed office of the 96-field layout, each a byte
//      (the field, modulo 96) and the bytes of its new text up to a 0xFF;
//      a field byte of 0xFE ends the office and starts the next (at most 8).
//      This reaches the conversions and the rules of each column far more
//      often than raw text does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "directory_file.h"
#include "directory_layout.h"
#include "fuzz_support.h"
#include "record_writer.h"

namespace {

const qevbuild::DirectoryLayout &layout() {
  static const qevbuild::DirectoryLayout l = [] {
    qevbuild::DirectoryLayout out;
    std::vector<std::string> errors;
    if (!qevbuild::readDirectoryLayout(QEV_DIRECTORY_LAYOUT, &out, &errors)) std::abort();
    return out;
  }();
  return l;
}

std::vector<std::string> baseOffice() {
  std::vector<std::string> f(96);
  f[0] = "401276", f[5] = "Northern Example", f[6] = "Northern Example Bank PLC", f[8] = "0101";
  f[14] = "M", f[15] = "25/12/1980", f[26] = "DR", f[38] = "D", f[60] = "M", f[78] = "Leeds Briggate";
  f[90] = "LS1", f[91] = "6HD", f[92] = "0113", f[93] = "4960123";
  return f;
}

std::string structured(qevfuzz::Input &in) {
  std::string text;
  std::vector<std::string> office = baseOffice();
  int offices = 0;
  auto flush = [&] {
    for (size_t i = 0; i < office.size(); ++i) text += (i ? "\t" : "") + office[i];
    text += "\n";
    office = baseOffice();
    ++offices;
  };
  while (in.left() > 0 && offices < 8) {
    const uint8_t field = in.u8();
    if (field == 0xFE) {
      flush();
      continue;
    }
    office[field % 96] = in.until(0xFF);
  }
  if (offices < 8) flush();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const uint8_t form = in.u8();
  std::string text;
  if (form & 1) {
    text = structured(in);
  } else {
    const std::vector<uint8_t> rest = in.rest();
    text.assign(rest.begin(), rest.end());
  }
  qevbuild::DirectoryFile file;
  const bool read = qevbuild::parseDirectoryFile(text, "fuzz.txt", layout(), &file);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (!read) {
    if (file.directory.errors.empty() || !file.directory.branches.empty()) std::abort();
    return 0;
  }
  if (!file.directory.errors.empty() || file.directory.branches.size() > lines ||
      file.directory.lines.size() != file.directory.branches.size())
    std::abort();
  for (const qevbuild::BranchRecord &r : file.directory.branches) {
    uint8_t record[qevbuild::kRecordSize];
    std::string error;
    if (!qevbuild::packBranchRecord(r, record, &error)) std::abort();
  }
  return 0;
}
