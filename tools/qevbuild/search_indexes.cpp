#include "search_indexes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>

#include "crush_writer.h"
#include "search/search.h"
#include "text/names.h"

namespace qevbuild {

namespace {

constexpr size_t kRowSize = qev::kRunRowSize;
constexpr size_t kBICRowSize = qev::kBICRowSize;
constexpr size_t kAliasRowSize = qev::kBICRowSize;
constexpr size_t kLetters = 26;
// 24-bit run pointers of the name directories.
constexpr size_t kMaxNamePointer = 0xFFFFFF;

size_t alignUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

void put16(std::vector<uint8_t> &out, size_t at, int32_t v) {
  out[at] = static_cast<uint8_t>(static_cast<uint32_t>(v));
  out[at + 1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}

// The plain comparison key of a stored text, as the search reads it back.
std::string keyOf(const std::string &field) {
  const std::string text = crushNormalised(field);
  char key[qev::kKeySize];
  qev::makeCompare(text.c_str(), key, sizeof key);
  return key;
}

// The records filed under each key, in record order.
using KeyedRecords = std::map<std::string, std::vector<int32_t>>;

void file(KeyedRecords &index, const std::string &key, int32_t recNo) {
  if (key.empty()) return;
  std::vector<int32_t> &recs = index[key];
  if (recs.empty() || recs.back() != recNo) recs.push_back(recNo);
}

// A name key padded to the three directory bytes (a space sorts before
// every key character).
std::string nameKey(const std::string &field) {
  std::string k = keyOf(field).substr(0, 3);
  if (!k.empty()) k.resize(3, ' ');
  return k;
}

// Consecutive records of one key as runs: (start record, count).
std::vector<std::pair<int32_t, int32_t>> runsOf(const std::vector<int32_t> &recs) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t r : recs) {
    if (!runs.empty() && runs.back().first + runs.back().second == r && runs.back().second < kMaxRunRecords)
      ++runs.back().second;
    else
      runs.push_back({r, 1});
  }
  return runs;
}

enum class DirKind { Postcode, Name, STD, BIC };

// A directory and its runs as one table starting at byte `offset`.
// 6-byte directories: a slot for the header to point at, the rows, the
// trailing row, the runs, a closing run.  The BIC directory: the rows from
// the header slot on (12-byte slots), the trailing row, the runs, a closing
// run.  *first receives the header value and *last the last row's slot.
bool layDirectory(DirKind kind, const KeyedRecords &index, size_t offset, PlacedTable *table, int32_t *first,
                  int32_t *last, std::string *error) {
  const size_t rowSize = kind == DirKind::BIC ? kBICRowSize : kRowSize;
  const size_t rows = index.size();
  const size_t lead = kind == DirKind::BIC ? 0 : 1;
  const size_t dirBytes = (lead + rows + 1) * rowSize;
  std::vector<std::pair<int32_t, int32_t>> allRuns;
  std::vector<size_t> firstRun;
  for (const auto &entry : index) {
    firstRun.push_back(allRuns.size());
    for (const auto &run : runsOf(entry.second)) allRuns.push_back(run);
  }
  const size_t runBase = (offset + dirBytes) / kRowSize + 1;  // run slot of the first run
  const size_t runEnd = runBase + allRuns.size();             // the closing run's slot
  if (kind == DirKind::Name && runEnd > kMaxNamePointer) {
    *error = "a name index needs run slots beyond the 24-bit pointers of its directory";
    return false;
  }
  if (runEnd > 0x7FFFFFFF) {
    *error = "the search indexes do not fit the 32-bit slot numbers";
    return false;
  }

  std::vector<uint8_t> &out = table->bytes;
  out.assign(dirBytes + (allRuns.size() + 1) * kRowSize, 0);
  auto putRow = [&](size_t i, const std::string &key, size_t pointer) -> bool {
    const size_t at = (lead + i) * rowSize;
    switch (kind) {
      case DirKind::Postcode:
        std::memcpy(&out[at], key.data(), std::min<size_t>(2, key.size()));
        putLE32(&out[at + 2], static_cast<int32_t>(pointer));
        break;
      case DirKind::Name:
        std::memcpy(&out[at], key.data(), std::min<size_t>(3, key.size()));
        out[at + 3] = static_cast<uint8_t>(pointer >> 16);
        put16(out, at + 4, static_cast<int32_t>(pointer & 0xFFFF));
        break;
      case DirKind::STD:
        put16(out, at, std::stoi(key));
        putLE32(&out[at + 2], static_cast<int32_t>(pointer));
        break;
      case DirKind::BIC:
        if (!packText(key, 6, 8, &out[at], error)) return false;
        putLE32(&out[at + 6], static_cast<int32_t>(pointer));
        break;
    }
    return true;
  };
  size_t i = 0;
  for (const auto &entry : index) {
    if (!putRow(i, entry.first, runBase + firstRun[i])) {
      *error = "BIC " + entry.first + ": " + *error;
      return false;
    }
    ++i;
  }
  // The trailing row only supplies the end of the last prefix's runs; its
  // key sorts after every key.
  switch (kind) {
    case DirKind::Postcode:
    case DirKind::Name:
      putRow(rows, std::string(), runEnd);
      std::memset(&out[(lead + rows) * rowSize], 0xFF, kind == DirKind::Postcode ? 2 : 3);
      break;
    case DirKind::STD:
      putRow(rows, "32767", runEnd);
      break;
    case DirKind::BIC:
      putRow(rows, "________", runEnd);
      break;
  }
  for (size_t r = 0; r < allRuns.size(); ++r) {
    const size_t at = dirBytes + r * kRowSize;
    putLE32(&out[at], allRuns[r].first);
    put16(out, at + 4, allRuns[r].second);
  }
  *first = static_cast<int32_t>(offset / rowSize + 1);
  // The last row's slot: the 6-byte directories begin one slot after the
  // header's, the BIC directory at it.
  *last = *first + static_cast<int32_t>(rows) - (lead ? 0 : 1);
  return true;
}

// Appends one directory table, its header slot pointing at it.
bool appendDirectory(DatasetSource &source, DirKind kind, const KeyedRecords &index, HeaderSlot start,
                     HeaderSlot end, std::string *error) {
  const size_t unit = kind == DirKind::BIC ? kBICRowSize : kRowSize;
  PlacedTable table;
  table.pointers.push_back({start, unit});
  int32_t first = 0, last = 0;
  if (!layDirectory(kind, index, nextTableOffset(source, unit), &table, &first, &last, error)) return false;
  source.header.set(start, first);
  source.header.set(end, last);
  source.tables.push_back(std::move(table));
  return true;
}

// The alias table: 26 first-letter rows (the row of letter c at 6-byte slot
// aliasPcodeIndex + c - 67 + 1), then the alias rows in 12-byte slots sorted
// by the replaced postcode, then a row that sorts after every postcode.
bool appendAliases(DatasetSource &source, const std::vector<PostcodeAlias> &aliases, std::string *error) {
  std::map<std::string, std::string> rows;
  for (const PostcodeAlias &a : aliases) {
    char oldPcode[9], newPcode[9];
    qev::searchPostcode(a.oldPostcode.c_str(), oldPcode);
    qev::searchPostcode(a.newPostcode.c_str(), newPcode);
    if (!oldPcode[0] || !newPcode[0]) {
      *error = "postcode alias " + a.oldPostcode + " -> " + a.newPostcode + ": a postcode is empty";
      return false;
    }
    if (oldPcode[0] < 'A' || oldPcode[0] > 'Z') {
      *error = "postcode alias " + a.oldPostcode + ": a replaced postcode must begin with a capital letter";
      return false;
    }
    if (!rows.emplace(oldPcode, newPcode).second && rows[oldPcode] != newPcode) {
      *error = "postcode alias " + a.oldPostcode + ": two replacements";
      return false;
    }
  }
  const size_t placed = nextTableOffset(source, 1);
  const size_t start = alignUp(placed, kAliasRowSize);
  const size_t lettersAt = start - placed;
  const size_t aliasAt = lettersAt + kLetters * kRowSize;  // a whole number of 12-byte slots
  const int32_t firstAliasSlot = static_cast<int32_t>((start + kLetters * kRowSize) / kAliasRowSize + 1);

  PlacedTable table;
  std::vector<uint8_t> &out = table.bytes;
  out.assign(aliasAt + (rows.size() + 1) * kAliasRowSize, 0);
  size_t r = 0;
  std::vector<char> firstLetters;
  for (const auto &row : rows) {
    const size_t at = aliasAt + r * kAliasRowSize;
    std::string why;
    if (!packText(row.first, 6, 8, &out[at], &why) || !packText(row.second, 6, 8, &out[at + 6], &why)) {
      *error = "postcode alias " + row.first + ": " + why;
      return false;
    }
    firstLetters.push_back(row.first[0]);
    ++r;
  }
  std::string why;
  packText("________", 6, 8, &out[aliasAt + rows.size() * kAliasRowSize], &why);
  for (size_t l = 0; l < kLetters; ++l) {
    const char letter = static_cast<char>('A' + l);
    const size_t firstRow =
        static_cast<size_t>(std::lower_bound(firstLetters.begin(), firstLetters.end(), letter) - firstLetters.begin());
    putLE32(&out[lettersAt + l * kRowSize + 2], firstAliasSlot + static_cast<int32_t>(firstRow));
  }
  // Row A lies two slots before the one the header names.
  source.header.set(kAliasPcodeIndex, static_cast<int32_t>(start / kRowSize + 2));
  source.header.set(kAliasPcodeIndexEnd, firstAliasSlot + static_cast<int32_t>(rows.size()) - 1);
  source.tables.push_back(std::move(table));
  return true;
}

// The redirect index: a slot for the header to point at, one row per
// four-digit group (its first target slot), a trailing row with the end of
// the last group, the target rows, a closing row.
bool appendRedirects(DatasetSource &source, const std::vector<SortCodeRedirect> &redirects, std::string *error) {
  std::vector<SortCodeRedirect> sorted = redirects;
  for (const SortCodeRedirect &r : sorted) {
    if (r.from < 0 || r.from > 999999 || r.to < 0 || r.to > 999999) {
      *error = "redirect " + std::to_string(r.from) + " -> " + std::to_string(r.to) + ": not six-digit sort codes";
      return false;
    }
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SortCodeRedirect &a, const SortCodeRedirect &b) { return a.from / 100 < b.from / 100; });
  std::vector<std::pair<int32_t, size_t>> groups;  // prefix, first target index
  for (size_t i = 0; i < sorted.size(); ++i)
    if (groups.empty() || groups.back().first != sorted[i].from / 100) groups.push_back({sorted[i].from / 100, i});

