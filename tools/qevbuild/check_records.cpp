// bacs.qev: its records, the version record and the end marker.
#include "checker.h"

namespace qevbuild {
namespace check_detail {

// bacs.qev: whole records, the version record, the end marker.
void Checker::checkRecords() {
  const int64_t size = bacs_.size();
  // Integer division drops a partial record at the end, so the spans read below stay within whole
  // records.
  count_ = size / kRecordBytes;
  r_.records = count_;
  if (size % kRecordBytes)
    fault("bacs.qev", "", num(size % kRecordBytes) + " bytes after the last whole record are never read");
  if (count_ > qev::kMaxRecords)
    fault("bacs.qev", "",
          num(count_) + " records: record keys stop at " + num(qev::kMaxRecords) + ", so records " +
              num(qev::kMaxRecords + 1) + " to " + num(count_) +
              " are presented under keys that name another record or another data set");
  if (count_ < 1) {
    fault("bacs.qev", "", "holds no whole record: a data set needs the version record and the end marker");
    return;
  }
  version_ = qev::le32(bacs_.span(0, 4));
  if (version_ < qev::kFirstFormatVersion)
    fault("bacs.qev", "record 1", "format version " + num(version_) + " is below 1000: the engine refuses the data set");
  // One extra element lets recs_ be indexed by record number, which starts at 1. Elements 0 and 1
  // are never filled: there is no record 0, and record 1 holds the version.
  recs_.resize(static_cast<size_t>(count_) + 1);
  for (int64_t n = 2; n <= count_; ++n) {
    CrushRec c;
    qev::decodeCrushRec(bacs_.span((n - 1) * kRecordBytes, kRecordBytes), &c);
    RecordKeys &k = recs_[static_cast<size_t>(n)];
    k.sortCode = static_cast<int32_t>(c.sortCode);
    if (k.sortCode == kEndMarker) {
      // The first marker wins, because that is where a scan stops. Records after it are still
      // decoded, but lastBranch_ keeps them out of the later checks.
      if (!endMarker_) endMarker_ = n;
      continue;
    }
    k.ownerBankCode = static_cast<int32_t>(c.ownerBankCode);
    k.stdCode = static_cast<int32_t>(c.stdCode);
    k.postcode = uncrushed(c.postcode, sizeof c.postcode);
    k.bankBIC = uncrushed(c.bankBIC, sizeof c.bankBIC);
    k.branchNames[0] = uncrushed(c.branchName, sizeof c.branchName);
    k.branchNames[1] = uncrushed(c.branchName2, sizeof c.branchName2);
    k.branchNames[2] = uncrushed(c.shortBranchTitle, sizeof c.shortBranchTitle);
    k.bankNames[0] = uncrushed(c.ownerBankShortName, sizeof c.ownerBankShortName);
    k.bankNames[1] = uncrushed(c.ownerBankFullName, sizeof c.ownerBankFullName);
    k.towns[0] = uncrushed(c.town, sizeof c.town);
    k.towns[1] = uncrushed(c.minorLocationName, sizeof c.minorLocationName);
    k.towns[2] = uncrushed(c.majorLocationName, sizeof c.majorLocationName);
  }
  if (count_ < 2) {
    fault("bacs.qev", "", "holds only the version record: the end marker is missing");
    // With no branch records lastBranch_ is 0, so loops that run from record 2 to lastBranch_ do
    // nothing.
    lastBranch_ = 0;
    return;
  }
  if (!endMarker_) {
    fault("bacs.qev", "record " + num(count_),
          "no record holds the end marker (sort code 1000000): the last record should");
    // Without a marker the whole file is taken as branch records, so the index checks can still
    // run.
    lastBranch_ = count_;
  } else {
    // A marker in record 2 gives lastBranch_ 1, which again means no branches. Markers never fall
    // in the range 2 to lastBranch_, so the sort-code test below does not report them.
    lastBranch_ = endMarker_ - 1;
    if (endMarker_ != count_)
      fault("bacs.qev", "record " + num(endMarker_),
            "the end marker is not the last record: records " + num(endMarker_ + 1) + " to " + num(count_) +
                " lie after it, where no scan goes");
  }
  for (int64_t n = 2; n <= lastBranch_; ++n)
    if (!isSortCode(recs_[static_cast<size_t>(n)].sortCode))
      fault("bacs.qev", "record " + num(n),
            "sort code " + num(recs_[static_cast<size_t>(n)].sortCode) + " is not six digits");
}

}  // namespace check_detail
}  // namespace qevbuild
