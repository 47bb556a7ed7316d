// The checker of a data-set pair, shared by the files that check its parts:
// check_records.cpp (bacs.qev), check_header.cpp (header directory, tail,
// direct index, extension area), check_indexes.cpp (search directories,
// aliases, redirects, bank codes) and check_validation_tables.cpp (weights,
// substitutions, building societies, IBAN and card tables).  check.cpp runs
// them in order and tests the layout as a whole.
#ifndef QEVBUILD_CHECKER_H
#define QEVBUILD_CHECKER_H

#include "check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "cards/card_table.h"
#include "format/codec.h"
#include "format/datafiles.h"
#include "format/format.h"
#include "format/reader.h"
#include "engine_limits.h"
#include "search/search.h"
#include "text/names.h"

namespace qevbuild {
namespace check_detail {

// The layout of the pair (format.h), in the signed arithmetic of the checks.
constexpr int64_t kRecordBytes = static_cast<int64_t>(qev::kRecordSize);
constexpr int32_t kEndMarker = qev::kEndMarkerSortCode;
constexpr int64_t kDirectIndexEnd = static_cast<int64_t>(qev::kDirectIndexBytes);
constexpr int64_t kHeaderBytes = qev::kHeaderSize;
constexpr int64_t kTailBytes = qev::kTailSize;
constexpr int64_t kExtensionBytes = static_cast<int64_t>(qev::kExtensionSize);
constexpr int64_t kNoPrefixLong = static_cast<int64_t>(qev::kNoPrefixOffset);
constexpr int32_t kMaxSortCode = qev::kMaxSortCode;
constexpr int64_t kRunRow = qev::kRunRowSize;        // directory and run rows, redirect rows
constexpr int64_t kWideRow = qev::kBICRowSize;       // BIC directory and alias rows
constexpr int64_t kBankCodeEntry = qev::kBankCodeEntrySize;
constexpr int64_t kWeightRow = qev::kWeightRowSize;
constexpr int64_t kSubstitutionRow = qev::kSubstitutionRowSize;
constexpr int64_t kBuildingRow = qev::kBuildingRowSize;

inline std::string num(int64_t v) { return std::to_string(v); }

inline std::string sixDigits(int64_t v) {
  if (v < 0 || v > kMaxSortCode) return num(v);
  char out[16];
  std::snprintf(out, sizeof out, "%06d", static_cast<int>(v));
  return out;
}

inline std::string quoted(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

inline std::string slotName(int64_t slot) { return "slot " + num(slot); }

inline bool isSortCode(int64_t v) { return v >= 0 && v <= kMaxSortCode; }

// Bounds-checked view of one file.
class File {
 public:
  explicit File(const std::vector<uint8_t> &bytes) : bytes_(bytes) {}
  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  const uint8_t *span(int64_t offset, int64_t n) const {
    if (offset < 0 || n < 0 || offset > size() || n > size() - offset) return nullptr;
    return bytes_.data() + offset;
  }

 private:
  const std::vector<uint8_t> &bytes_;
};

inline std::string uncrushed(const char *field, size_t width) {
  char out[qev::kUncrushMax];
  qev::uncrush(reinterpret_cast<const unsigned char *>(field), out, static_cast<long>(width));
  return out;
}

// The fields of a branch record the indexes file it under.
struct RecordKeys {
  int32_t sortCode = 0;
  int32_t ownerBankCode = 0;
  int32_t stdCode = 0;
  std::string postcode, bankBIC;
  std::string branchNames[3], bankNames[2], towns[3];
};

enum class DirKind { Postcode, Name, STD, BIC };

// Record numbers as a set of intervals, for membership tests.
struct Intervals {
  std::vector<std::pair<int64_t, int64_t>> iv;  // sorted by start
  std::vector<int64_t> maxEnd;                  // running maximum of the ends

  void finish() {
    std::sort(iv.begin(), iv.end());
    maxEnd.clear();
    int64_t m = std::numeric_limits<int64_t>::min();
    for (const auto &i : iv) maxEnd.push_back(m = std::max(m, i.second));
  }
  bool holds(int64_t rec) const {
    auto it = std::upper_bound(iv.begin(), iv.end(), std::make_pair(rec, std::numeric_limits<int64_t>::max()));
    return it != iv.begin() && maxEnd[static_cast<size_t>(it - iv.begin()) - 1] >= rec;
  }
};

// One directory as read: its rows and the records of each row's runs, for
// the reachability test.  The records a search key reaches are gathered
// once per key, so the test stays linear in the size of the directory.
struct Directory {
  const char *name = "";
  DirKind kind = DirKind::Postcode;
  bool present = false;
  bool usable = false;  // rows sorted, runs readable in order
  std::vector<std::string> keys;
  std::vector<int32_t> codes;  // dialling-code rows
  std::vector<Intervals> rows;
  std::map<std::string, size_t> byKey;  // the key (rendered code) of each row
  std::map<std::string, size_t> byZeroKey;  // dialling codes with their leading zero
  std::map<std::string, Intervals> reached;  // by search key

  // Sorted directories: every row whose key begins with K.  The
  // dialling-code directory: every row whose rendering and K agree as far
  // as the shorter goes.
  bool reaches(const std::string &K, int64_t rec) {
    auto found = reached.find(K);
    if (found == reached.end()) {
      Intervals u;
      auto add = [&](size_t row) { u.iv.insert(u.iv.end(), rows[row].iv.begin(), rows[row].iv.end()); };
      const std::map<std::string, size_t> &m = kind == DirKind::STD && !K.empty() && K[0] == '0' ? byZeroKey : byKey;
      if (kind == DirKind::STD)
        for (size_t len = 1; len < K.size(); ++len) {
          auto it = m.find(K.substr(0, len));
          if (it != m.end()) add(it->second);
        }
      for (auto it = m.lower_bound(K); it != m.end() && it->first.compare(0, K.size(), K) == 0; ++it) add(it->second);
      u.finish();
      found = reached.emplace(K, std::move(u)).first;
    }
    return found->second.holds(rec);
  }
};

class Checker {
 public:
  Checker(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi, const CheckOptions &options,
          CheckReport *report)
      : bacs_(bacs), bacsi_(bacsi), options_(options), r_(*report) {}

  void run();

 private:
  File bacs_, bacsi_;
  CheckOptions options_;
  CheckReport &r_;
  datasetType set_{};
  int32_t version_ = 0;
  int64_t count_ = 0;
  int64_t endMarker_ = 0;   // record number of the first end marker, 0 for none
  int64_t lastBranch_ = 0;  // last record a scan can reach before the end marker
  int64_t tailStart_ = 0;   // where the tail begins (the file size without one)
  std::vector<RecordKeys> recs_;  // by record number; [0] and [1] unused

  // Where a table that starts at `pos` must end: before the extension area
  // when that follows it, and before the tail.
  int64_t limitAfter(int64_t pos) const {
    int64_t limit = tailStart_;
    const int64_t area = static_cast<int64_t>(set_.crushRec2Pos) - 1;
    if (version_ >= qev::kTailFormatVersion && set_.crushRec2Pos > 0 && area > pos) limit = std::min(limit, area);
    return limit;
  }

  // A read of a table row: only between the direct index and the tail.
  // On a refusal missWhat_ says where the row lies.
  std::string missWhat_;
  const uint8_t *rowAt(int64_t offset, int64_t n) {
    if (offset < 0) {
      missWhat_ = "lies before the start of bacsi.qev";
    } else if (offset < kDirectIndexEnd) {
      missWhat_ = "lies over the header or the direct index";
    } else if (!bacsi_.span(offset, n)) {
      missWhat_ = "lies past the end of bacsi.qev";
    } else if (offset + n > tailStart_) {
      missWhat_ = "lies in the tail of bacsi.qev";
    } else {
      return bacsi_.span(offset, n);
    }
    return nullptr;
  }

  // The bytes each table that read whole takes, for the overlap test.
  struct Extent {
    int64_t begin, end;
    std::string table;
  };
  std::vector<Extent> extents_;
  void extent(const std::string &table, int64_t begin, int64_t end) {
    if (end > begin) extents_.push_back({begin, end, table});
  }
  void checkOverlaps();

  void fault(const std::string &table, const std::string &where, const std::string &what) {
    r_.faults.push_back({table, where, what});
  }
  std::string recordName(int64_t n) const {
    std::string s = "record " + num(n);
    if (n >= 2 && n < static_cast<int64_t>(recs_.size())) s += " (sort code " + sixDigits(recs_[n].sortCode) + ")";
    return s;
  }
  bool isBranchRecord(int64_t n) const { return n >= 2 && n <= lastBranch_; }

  void checkRecords();

  bool checkContainer();
  void checkPairStamp();

  void checkDirectIndex();

  void checkExtension();

  bool runRow(int64_t slot, int64_t *start, int64_t *recs);

  std::pair<int64_t, int64_t> checkRun(const char *table, int64_t slot, int64_t start, int64_t recs);

  void readDirectory(Directory *d, const char *name, DirKind kind, int32_t head, int32_t bound);

  void checkReachable(Directory *dirs);

  void checkAliases();

  void checkRedirects();

  void checkBankCodeIndex();

  bool rowTableWalkable(const char *table, int64_t start, int64_t recs, const char *checks);
  // A validation table the data set lacks (or that holds no rows): a fault,
  // or a note when options_ allow it.  `checks` is what the engine then
  // cannot check ("account", ...).
  void validationTableMissing(const char *table, bool empty, const char *checks);

  // Walks rows `start` to `start + recs` of `rowSize` bytes: the counted rows
  // and the row past the count, which the lookups examine too.  `visit(n,
  // where, row, past)` checks one row; a row that cannot be read ends the
  // walk with a fault, a whole walk records the table's extent.
  template <typename Visit>
  void walkCountedRows(const char *table, int64_t start, int64_t recs, int64_t rowSize, Visit visit) {
    for (int64_t n = start; n <= start + recs; ++n) {
      const bool past = n == start + recs;
      const std::string where = "row " + num(n);
      const uint8_t *row = rowAt((n - 1) * rowSize, rowSize);
      if (!row) {
        fault(table, where,
              std::string(past ? "the row past the count, which the lookup examines too," : "the row") +
                  " " + missWhat_);
        return;
      }
      visit(n, where, row, past);
    }
    extent(table, (start - 1) * rowSize, (start + recs) * rowSize);
  }

  void checkWeights();

  void checkSubstitutions();

  void checkBuildingSocieties();

  void checkIbanTable();

  void checkCardTable();
};

}  // namespace check_detail
}  // namespace qevbuild

#endif