  const size_t offset = nextTableOffset(source, kRowSize);
  const size_t base = offset / kRowSize + 1;
  const size_t targetSlot = base + groups.size() + 2;
  PlacedTable table;
  table.pointers.push_back({kRedirectIndex, kRowSize});
  std::vector<uint8_t> &out = table.bytes;
  out.assign((groups.size() + 2 + sorted.size() + 1) * kRowSize, 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    const size_t at = (1 + g) * kRowSize;
    put16(out, at, groups[g].first);
    putLE32(&out[at + 2], static_cast<int32_t>(targetSlot + groups[g].second));
  }
  const size_t trailing = (1 + groups.size()) * kRowSize;
  put16(out, trailing, -1);
  putLE32(&out[trailing + 2], static_cast<int32_t>(targetSlot + sorted.size()));
  for (size_t i = 0; i < sorted.size(); ++i) {
    const size_t at = (groups.size() + 2 + i) * kRowSize;
    put16(out, at, sorted[i].from % 100);
    putLE32(&out[at + 2], sorted[i].to);
  }
  put16(out, (groups.size() + 2 + sorted.size()) * kRowSize, -1);
  source.header.set(kRedirectIndex, static_cast<int32_t>(base));
  source.header.set(kRedirectIndexEnd, static_cast<int32_t>(base + groups.size()));
  source.tables.push_back(std::move(table));
  return true;
}

}  // namespace

