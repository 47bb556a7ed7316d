/*
 * Runs every check over a pair of data files and gathers what they find in one report. The records
 * and the header are read first, because the later checks rely on what those two leave in the
 * checker's shared state. Tables register the bytes they cover as they are checked, and the last
 * step compares those extents. The folder form loads both files, runs the same checks in memory
 * and then adds the faults of the search index.
 */
#include "check.h"

#include <algorithm>

#include "checker.h"
#include "input_file.h"
#include "input_limits.h"
#include "search_index_file.h"

namespace qevbuild {
namespace check_detail {

void Checker::run() {
  checkRecords();
  // Without a whole header the table positions were never decoded, so the run ends here and keeps
  // the record faults already found.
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

void Checker::checkOverlaps() {
  // In order of their start, an overlap shows as a table that begins before its predecessor ends.
  // Ends are exclusive: 100 to 200 followed by 200 to 300 is no fault, while 100 to 200 followed
  // by 150 to 300 reports bytes 150 to 199.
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

CheckReport checkDataset(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi,
                         const CheckOptions &options) {
  CheckReport report;
  check_detail::Checker(bacs, bacsi, options, &report).run();
  return report;
}

bool checkDatasetFolder(const std::string &dir, CheckReport *report, std::string *error,
                        const CheckOptions &options) {
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  std::vector<uint8_t> bacs, bacsi;
  for (const auto &file : {std::make_pair(qev::kBacsName, &bacs), std::make_pair(qev::kBacsiName, &bacsi)}) {
    if (!qevtools::readInputFile(base + file.first, kMaxDataFileBytes, file.second, error)) {
      *error += "; the folder holds no data set";
      *report = CheckReport();
      return false;
    }
  }
  *report = checkDataset(bacs, bacsi, options);
  // These are appended after the assignment above, which replaces the whole report.
  for (const std::string &fault : checkSearchIndex(bacs, bacsi, base))
    report->faults.push_back({"search index", "", fault});
  return true;
}

}  // namespace qevbuild
