/*
 * Turns a branch CSV into the two files of a data set, and presents a data set as such a CSV
 * again. Compiling passes the CSV reader's records through the bank-code index to the writer and
 * stops at the first step that fails. Dumping works on the engine's own shared state: it closes
 * what is open, sets the data path, positions on one record at a time and has the presentation
 * functions fill the fields, so each row depends on the JumpToRecord before it.
 */
#include "core/engine_state.h"
#include "branch_directory.h"

#include <cstdio>
#include <cstdlib>

#include "bank_code_index.h"
#include "branch_csv.h"
#include "lock.h"
#include "state/registry.h"
#include "engine_limits.h"
#include "qevbank.h"

namespace qevbuild {

bool buildBranchDataset(const std::vector<BranchRecord> &branches, DatasetImage *image, std::string *error) {
  DatasetSource source;
  source.formatVersion = 2000;
  source.withExtension = true;
  source.branches = branches;
  if (!addBankCodeIndex(&source, error)) return false;
  return buildDataset(source, image, error);
}

bool compileBranchDirectory(const std::string &csvPath, DatasetImage *image, std::vector<std::string> *errors) {
  BranchDirectory directory;
  if (!readBranchCsv(csvPath, &directory)) {
    *errors = directory.errors;
    return false;
  }
  std::string error;
  if (!buildBranchDataset(directory.branches, image, &error)) {
    *errors = {csvPath + ": " + error};
    return false;
  }
  errors->clear();
  return true;
}

namespace {

// A presented field without its padding.  A raw character field may hold a
// zero byte; it reads as a space.
std::string fieldText(const char *field, size_t width) {
  std::string s(field, width);
  for (char &c : s)
    if (c == '\0') c = ' ';
  // A field of nothing but spaces has no first character to find and gives an empty text. For "
  // AB " b is 2 and the last character is at 3, so two characters are kept.
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return fieldText(field, N);
}
std::string fieldText(const char &c) { return fieldText(&c, 1); }

using Presented = PresentedBranch;

// The values of a row, in column order.
std::vector<std::string> valuesOf(const Presented &p) {
#define QEVBUILD_COLUMN_VALUE(column, record, field) fieldText(p.record.field),
  return {QEVBUILD_BRANCH_COLUMNS(QEVBUILD_COLUMN_VALUE)};
#undef QEVBUILD_COLUMN_VALUE
}

void appendRow(const std::vector<std::string> &fields, std::string *csv) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) *csv += ',';
    *csv += csvQuoted(fields[i]);
  }
  *csv += '\n';
}

std::string withSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

bool dumpBranchDirectory(const std::string &dir, std::string *csv, std::string *error) {
  const std::string path = withSeparator(dir);
  // VQDir also needs room for the ending zero byte, so the longest path accepted is one short of
  // its size. The separator added above counts towards it.
  if (path.size() >= sizeof VQDir) {
    *error = dir + ": the path is longer than the engine's " + std::to_string(sizeof VQDir - 1) + " characters";
    return false;
  }
  closeData();
  SetDataPath(path.c_str());
  csv->clear();
  appendRow(branchColumns(), csv);
  // Keys above 100000 address another data set, so record numbers stop below.
  for (long n = 2;; ++n) {
    // Tested before the jump, so that no number above the limit is passed as a record number.
    if (n > qev::kMaxRecords) {
      *error = dir + ": more branch records than record keys can address";
      closeData();
      return false;
    }
    const long rc = JumpToRecord(n);
    if (rc == QEV_ERR_OPENING_FILES) {
      *error = dir + ": holds no data set the engine can open";
      closeData();
      return false;
    }
    if (rc != QEV_OK) break;
    {
      qev::EngineLock lock;
      tlsType *S = nullptr;
      qev::getTls(&S);
      // The end marker can be positioned on like a branch. Its sort code gives it away, and the
      // loop must leave before it is presented as a row.
      if (S->crushed.sortCode == kEndMarkerSortCode) break;
    }
    Presented p;
    GetBankRecord(&p.bank);
    GetBACSRecord(&p.bacs);
    GetCHAPSRecord(&p.chaps);
    GetCCCCRecord(&p.cccc);
    GetFPSRecord(&p.fps);
    appendRow(valuesOf(p), csv);
  }
  closeData();
  return true;
}

}  // namespace qevbuild