size_t nextTableOffset(const DatasetSource &source, size_t unit) {
  size_t end = kDirectIndexBytes;
  for (const PlacedTable &table : source.tables) {
    size_t u = 1;
    for (const PlacedTable::Pointer &p : table.pointers)
      if (p.rowSize > 1) u = p.rowSize;
    end = alignUp(end, u) + table.bytes.size();
  }
  return alignUp(end, unit ? unit : 1);
}

bool addSearchTables(DatasetSource &source, const std::vector<PostcodeAlias> &aliases,
                     const std::vector<SortCodeRedirect> &redirects, std::string *error) {
  std::vector<BranchRecord> sorted = source.branches;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BranchRecord &a, const BranchRecord &b) { return a.sortCode < b.sortCode; });

  KeyedRecords postcodes, branchNames, bankNames, towns, diallingCodes, bics;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const BranchRecord &b = sorted[i];
    const int32_t recNo = static_cast<int32_t>(i) + 2;
    const std::string pk = keyOf(b.postcode);
    file(postcodes, pk.size() > 1 ? pk.substr(0, 2) : pk.empty() ? pk : pk + " ", recNo);
    for (const std::string *f : {&b.branchName, &b.branchName2, &b.shortBranchTitle}) file(branchNames, nameKey(*f), recNo);
    for (const std::string *f : {&b.ownerBankShortName, &b.ownerBankFullName}) file(bankNames, nameKey(*f), recNo);
    for (const std::string *f : {&b.town, &b.minorLocationName, &b.majorLocationName}) file(towns, nameKey(*f), recNo);
    // The directory holds a code as a number without its leading zero; a
    // code stored negative (written without the zero) is filed under its
    // digits.
    const int64_t code = b.stdCode < 0 ? -static_cast<int64_t>(b.stdCode) : b.stdCode;
    if (code > 32767) {
      *error = "sort code " + std::to_string(b.sortCode) + ": dialling code " + std::to_string(b.stdCode) +
               " does not fit the dialling-code index";
      return false;
    }
    file(diallingCodes, std::to_string(code), recNo);
    file(bics, crushNormalised(b.bankBIC), recNo);
  }
  // Rows of records within a key may repeat (two fields with one key): once.
  for (KeyedRecords *index : {&branchNames, &bankNames, &towns})
    for (auto &entry : *index) {
      std::sort(entry.second.begin(), entry.second.end());
      entry.second.erase(std::unique(entry.second.begin(), entry.second.end()), entry.second.end());
    }
  // The dialling-code directory in the order of its numbers.
  KeyedRecords byNumber;
  {
    std::map<int, std::vector<int32_t>> numeric;
    for (auto &entry : diallingCodes) numeric[std::stoi(entry.first)] = entry.second;
    // Padded to five digits, keys sort as their numbers; the row stores the
    // number itself.
    for (auto &entry : numeric) {
      std::string k = std::to_string(entry.first);
      byNumber[std::string(5 - k.size(), '0') + k] = entry.second;
    }
  }

  DatasetSource out = source;
  if (!appendDirectory(out, DirKind::Postcode, postcodes, kPCodeIndex, kPCodeIndexEnd, error) ||
      !appendDirectory(out, DirKind::Name, branchNames, kBranchIndex, kBranchIndexEnd, error) ||
      !appendDirectory(out, DirKind::Name, bankNames, kBankIndex, kBankIndexEnd, error) ||
      !appendDirectory(out, DirKind::Name, towns, kTownIndex, kTownIndexEnd, error) ||
      !appendDirectory(out, DirKind::STD, byNumber, kSTDIndex, kSTDIndexEnd, error) ||
      !appendDirectory(out, DirKind::BIC, bics, kBICIndex, kBICIndexEnd, error) ||
      !appendAliases(out, aliases, error) || !appendRedirects(out, redirects, error))
    return false;
  source = std::move(out);
  return true;
}

}  // namespace qevbuild
