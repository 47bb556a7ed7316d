/*
 * Runs all checks on a data set pair and gathers what they find in one CheckReport. Checker::run
 * decodes the header first, because the later checks follow its pointers, and compares the
 * collected table extents last. checkDataset works on bytes in memory, while checkDatasetFolder
 * loads both files, calls it and adds the faults of the search index.
 */
#include "check.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "checker.h"
#include "search_index_file.h"

namespace qevbuild {
namespace check_detail {

void Checker::run() {
  checkRecords();
  // Fails only when bacsi.qev is shorter than its header: set_ is then not decoded and there are
  // no pointers to follow.
  if (!checkContainer()) return;
  checkDirectIndex();
  checkExtension();
  Directory dirs[6];
  readDirectory(&dirs[0], "postcode index", DirKind::Postcode, set_.pCodeIndex, set_.pCodeIndexEnd);
  readDirectory(&dirs[1], "branch-name index", DirKind::Name, set_.branchIndex, set_.branchIndexEnd);
  readDirectory(&dirs[2], "bank-name index", DirKind::Name, set_.bankIndex, set_.bankIndexEnd);
  readDirectory(&dirs[3], "town index", DirKind::Name, set_.townIndex, set_.townIndexEnd);
  readDirectory(&dirs[4], "dialling-code index", DirKind::STD, set_.STDIndex, set_.STDIndexEnd);
  readDirectory(&dirs[5], "BIC index", DirKind::BIC, set_.BICIndex, set_.BICIndexEnd);
  checkReachable(dirs);
  checkAliases();
  checkRedirects();
  checkBankCodeIndex();
  checkWeights();
  checkSubstitutions();
  checkBuildingSocieties();
  checkIbanTable();
  checkCardTable();
  checkOverlaps();
}

// Needs the extents the earlier checks recorded. After sorting by start, comparing neighbours is
// enough to detect an overlap: if two extents overlap, the first also reaches into the one right
// after it. Ends are exclusive, so 0 to 10 followed by 10 to 20 is no fault.
void Checker::checkOverlaps() {
  std::sort(extents_.begin(), extents_.end(),
            [](const Extent &a, const Extent &b) { return a.begin < b.begin || (a.begin == b.begin && a.end < b.end); });
  for (size_t i = 1; i < extents_.size(); ++i) {
    const Extent &a = extents_[i - 1], &b = extents_[i];
    if (b.begin < a.end)
      fault("layout", "bytes " + num(b.begin) + " to " + num(std::min(a.end, b.end) - 1),
            a.table + " (bytes " + num(a.begin) + " to " + num(a.end - 1) + ") and " + b.table + " (bytes " +
                num(b.begin) + " to " + num(b.end - 1) + ") overlap");
  }
}

}  // namespace check_detail

std::string formatFault(const CheckFault &f) {
  return f.table + (f.where.empty() ? std::string() : ", " + f.where) + ": " + f.what;
}

CheckReport checkDataset(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi) {
  CheckReport report;
  check_detail::Checker(bacs, bacsi, &report).run();
  return report;
}

namespace {

bool readWhole(const std::string &path, std::vector<uint8_t> *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool checkDatasetFolder(const std::string &dir, CheckReport *report, std::string *error) {
  // An empty dir stays empty, so the files are looked up in the current directory instead of the
  // root.
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  std::vector<uint8_t> bacs, bacsi;
  for (const auto &file : {std::make_pair(qev::kBacsName, &bacs), std::make_pair(qev::kBacsiName, &bacsi)}) {
    if (!readWhole(base + file.first, file.second)) {
      *error = base + file.first + ": cannot be read; the folder holds no data set";
      *report = CheckReport();
      return false;
    }
  }
  *report = checkDataset(bacs, bacsi);
  // Done here and not in checkDataset because this check also takes the folder path.
  for (const std::string &fault : checkSearchIndex(bacs, bacsi, base))
    report->faults.push_back({"search index", "", fault});
  return true;
}

}  // namespace qevbuild
