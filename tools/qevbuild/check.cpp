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

#include "dataset/codec.h"
#include "dataset/datafiles.h"
#include "dataset/reader.h"
#include "engine_limits.h"
#include "search/search.h"
#include "text/names.h"

namespace qevbuild {

namespace {

constexpr int64_t kRecordBytes = QEV_RECORD_SIZE;
constexpr int32_t kEndMarker = 1000000;
constexpr int64_t kDirectIndexEnd = 9999 * 4;
constexpr int64_t kHeaderBytes = 103;
constexpr int64_t kTailBytes = 112;
constexpr int64_t kExtensionBytes = QEV_RECORD2_SIZE;
constexpr int64_t kNoPrefixLong = 399;
constexpr int32_t kMaxSortCode = 999999;

std::string num(int64_t v) { return std::to_string(v); }

std::string sixDigits(int64_t v) {
  if (v < 0 || v > kMaxSortCode) return num(v);
  char out[16];
  std::snprintf(out, sizeof out, "%06d", static_cast<int>(v));
  return out;
}

std::string quoted(const std::string &s) {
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

std::string slotName(int64_t slot) { return "slot " + num(slot); }

bool isSortCode(int64_t v) { return v >= 0 && v <= kMaxSortCode; }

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

std::string uncrushed(const char *field, size_t width) {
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
  Checker(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi, CheckReport *report)
      : bacs_(bacs), bacsi_(bacsi), r_(*report) {}

  void run() {
    checkRecords();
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

 private:
  File bacs_, bacsi_;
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
  void checkOverlaps() {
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

  void fault(const std::string &table, const std::string &where, const std::string &what) {
    r_.faults.push_back({table, where, what});
  }
  std::string recordName(int64_t n) const {
    std::string s = "record " + num(n);
    if (n >= 2 && n < static_cast<int64_t>(recs_.size())) s += " (sort code " + sixDigits(recs_[n].sortCode) + ")";
    return s;
  }
  bool isBranchRecord(int64_t n) const { return n >= 2 && n <= lastBranch_; }

  // bacs.qev: whole records, the version record, the end marker.
  void checkRecords() {
    const int64_t size = bacs_.size();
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
    recs_.resize(static_cast<size_t>(count_) + 1);
    for (int64_t n = 2; n <= count_; ++n) {
      CrushRec c;
      qev::decodeCrushRec(bacs_.span((n - 1) * kRecordBytes, kRecordBytes), &c);
      RecordKeys &k = recs_[static_cast<size_t>(n)];
      k.sortCode = static_cast<int32_t>(c.sortCode);
      if (k.sortCode == kEndMarker) {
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
      lastBranch_ = 0;
      return;
    }
    if (!endMarker_) {
      fault("bacs.qev", "record " + num(count_),
            "no record holds the end marker (sort code 1000000): the last record should");
      lastBranch_ = count_;
    } else {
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

  // bacsi.qev: header, tail and signature.
  bool checkContainer() {
    const int64_t size = bacsi_.size();
    if (size < kHeaderBytes) {
      fault("header", "", "bacsi.qev is " + num(size) + " bytes, shorter than its header directory (103)");
      return false;
    }
    qev::decodeHeader(bacsi_.span(0, kHeaderBytes), &set_);
    if (size < kDirectIndexEnd)
      fault("direct index", "", "bacsi.qev is " + num(size) + " bytes and ends inside the direct index (39996)");
    tailStart_ = size;
    if (version_ >= qev::kTailFormatVersion) {
      if (size < kTailBytes) {
        fault("tail", "", "bacsi.qev is " + num(size) + " bytes, shorter than the tail (112)");
      } else {
        tailStart_ = size - kTailBytes;
        const uint8_t *tail = bacsi_.span(tailStart_, kTailBytes);
        set_.crushRec2Pos = qev::le32(tail);
        set_.crushRec2Len = qev::le32(tail + 4);
        set_.ibanCountry = qev::le32(tail + 8);
        if (version_ >= qev::kSignedFormatVersion &&
            std::memcmp(tail + kTailBytes - 5, qev::kTailSignature, 5) != 0)
          fault("tail", "last 5 bytes",
                "not the signature 2D 4E 20 55 3F, which format " + num(version_) + " requires");
      }
    }
    return true;
  }

  // Each entry of the direct index names the first record of its block.
  void checkDirectIndex() {
    std::vector<int64_t> first(10000, 0), last(10000, 0);
    std::vector<bool> split(10000, false);
    for (int64_t n = 2; n <= lastBranch_; ++n) {
      const int32_t sc = recs_[static_cast<size_t>(n)].sortCode;
      if (!isSortCode(sc)) continue;
      const size_t p = static_cast<size_t>(sc / 100);
      if (!first[p]) {
        first[p] = n;
      } else if (last[p] != n - 1 && !split[p]) {
        split[p] = true;
        fault("bacs.qev", recordName(n),
              "lies apart from the rest of block " + sixDigits(sc).substr(0, 4) + " (which starts at record " +
                  num(first[p]) + "): a sort-code search stops before it");
      }
      last[p] = n;
    }
    for (size_t p = 1; p <= 26; ++p)
      if (first[p])
        fault("direct index", recordName(first[p]),
              "block " + sixDigits(static_cast<int64_t>(p) * 100).substr(0, 4) +
                  " has its entry under the header directory: a sort-code search cannot find it");
    const bool noPrefixLong = !first[100] && !first[101];
    if (noPrefixLong) {
      if (const uint8_t *v = bacsi_.span(kNoPrefixLong, 4)) {
        const int64_t got = qev::le32(v);
        if (got != first[0])
          fault("direct index", "byte 399",
                "names record " + num(got) + "; the first record of sort codes 000000 to 000099 is " +
                    (first[0] ? "record " + num(first[0]) : std::string("none (0)")));
      }
    } else if (first[0]) {
      r_.notes.push_back("sort codes 000000 to 000099 (from record " + num(first[0]) +
                         ") cannot be found by sort code: the entries of blocks 0100 and 0101 decide the long at "
                         "byte 399");
    }
    for (size_t p = 27; p <= 9999; ++p) {
      if ((p == 100 || p == 101) && noPrefixLong && first[0]) continue;  // overlaid by the long at 399
      const uint8_t *v = bacsi_.span(static_cast<int64_t>(p - 1) * 4, 4);
      if (!v) break;  // reported with the file size
      const int64_t got = qev::le32(v);
      if (got == first[p]) continue;
      const std::string block = "block " + sixDigits(static_cast<int64_t>(p) * 100).substr(0, 4);
      if (!first[p])
        fault("direct index", block, "names record " + num(got) + ", but no record has a sort code in the block");
      else
        fault("direct index", block,
              "names " + (got ? "record " + num(got) : std::string("no record")) +
                  "; the first record of the block is record " + num(first[p]));
    }
  }

  void checkExtension() {
    if (version_ < qev::kTailFormatVersion || tailStart_ == bacsi_.size() || set_.crushRec2Pos == 0) return;
    const int64_t pos = set_.crushRec2Pos, stride = set_.crushRec2Len;
    if (pos < 1) {
      fault("extension area", "tail", "position " + num(pos) + " lies before the start of bacsi.qev");
      return;
    }
    if (stride < kExtensionBytes) {
      fault("extension area", "tail", "stride " + num(stride) + " is below the 35 bytes of an entry");
      return;
    }
    if (pos - 1 < kDirectIndexEnd)
      fault("extension area", "tail", "position " + num(pos) + " lies over the direct index");
    const int64_t end = pos - 1 + (count_ - 1) * stride + kExtensionBytes;
    if (end > bacsi_.size())
      fault("extension area", "record " + num(count_),
            "its entry ends at byte " + num(end) + ", past the end of bacsi.qev (" + num(bacsi_.size()) + ")");
    else if (end > tailStart_)
      fault("extension area", "record " + num(count_), "its entry ends at byte " + num(end) + ", inside the tail");
    else
      extent("extension area", pos - 1, end);
  }

  // A run row: its first record and count; false past the file.
  bool runRow(int64_t slot, int64_t *start, int64_t *recs) {
    const uint8_t *p = rowAt((slot - 1) * 6, 6);
    if (!p) return false;
    *start = qev::le32(p);
    *recs = qev::le16(p + 4);
    return true;
  }

  // A run must stay among the branch records.  Returns the records it adds
  // (clipped to the file), empty when it adds none.
  std::pair<int64_t, int64_t> checkRun(const char *table, int64_t slot, int64_t start, int64_t recs) {
    const std::string where = "run " + slotName(slot);
    if (recs < 1) {
      fault(table, where, "a run of " + num(recs) + " records (a run holds at least one)");
      recs = 1;  // the engine still yields its first record
    }
    const int64_t end = start + recs - 1;
    if (start < 2)
      fault(table, where, "starts at record " + num(start) + ", before the first branch record (2)");
    if (end > count_)
      fault(table, where,
            "records " + num(start) + " to " + num(end) + " run past the last record of bacs.qev (" + num(count_) + ")");
    else if (endMarker_ && start <= endMarker_ && endMarker_ <= end)
      fault(table, where,
            "records " + num(start) + " to " + num(end) + " take in the end marker (record " + num(endMarker_) +
                "), which ends the scan");
    return {std::max<int64_t>(start, 2), std::min(end, lastBranch_)};
  }

  void readDirectory(Directory *d, const char *name, DirKind kind, int32_t head, int32_t bound) {
    d->name = name;
    d->kind = kind;
    if (head == 0 && bound == 0) {
      r_.notes.push_back(std::string(name) + ": not in the data set");
      return;
    }
    d->present = true;
    const int64_t rowSize = kind == DirKind::BIC ? 12 : 6;
    const int64_t first = kind == DirKind::BIC ? head : static_cast<int64_t>(head) + 1;
    const int64_t last = bound;
    if (first < 1) {
      fault(name, "header", "first slot " + num(first) + " lies before the start of bacsi.qev");
      return;
    }
    if (last < first - 1) {
      fault(name, "header", "last slot " + num(last) + " lies before the first slot " + num(first));
      return;
    }
    if (last == first - 1) return;  // an empty directory: no row is ever read
    std::vector<int64_t> pointers;
    bool ordered = true, sorted = true;
    for (int64_t s = first; s <= last + 1; ++s) {
      const bool trailing = s == last + 1;
      const uint8_t *row = rowAt((s - 1) * rowSize, rowSize);
      if (!row) {
        fault(name, slotName(s),
              std::string(trailing ? "the trailing row, which ends the last prefix's runs," : "the row") +
                  " " + missWhat_);
        return;
      }
      std::string key;
      int32_t code = 0;
      int64_t pointer = 0;
      switch (kind) {
        case DirKind::Postcode:
          key.assign(reinterpret_cast<const char *>(row), strnlen(reinterpret_cast<const char *>(row), 2));
          pointer = qev::le32(row + 2);
          break;
        case DirKind::Name:
          key.assign(reinterpret_cast<const char *>(row), strnlen(reinterpret_cast<const char *>(row), 3));
          pointer = static_cast<int64_t>(row[3]) * 65536 + static_cast<uint16_t>(qev::le16(row + 4));
          break;
        case DirKind::STD:
          code = qev::le16(row);
          key = num(code);
          pointer = qev::le32(row + 2);
          break;
        case DirKind::BIC: {
          char text[qev::kUncrushMax];
          qev::uncrush(row, text, 6);
          key = text;
          pointer = qev::le32(row + 6);
          break;
        }
      }
      if (!trailing && !d->keys.empty()) {
        const bool after = kind == DirKind::STD ? code > d->codes.back() : key.compare(d->keys.back()) > 0;
        if (!after) sorted = false;
        if (!after)
          fault(name, slotName(s),
                "key " + quoted(key) + " does not sort after the previous row's " + quoted(d->keys.back()));
      }
      if (pointer < 1) {
        fault(name, slotName(s), "run pointer " + num(pointer) + " lies before the first slot");
        ordered = false;
      } else if (!pointers.empty() && pointer <= pointers.back()) {
        fault(name, slotName(s),
              std::string(trailing ? "the trailing row's" : "the") + " run pointer " + num(pointer) +
                  " is not above the previous row's " + num(pointers.back()) + ": the previous prefix has no runs");
        ordered = false;
      }
      pointers.push_back(pointer);
      if (!trailing) {
        d->keys.push_back(key);
        d->codes.push_back(code);
      }
    }
    const size_t rows = d->keys.size();
    d->rows.assign(rows, {});
    if (!ordered) return;  // runs cannot be told apart; the faults above say why
    for (size_t i = 0; i < rows; ++i) {
      for (int64_t slot = pointers[i]; slot < pointers[i + 1]; ++slot) {
        int64_t start = 0, recs = 0;
        if (!runRow(slot, &start, &recs)) {
          fault(name, "run " + slotName(slot), missWhat_);
          return;
        }
        const auto added = checkRun(name, slot, start, recs);
        if (added.first <= added.second) d->rows[i].iv.push_back(added);
      }
    }
    if (!sorted) return;  // keys repeat: which row a search opens is not clear
    for (size_t i = 0; i < rows; ++i) {
      d->rows[i].finish();
      d->byKey.emplace(d->keys[i], i);
      if (kind == DirKind::STD) d->byZeroKey.emplace("0" + d->keys[i], i);
    }
    d->usable = true;
    extent(name, (first - 1) * rowSize, std::max((last + 1) * rowSize, (pointers.back() - 1) * 6));
  }

  // A search for a record's own field value must reach the record through
  // the index, by the same keys the search builds.
  void checkReachable(Directory *dirs) {
    for (int i = 0; i < 6; ++i)
      if (dirs[i].present && !dirs[i].usable && !dirs[i].keys.empty())
        r_.notes.push_back(std::string(dirs[i].name) + ": records not tested for reachability, as the directory has faults");
    for (int64_t n = 2; n <= lastBranch_; ++n) {
      const RecordKeys &k = recs_[static_cast<size_t>(n)];
      if (dirs[0].usable) {
        char value[16];
        qev::searchPostcode(k.postcode.c_str(), value);
        char K[qev::kKeySize];
        if (value[0] && qev::makeCompareTruc(value, K, sizeof K) > 1) {
          const size_t len = qev::makeCompare(value, K, sizeof K);
          if (len > 1) K[2] = '\0';
          for (char *c = K; *c; ++c)
            if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
          if (!dirs[0].reaches(K, n))
            fault(dirs[0].name, recordName(n),
                  "not reachable by its postcode " + quoted(k.postcode) + ": no run of a row with key " + quoted(K) +
                      " holds it");
        }
      }
      const struct {
        Directory &dir;
        const std::string *fields;
        size_t count;
        size_t take;
        const char *what;
      } names[] = {{dirs[1], k.branchNames, 3, 59, "branch name"},
                   {dirs[2], k.bankNames, 2, 59, "bank name"},
                   {dirs[3], k.towns, 3, 29, "town"}};
      for (const auto &group : names) {
        if (!group.dir.usable) continue;
        for (size_t f = 0; f < group.count; ++f) {
          const std::string value = group.fields[f].substr(0, group.take);
          char wild[qev::kKeySize], K[qev::kKeySize];
          qev::makeWildCompare(value.c_str(), wild, sizeof wild);
          if (qev::makeCompareTruc(wild, K, sizeof K) <= 2) continue;  // the search scans instead
          const size_t len = qev::makeCompare(wild, K, sizeof K);
          if (len > 2) K[3] = '\0';
          if (!group.dir.reaches(K, n))
            fault(group.dir.name, recordName(n),
                  std::string("not reachable by its ") + group.what + " " + quoted(group.fields[f]) +
                      ": no run of a row with key " + quoted(K) + " holds it");
        }
      }
      if (dirs[4].usable && k.stdCode != 0) {
        // The code as a caller writes it.
        const std::string K = k.stdCode > 0 ? "0" + num(k.stdCode) : num(-static_cast<int64_t>(k.stdCode));
        const bool held = dirs[4].reaches(K, n);
        if (!held) {
          char code[qev::kNumberTextSize];
          qev::diallingCodeText(k.stdCode, code);
          fault(dirs[4].name, recordName(n), std::string("not reachable by its dialling code ") + code);
        }
      }
      if (dirs[5].usable && !k.bankBIC.empty() && k.bankBIC != "*" && k.bankBIC.size() <= 8 &&
          !dirs[5].reaches(k.bankBIC, n))
        fault(dirs[5].name, recordName(n), "not reachable by its bank BIC " + quoted(k.bankBIC));
    }
  }

  void checkAliases() {
    const char *table = "postcode alias table";
    const int64_t head = set_.aliasPcodeIndex, last = set_.aliasPcodeIndexEnd;
    if (head == 0) {
      r_.notes.push_back(std::string(table) + ": not in the data set");
      return;
    }
    int64_t pointer[26];
    bool lettersRead = true;
    int64_t firstAlias = std::numeric_limits<int64_t>::max();
    for (int c = 0; c < 26; ++c) {
      const int64_t at = (head + ('A' + c) - 'C') * 6;
      const uint8_t *row = rowAt(at, 6);
      if (!row) {
        fault(table, std::string("first-letter row of ") + static_cast<char>('A' + c),
              "byte " + num(at) + " lies outside bacsi.qev");
        lettersRead = false;
        continue;
      }
      pointer[c] = qev::le32(row + 2);
      firstAlias = std::min(firstAlias, pointer[c]);
    }
    if (!lettersRead) return;
    if (firstAlias < 1) {
      fault(table, "first-letter rows", "alias slot " + num(firstAlias) + " lies before the start of bacsi.qev");
      return;
    }
    if (last < firstAlias - 1) {
      fault(table, "header", "last alias row " + num(last) + " lies before the first " + num(firstAlias));
      return;
    }
    std::vector<std::string> olds;
    int64_t firstOf[26];
    std::fill(firstOf, firstOf + 26, int64_t{0});
    for (int64_t s = firstAlias; s <= last; ++s) {
      const uint8_t *row = rowAt((s - 1) * 12, 12);
      if (!row) {
        fault(table, slotName(s), "the alias row " + missWhat_);
        return;
      }
      char oldText[qev::kUncrushMax], newText[qev::kUncrushMax];
      qev::uncrush(row, oldText, 6);
      qev::uncrush(row + 6, newText, 6);
      const std::string old = oldText;
      char searched[16];
      qev::searchPostcode(oldText, searched);
      if (old.empty()) {
        fault(table, slotName(s), "the replaced postcode is empty");
      } else if (old != searched) {
        fault(table, slotName(s),
              "replaced postcode " + quoted(old) + " is not in the form a search looks up (" + quoted(searched) + ")");
      }
      if (!old.empty() && (old[0] < 'A' || old[0] > 'Z'))
        fault(table, slotName(s),
              "replaced postcode " + quoted(old) + " does not begin with a capital letter: no first-letter row leads to it");
      else if (!old.empty() && !firstOf[old[0] - 'A'])
        firstOf[old[0] - 'A'] = s;
      if (!newText[0]) fault(table, slotName(s), "replaced postcode " + quoted(old) + " has an empty replacement");
      if (!olds.empty() && old.compare(olds.back()) <= 0)
        fault(table, slotName(s),
              "replaced postcode " + quoted(old) + " does not sort after the previous row's " + quoted(olds.back()));
      olds.push_back(old);
    }
    for (int c = 0; c < 26; ++c) {
      const std::string where = std::string("first-letter row of ") + static_cast<char>('A' + c);
      if (pointer[c] > last + 1) {
        fault(table, where, "alias slot " + num(pointer[c]) + " lies past the trailing row " + num(last + 1));
      } else if (firstOf[c] && firstOf[c] < pointer[c]) {
        fault(table, where,
              "alias slot " + num(pointer[c]) + " lies after the letter's first alias (slot " + num(firstOf[c]) +
                  "), which is never found");
      } else if (pointer[c] == last + 1 && !rowAt((pointer[c] - 1) * 12, 12)) {
        fault(table, where, "alias slot " + num(pointer[c]) + " " + missWhat_);
      }
    }
    int64_t end = std::max((head + 24) * 6, last * 12);
    for (int c = 0; c < 26; ++c)
      if (pointer[c] == last + 1) end = std::max(end, (last + 1) * 12);
    extent(table, (head - 2) * 6, end);
  }

  void checkRedirects() {
    const char *table = "redirect index";
    const int64_t head = set_.redirectIndex, last = set_.redirectIndexEnd;
    if (head == 0 && last == 0) {
      r_.notes.push_back(std::string(table) + ": not in the data set");
      return;
    }
    const int64_t first = head + 1;
    if (head < 0) {
      fault(table, "header", "first slot " + num(first) + " lies before the start of bacsi.qev");
      return;
    }
    if (last < first - 1) {
      fault(table, "header", "last slot " + num(last) + " lies before the first slot " + num(first));
      return;
    }
    if (last == first - 1) return;
    std::vector<int64_t> pointers;
    int64_t previous = -1;
    bool ordered = true;
    for (int64_t s = first; s <= last + 1; ++s) {
      const bool trailing = s == last + 1;
      const uint8_t *row = rowAt((s - 1) * 6, 6);
      if (!row) {
        fault(table, slotName(s),
              std::string(trailing ? "the trailing row, which ends the last group's targets," : "the row") +
                  " " + missWhat_);
        return;
      }
      const int64_t group = qev::le16(row), pointer = qev::le32(row + 2);
      if (!trailing) {
        if (group < 0 || group > 9999)
          fault(table, slotName(s), "group " + num(group) + " is not four digits: no sort code finds it");
        else if (group <= previous)
          fault(table, slotName(s), "group " + num(group) + " does not sort after the previous row's " + num(previous));
        previous = std::max(previous, group);
      }
      if (pointer < 1) {
        fault(table, slotName(s), "target pointer " + num(pointer) + " lies before the first slot");
        ordered = false;
      } else if (!pointers.empty() && pointer <= pointers.back()) {
        fault(table, slotName(s),
              "target pointer " + num(pointer) + " is not above the previous row's " + num(pointers.back()));
        ordered = false;
      }
      pointers.push_back(pointer);
    }
    if (!ordered) return;
    for (int64_t slot = pointers.front(); slot < pointers.back(); ++slot) {
      const uint8_t *row = rowAt((slot - 1) * 6, 6);
      if (!row) {
        fault(table, "target " + slotName(slot), missWhat_);
        return;
      }
      const int64_t tail = qev::le16(row), target = qev::le32(row + 2);
      if (tail < 0 || tail > 99)
        fault(table, "target " + slotName(slot), "last two digits " + num(tail) + " are not 00 to 99");
      if (!isSortCode(target)) fault(table, "target " + slotName(slot), "target " + num(target) + " is not a sort code");
    }
    extent(table, head * 6, std::max((last + 1) * 6, (pointers.back() - 1) * 6));
  }

  void checkBankCodeIndex() {
    const char *table = "bank-code index";
    const int64_t head = set_.bankCodeIndex, bound = set_.bankCodeIndexEnd;
    if (head == 0) {
      r_.notes.push_back(std::string(table) + ": not in the data set");
      return;
    }
    if (head < 1) {
      fault(table, "header", "first slot " + num(head) + " lies before the start of bacsi.qev");
      return;
    }
    // The lookup reads entries until more than `bound` lie behind it.
    const int64_t entries = std::max<int64_t>(bound + 2, 1);
    std::vector<int64_t> codes;
    std::set<int64_t> found;
    for (int64_t i = 0; i < entries; ++i) {
      const int64_t s = head + i;
      const bool trailing = i == entries - 1;
      const uint8_t *row = rowAt((s - 1) * 6, 6);
      if (!row) {
        fault(table, slotName(s),
              std::string(trailing ? "the trailing entry, which the lookup reads last," : "the entry") +
                  " " + missWhat_ + " (bound " + num(bound) + ")");
        return;
      }
      const int64_t code = qev::le16(row), rec = qev::le32(row + 2);
      if (!codes.empty() && code <= codes.back())
        fault(table, slotName(s), "code " + num(code) + " does not sort after the previous entry's " + num(codes.back()));
      codes.push_back(code);
      if (trailing) {
        if (rec > count_)
          fault(table, slotName(s), "the trailing entry names record " + num(rec) + ", past the end of bacs.qev");
        continue;
      }
      if (!isBranchRecord(rec)) {
        fault(table, slotName(s), "code " + num(code) + " names record " + num(rec) + ", which is not a branch record");
        continue;
      }
      const int64_t owner = recs_[static_cast<size_t>(rec)].ownerBankCode;
      if (owner != code)
        fault(table, slotName(s), "code " + num(code) + " names " + recordName(rec) + ", whose owning bank code is " + num(owner));
      else
        found.insert(code);
    }
    extent(table, (head - 1) * 6, (head - 1 + entries) * 6);
    std::set<int64_t> reported;
    for (int64_t n = 2; n <= lastBranch_; ++n) {
      const int64_t owner = recs_[static_cast<size_t>(n)].ownerBankCode;
      if (owner == 0 || found.count(owner) || !reported.insert(owner).second) continue;
      fault(table, recordName(n), "owning bank code " + num(owner) + " has no entry within the bound");
    }
  }

  // Whether a table located by a first row and a row count can be walked: a
  // first row of 0 means the data set has none (a note), a first row below 1
  // or a negative count is a fault.
  bool rowTableWalkable(const char *table, int64_t start, int64_t recs) {
    if (start == 0) {
      r_.notes.push_back(std::string(table) + ": not in the data set");
      return false;
    }
    if (start < 1) {
      fault(table, "header", "first row " + num(start) + " lies before the start of bacsi.qev");
      return false;
    }
    if (recs < 0) {
      fault(table, "header", "row count " + num(recs) + " is below 0");
      return false;
    }
    return true;
  }

  void checkWeights() {
    const char *table = "weight table";
    const int64_t start = set_.validationCodeStart, recs = set_.validationCodeRecs;
    if (!rowTableWalkable(table, start, recs)) return;
    int64_t previousFrom = -1;
    for (int64_t n = start; n <= start + recs; ++n) {
      const bool past = n == start + recs;
      const std::string where = "row " + num(n);
      const uint8_t *row = rowAt((n - 1) * 39, 39);
      if (!row) {
        fault(table, where,
              std::string(past ? "the row past the count, which the lookup examines too," : "the row") +
                  " " + missWhat_);
        return;
      }
      const int64_t from = qev::le32(row), to = qev::le32(row + 4);
      const int algorithm = row[8];
      if (past) {
        if (from <= to && to >= 0 && from <= kMaxSortCode)
          fault(table, where,
                "the row past the count holds sort codes " + num(from) + " to " + num(to) +
                    ": the lookup examines it too, so it must match none");
        continue;
      }
      if (!isSortCode(from) || !isSortCode(to))
        fault(table, where, "range " + num(from) + " to " + num(to) + " is not of sort codes");
      else if (from > to)
        fault(table, where, "range " + sixDigits(from) + " to " + sixDigits(to) + " starts above its end");
      if (isSortCode(from)) {
        if (from < previousFrom)
          fault(table, where,
                "range from " + sixDigits(from) + " lies before the previous row's " + sixDigits(previousFrom) +
                    ": rows are in sort-code order");
        previousFrom = std::max(previousFrom, from);
      }
      if (algorithm > 2 && (algorithm < 20 || algorithm > 22))
        fault(table, where, "algorithm code " + num(algorithm) + " is not 0, 1, 2, 20, 21 or 22");
      if (qev::le16(row + 37) < 0) fault(table, where, "exception code " + num(qev::le16(row + 37)) + " is negative");
    }
    extent(table, (start - 1) * 39, (start + recs) * 39);
  }

  void checkSubstitutions() {
    const char *table = "substitution table";
    const int64_t start = set_.validationRedirectStart, recs = set_.validationRedirectRecs;
    if (!rowTableWalkable(table, start, recs)) return;
    std::map<int64_t, int64_t> seen;  // sort code -> row
    for (int64_t n = start; n <= start + recs; ++n) {
      const bool past = n == start + recs;
      const std::string where = "row " + num(n);
      const uint8_t *row = rowAt((n - 1) * 8, 8);
      if (!row) {
        fault(table, where,
              std::string(past ? "the row past the count, which the lookup examines too," : "the row") +
                  " " + missWhat_);
        return;
      }
      const int64_t from = qev::le32(row), to = qev::le32(row + 4);
      if (past) {
        if (isSortCode(from) && !seen.count(from))
          fault(table, where,
                "the row past the count replaces sort code " + sixDigits(from) +
                    ": the lookup examines it too, so it must replace none");
        continue;
      }
      if (!isSortCode(from) || !isSortCode(to))
        fault(table, where, "pair " + num(from) + " -> " + num(to) + " is not of sort codes");
      auto it = seen.find(from);
      if (it != seen.end())
        fault(table, where, "sort code " + sixDigits(from) + " repeats row " + num(it->second) + "'s: this row is never used");
      else
        seen.emplace(from, n);
    }
    extent(table, (start - 1) * 8, (start + recs) * 8);
  }

  void checkBuildingSocieties() {
    const char *table = "building-society table";
    const int64_t start = set_.validationBuildingStart, recs = set_.validationBuildingRecs;
    if (!rowTableWalkable(table, start, recs)) return;
    for (int64_t n = start; n < start + recs; ++n) {
      const std::string where = "row " + num(n);
      const uint8_t *row = rowAt((n - 1) * 84, 84);
      if (!row) {
        fault(table, where, "the row " + missWhat_);
        return;
      }
      const int64_t from = qev::le32(row), to = qev::le32(row + 4);
      if (!isSortCode(from) || !isSortCode(to))
        fault(table, where, "range " + num(from) + " to " + num(to) + " is not of sort codes");
      else if (from > to)
        fault(table, where, "range " + sixDigits(from) + " to " + sixDigits(to) + " starts above its end");
      for (int a = 0; a < 5; ++a) {
        const int64_t account = qev::le32(row + 8 + 4 * a);
        if (account < -1 || account > 99999999)
          fault(table, where, "account " + num(a + 1) + " holds " + num(account) + ", not an account number");
      }
      if (row[81] > 28) fault(table, where, "roll-number rule " + num(row[81]) + " is not 0 to 28");
      if (row[82] > 3) fault(table, where, "debits code " + num(row[82]) + " is not 0 to 3");
      if (row[83] > 2) fault(table, where, "funds-applied code " + num(row[83]) + " is not 0 to 2");
    }
    extent(table, (start - 1) * 84, (start - 1 + recs) * 84);
  }

  void checkIbanTable() {
    const char *table = "IBAN table";
    if (version_ < qev::kTailFormatVersion || tailStart_ == bacsi_.size() || set_.ibanCountry == 0) {
      r_.notes.push_back(std::string(table) + ": not in the data set");
      return;
    }
    int64_t pos = static_cast<int64_t>(set_.ibanCountry) - 1;
    if (pos < kDirectIndexEnd) {
      fault(table, "tail", "position " + num(set_.ibanCountry) + " lies over the header or the direct index");
      if (pos < 0) return;
    }
    std::map<std::string, int64_t> seen;
    const int64_t limit = limitAfter(pos);
    const std::string beyond = limit < tailStart_ ? "into the extension area" : "into the tail";
    for (int64_t row = 1;; ++row) {
      const std::string where = "row " + num(row) + " (byte " + num(pos) + ")";
      const uint8_t *lengthByte = bacsi_.span(pos, 1);
      if (!lengthByte || pos >= limit) {
        fault(table, where, "the table runs " + beyond + " or past the end of bacsi.qev without its ending zero byte");
        return;
      }
      const int64_t length = *lengthByte;
      if (length == 0) {
        extent(table, static_cast<int64_t>(set_.ibanCountry) - 1, pos + 1);
        return;
      }
      const uint8_t *p = bacsi_.span(pos + 1, length);
      if (!p || pos + 1 + length > limit) {
        fault(table, where,
              "row length " + num(length) + " runs past the end of the table, " + beyond +
                  " or past the end of bacsi.qev");
        return;
      }
      const int64_t n = p[0];
      if (n > 99 || 5 + n > length) {
        fault(table, where, "name length " + num(n) + " does not fit the row length " + num(length) + " (at most 99)");
        return;
      }
      const int64_t k = p[4 + n];
      if (k > 10 || 12 + n + 2 * k > length) {
        fault(table, where,
              num(k) + " format elements do not fit the row length " + num(length) + " (at most ten)");
        return;
      }
      if (12 + n + 2 * k != length)
        fault(table, where,
              "row length " + num(length) + ", but a name of " + num(n) + " and " + num(k) + " elements make " +
                  num(12 + n + 2 * k));
      const std::string code(reinterpret_cast<const char *>(p + 1 + n), 2);
      if (code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z')
        fault(table, where, "country code " + quoted(code) + " is not two capital letters");
      auto it = seen.find(code);
      if (it != seen.end())
        fault(table, where, "country " + code + " repeats row " + num(it->second) + "'s: this row is never used");
      else
        seen.emplace(code, row);
      const int64_t ibanLen = p[3 + n];
      int64_t total = 4;
      for (int64_t e = 0; e < k; ++e) total += p[6 + n + 2 * e];
      if (total != ibanLen)
        fault(table, where,
              "country " + code + ": the format elements make " + num(total) + " characters, the IBAN length is " +
                  num(ibanLen));
      const uint8_t *t = p + 5 + n + 2 * k;
      const char *parts[3] = {"sort code", "account number", "account type"};
      for (int part = 0; part < 3; ++part) {
        const int64_t start = t[1 + 2 * part], len = t[2 + 2 * part];
        if (start == 0) continue;
        if (start < 4 || len < 1 || start + len > ibanLen)
          fault(table, where,
                "country " + code + ": " + parts[part] + " at " + num(start) + ", length " + num(len) +
                    ", does not lie after the check digits and inside the IBAN of " + num(ibanLen));
      }
      pos += 1 + length;
    }
  }

  void checkCardTable() {
    const char *table = "card table";
    if (set_.validationBINRanges <= 99) {
      r_.notes.push_back(std::string(table) + ": not in the data set");
      return;
    }
    int64_t pos = static_cast<int64_t>(set_.validationBINRanges) - 1;
    if (pos < kDirectIndexEnd) fault(table, "header", "position " + num(set_.validationBINRanges) + " lies over the direct index");
    const int64_t limit = limitAfter(pos);
    auto word = [&](int64_t at, int64_t width, int64_t *out) {
      const uint8_t *p = bacsi_.span(at, width);
      if (!p || at + width > limit) return false;
      *out = width == 2 ? qev::le16(p) : qev::le32(p);
      return true;
    };
    auto noEnd = [&](int64_t group, int64_t at) {
      fault(table, "group " + num(group) + " (byte " + num(at) + ")",
            std::string("runs ") + (limit < bacsi_.size() ? (limit < tailStart_ ? "into the extension area" : "into the tail") : "past the end of bacsi.qev") +
                ": the table has no end word");
    };
    for (int64_t group = 1;; ++group) {
      int64_t type = 0;
      if (!word(pos, 2, &type)) return noEnd(group, pos);
      const std::string where = "group " + num(group) + " (byte " + num(pos) + ")";
      pos += 2;
      if (type == -1) {
        if (group == 1) fault(table, where, "the table ends before its first group (card type 12)");
        extent(table, static_cast<int64_t>(set_.validationBINRanges) - 1, pos);
        return;
      }
      if (group == 1 && type != 12)
        fault(table, where, "the first card type is " + num(type) + ", not 12: the engine takes the table as absent");
      else if (type < 1)
        fault(table, where, "card type " + num(type) + " is not a card-type code");
      int64_t lengths = 0, length = 0;
      for (;;) {
        if (!word(pos, 2, &length)) return noEnd(group, pos);
        pos += 2;
        if (length == -1) break;
        ++lengths;
        if (length < 0 || length > 30)
          fault(table, where, "length " + num(length) + " is not 0 (any) or a card-number length up to 30");
      }
      if (lengths == 0) fault(table, where, "the group permits no length");
      if (lengths > 9) fault(table, where, num(lengths) + " lengths: a group holds at most nine");
      for (;;) {
        int64_t from = 0, to = 0;
        if (!word(pos, 4, &from)) return noEnd(group, pos);
        pos += 4;
        if (from == -1) break;
        if (!word(pos, 4, &to)) return noEnd(group, pos);
        pos += 4;
        if (from < 0 || to > kMaxSortCode)
          fault(table, where, "range " + num(from) + " to " + num(to) + " does not bound six digits");
        else if (from > to)
          fault(table, where, "range " + num(from) + " to " + num(to) + " starts above its end");
      }
    }
  }
};

}  // namespace

std::string formatFault(const CheckFault &f) {
  return f.table + (f.where.empty() ? std::string() : ", " + f.where) + ": " + f.what;
}

CheckReport checkDataset(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi) {
  CheckReport report;
  Checker(bacs, bacsi, &report).run();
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
  return true;
}

}  // namespace qevbuild
