// The search directories and their runs, the postcode aliases, the redirect
// index and the bank-code index.
#include "checker.h"

namespace qevbuild {
namespace check_detail {

// A run row: its first record and count; false past the file.
bool Checker::runRow(int64_t slot, int64_t *start, int64_t *recs) {
  // Slots count from 1, so slot 1 starts at byte 0. A null row makes this return false with both
  // outputs untouched, which is why readDirectory zeroes them first.
  const uint8_t *p = rowAt((slot - 1) * kRunRow, kRunRow);
  if (!p) return false;
  *start = qev::le32(p);
  *recs = qev::le16(p + 4);
  // The count is a signed 16-bit value: a stored 40000 arrives as -25536, and checkRun then treats
  // it as a run of fewer than one record.
  return true;
}

// A run must stay among the branch records.  Returns the records it adds
// (clipped to the file), empty when it adds none.
std::pair<int64_t, int64_t> Checker::checkRun(const char *table, int64_t slot, int64_t start, int64_t recs) {
  const std::string where = "run " + slotName(slot);
  if (recs < 1) {
    fault(table, where, "a run of " + num(recs) + " records (a run holds at least one)");
    recs = 1;  // the engine still yields its first record
  }
  // The end is inclusive, so a run from record 100 with 3 records ends at 102. The change of recs
  // to 1 above keeps end from falling below start.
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
  // Clipping goes by lastBranch_, not count_, so the end marker is left out. With lastBranch_ 40,
  // a run from 1 to 4 gives {2, 4}, while a run from 50 to 52 gives {50, 40}. A first above the
  // second is the empty result that readDirectory tests for.
  return {std::max<int64_t>(start, 2), std::min(end, lastBranch_)};
}

// Works in stages: read the rows with their keys and pointers, turn the pointers into runs, then
// build the lookup maps. A stage that cannot be relied on returns early, and usable is set only
// once the last stage is reached, so checkReachable never searches a half-built directory.
void Checker::readDirectory(Directory *d, const char *name, DirKind kind, int32_t head, int32_t bound) {
  d->name = name;
  d->kind = kind;
  if (head == 0 && bound == 0) {
    r_.notes.push_back(std::string(name) + ": not in the data set");
    return;
  }
  d->present = true;
  const int64_t rowSize = kind == DirKind::BIC ? kWideRow : kRunRow;
  // For a BIC directory head is the first row itself; for the other kinds it is the slot before
  // the first row. A head of 100 gives first slot 100 for BIC and 101 otherwise.
  const int64_t first = kind == DirKind::BIC ? head : static_cast<int64_t>(head) + 1;
  const int64_t last = bound;
  if (first < 1) {
    fault(name, "header", "first slot " + num(first) + " lies before the start of bacsi.qev");
    return;
  }
  // A last slot exactly one below the first is a legal empty directory and is let through to the
  // test below; anything lower is a bad header.
  if (last < first - 1) {
    fault(name, "header", "last slot " + num(last) + " lies before the first slot " + num(first));
    return;
  }
  if (last == first - 1) return;  // an empty directory: no row is ever read
  std::vector<int64_t> pointers;
  bool ordered = true, sorted = true;
  // The loop reads one row beyond last. A row's runs end where the next row's pointer begins, so
  // the final prefix needs this trailing row's pointer to close it.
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
        // The key fills a fixed two-byte field that need not hold a terminating zero, hence
        // strnlen. The Name case does the same with three bytes.
        key.assign(reinterpret_cast<const char *>(row), strnlen(reinterpret_cast<const char *>(row), 2));
        pointer = qev::le32(row + 2);
        break;
      case DirKind::Name:
        key.assign(reinterpret_cast<const char *>(row), strnlen(reinterpret_cast<const char *>(row), 3));
        // The pointer has 24 bits: the high byte sits in row[3] and the low 16 bits follow in
        // little-endian order. The cast stops sign extension: with a high byte of 1 and a low half
        // of 0x8000 the result is 65536 + 32768 = 98304, where a signed low half would give 32768.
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
    // The trailing row contributes a pointer and no key, so its key bytes are not checked for
    // order.
    if (!trailing && !d->keys.empty()) {
      // Dialling codes are compared as numbers, because as text "9" would sort after "10". The
      // test is strict for both forms, so a repeated key counts as unsorted too.
      const bool after = kind == DirKind::STD ? code > d->codes.back() : key.compare(d->keys.back()) > 0;
      if (!after) sorted = false;
      if (!after)
        fault(name, slotName(s),
              "key " + quoted(key) + " does not sort after the previous row's " + quoted(d->keys.back()));
    }
    // Pointer faults clear ordered but do not stop the loop, so one pass reports the faults of
    // later rows as well.
    if (pointer < 1) {
      fault(name, slotName(s), "run pointer " + num(pointer) + " lies before the first slot");
      ordered = false;
    } else if (!pointers.empty() && pointer <= pointers.back()) {
      fault(name, slotName(s),
            std::string(trailing ? "the trailing row's" : "the") + " run pointer " + num(pointer) +
                " is not above the previous row's " + num(pointers.back()) + ": the previous prefix has no runs");
      ordered = false;
    }
    // The pointer is stored even when faulty, so the next row is compared with its direct
    // neighbour and pointers ends up one entry longer than keys.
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
    // Row i owns the slots from its own pointer up to, but not including, the next row's. Pointers
    // 10, 13 and 15 give the first row slots 10 to 12 and the second row slots 13 and 14. The
    // extra trailing pointer makes i + 1 valid for the last row.
    for (int64_t slot = pointers[i]; slot < pointers[i + 1]; ++slot) {
      int64_t start = 0, recs = 0;
      if (!runRow(slot, &start, &recs)) {
        fault(name, "run " + slotName(slot), missWhat_);
        return;
      }
      const auto added = checkRun(name, slot, start, recs);
      // A run that lies wholly outside the branch records comes back with its first above its
      // second and must not be stored as an interval.
      if (added.first <= added.second) d->rows[i].iv.push_back(added);
    }
  }
  if (!sorted) return;  // keys repeat: which row a search opens is not clear
  for (size_t i = 0; i < rows; ++i) {
    // finish() comes after the last interval of the row has been added, and before usable lets
    // checkReachable query the row.
    d->rows[i].finish();
    d->byKey.emplace(d->keys[i], i);
    // Dialling codes get a second map keyed with a leading zero, so code 1234 is entered as "1234"
    // in byKey and as "01234" here.
    if (kind == DirKind::STD) d->byZeroKey.emplace("0" + d->keys[i], i);
  }
  d->usable = true;
  // The extent runs from the first row to the end of the trailing row or of the last run,
  // whichever is further. The last run's slot is one below the final pointer. Runs are measured in
  // kRunRow even for the BIC directory, whose own rows are wider.
  extent(name, (first - 1) * rowSize, std::max((last + 1) * rowSize, (pointers.back() - 1) * kRunRow));
}

// A search for a record's own field value must reach the record through
// the index, by the same keys the search builds.
void Checker::checkReachable(Directory *dirs) {
  // The position in the array fixes the meaning: 0 postcode, 1 branch name, 2 bank name, 3 town, 4
  // dialling code, 5 bank BIC. The caller must pass six directories in that order. One that failed
  // before any key was read gets no note here.
  for (int i = 0; i < 6; ++i)
    if (dirs[i].present && !dirs[i].usable && !dirs[i].keys.empty())
      r_.notes.push_back(std::string(dirs[i].name) + ": records not tested for reachability, as the directory has faults");
  // Relies on checkRecords having filled recs_ and lastBranch_, and on the directories having been
  // read.
  for (int64_t n = 2; n <= lastBranch_; ++n) {
    const RecordKeys &k = recs_[static_cast<size_t>(n)];
    if (dirs[0].usable) {
      char value[16];
      qev::searchPostcode(k.postcode.c_str(), value);
      char K[qev::kKeySize];
      // K is scratch space in this test; makeCompare below writes the key that is looked up. A
      // record whose postcode gives an empty search value or too short a key is skipped, not
      // reported.
      if (value[0] && qev::makeCompareTruc(value, K, sizeof K) > 1) {
        const size_t len = qev::makeCompare(value, K, sizeof K);
        // Postcode rows carry two-byte keys, so the search key is cut to its first two characters
        // before it is looked up.
        if (len > 1) K[2] = '\0';
        for (char *c = K; *c; ++c)
          if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
        if (!dirs[0].reaches(K, n))
          fault(dirs[0].name, recordName(n),
                "not reachable by its postcode " + quoted(k.postcode) + ": no run of a row with key " + quoted(K) +
                    " holds it");
      }
    }
    // The three name directories share one test. count is the number of record fields that feed
    // the directory, and take is how many characters of a field go into the search value.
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
      // The fields are tested separately: a record found by its first branch name is still faulted
      // if its second one leads nowhere.
      for (size_t f = 0; f < group.count; ++f) {
        const std::string value = group.fields[f].substr(0, group.take);
        char wild[qev::kKeySize], K[qev::kKeySize];
        qev::makeWildCompare(value.c_str(), wild, sizeof wild);
        if (qev::makeCompareTruc(wild, K, sizeof K) <= 2) continue;  // the search scans instead
        const size_t len = qev::makeCompare(wild, K, sizeof K);
        // Name rows carry three-byte keys, one more than postcode rows, so the cut falls at the
        // fourth character.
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
    // Records with no bank BIC, with "*", or with more than eight characters are left out of this
    // test.
    if (dirs[5].usable && !k.bankBIC.empty() && k.bankBIC != "*" && k.bankBIC.size() <= 8 &&
        !dirs[5].reaches(k.bankBIC, n))
      fault(dirs[5].name, recordName(n), "not reachable by its bank BIC " + quoted(k.bankBIC));
  }
}

// The table has two levels: 26 first-letter rows point into a sorted list of alias rows. The
// letter rows are read first because the lowest of their pointers is what tells where the alias
// list begins; the header gives only its last row.
void Checker::checkAliases() {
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
    // The letter rows are placed relative to head, with A two rows before it as a zero-based row
    // number. With head 10, A is at row offset 8 and Z at 33.
    const int64_t at = (head + ('A' + c) - 'C') * kRunRow;
    const uint8_t *row = rowAt(at, kRunRow);
    if (!row) {
      fault(table, std::string("first-letter row of ") + static_cast<char>('A' + c),
            "byte " + num(at) + " lies outside bacsi.qev");
      lettersRead = false;
      // The loop goes on so that each missing letter row is reported. pointer[c] stays unset here,
      // so the return after the loop must come before any use of the array.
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
  // A last row exactly one below the first alias means an empty list and is accepted; the loop
  // over alias rows then does nothing.
  if (last < firstAlias - 1) {
    fault(table, "header", "last alias row " + num(last) + " lies before the first " + num(firstAlias));
    return;
  }
  std::vector<std::string> olds;
  int64_t firstOf[26];
  // Zero can stand for "no alias with this letter" because slots are known to start at 1 or higher
  // by now.
  std::fill(firstOf, firstOf + 26, int64_t{0});
  for (int64_t s = firstAlias; s <= last; ++s) {
    const uint8_t *row = rowAt((s - 1) * kWideRow, kWideRow);
    if (!row) {
      fault(table, slotName(s), "the alias row " + missWhat_);
      return;
    }
    char oldText[qev::kUncrushMax], newText[qev::kUncrushMax];
    qev::uncrush(row, oldText, 6);
    qev::uncrush(row + 6, newText, 6);
    const std::string old = oldText;
    // A stored postcode must come through the search's own normalisation unchanged; otherwise the
    // text a search builds would differ from the text in the row.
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
    // The comparison is strict, so a duplicate is reported as well as a row out of order.
    if (!olds.empty() && old.compare(olds.back()) <= 0)
      fault(table, slotName(s),
            "replaced postcode " + quoted(old) + " does not sort after the previous row's " + quoted(olds.back()));
    olds.push_back(old);
  }
  for (int c = 0; c < 26; ++c) {
    const std::string where = std::string("first-letter row of ") + static_cast<char>('A' + c);
    // A letter pointer may be as high as last + 1, one past the final alias. That trailing row
    // must then exist in the file, which the last branch of this chain checks.
    if (pointer[c] > last + 1) {
      fault(table, where, "alias slot " + num(pointer[c]) + " lies past the trailing row " + num(last + 1));
    } else if (firstOf[c] && firstOf[c] < pointer[c]) {
      fault(table, where,
            "alias slot " + num(pointer[c]) + " lies after the letter's first alias (slot " + num(firstOf[c]) +
                "), which is never found");
    } else if (pointer[c] == last + 1 && !rowAt((pointer[c] - 1) * kWideRow, kWideRow)) {
      fault(table, where, "alias slot " + num(pointer[c]) + " " + missWhat_);
    }
  }
  // The two levels use different row sizes, so their ends are compared in bytes. head + 24 is the
  // row offset just after Z. The trailing alias row is counted in only when some letter points at
  // it.
  int64_t end = std::max((head + 24) * kRunRow, last * kWideRow);
  for (int c = 0; c < 26; ++c)
    if (pointer[c] == last + 1) end = std::max(end, (last + 1) * kWideRow);
  extent(table, (head - 2) * kRunRow, end);
}

// A sort code is looked up in two parts: the first four digits pick a group row and the last two
// are matched among that group's targets. Group 1234 with tail 56 therefore stands for 123456. As
// in the directories, a trailing row closes the last group.
void Checker::checkRedirects() {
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
  // Starting at -1 lets group 0 pass as the first row.
  int64_t previous = -1;
  bool ordered = true;
  for (int64_t s = first; s <= last + 1; ++s) {
    const bool trailing = s == last + 1;
    const uint8_t *row = rowAt((s - 1) * kRunRow, kRunRow);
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
      // The highest group so far is kept, not the latest. For groups 50, 20, 30 both 20 and 30 are
      // reported, since 50 remains the value to beat.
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
  // The pointers rise strictly here, so the groups' targets form one unbroken stretch and can be
  // walked without regard to which group owns a slot. At least one row and the trailing row were
  // read, so front() and back() are valid.
  for (int64_t slot = pointers.front(); slot < pointers.back(); ++slot) {
    const uint8_t *row = rowAt((slot - 1) * kRunRow, kRunRow);
    if (!row) {
      fault(table, "target " + slotName(slot), missWhat_);
      return;
    }
    const int64_t tail = qev::le16(row), target = qev::le32(row + 2);
    if (tail < 0 || tail > 99)
      fault(table, "target " + slotName(slot), "last two digits " + num(tail) + " are not 00 to 99");
    if (!isSortCode(target)) fault(table, "target " + slotName(slot), "target " + num(target) + " is not a sort code");
  }
  extent(table, head * kRunRow, std::max((last + 1) * kRunRow, (pointers.back() - 1) * kRunRow));
}

void Checker::checkBankCodeIndex() {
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
    const uint8_t *row = rowAt((s - 1) * kBankCodeEntry, kBankCodeEntry);
    if (!row) {
      fault(table, slotName(s),
            std::string(trailing ? "the trailing entry, which the lookup reads last," : "the entry") +
                " " + missWhat_ + " (bound " + num(bound) + ")");
      return;
    }
    const int64_t code = qev::le16(row), rec = qev::le32(row + 2);
    // Unlike the directories, the trailing entry must keep the order too, because this test comes
    // before the trailing case is split off.
    if (!codes.empty() && code <= codes.back())
      fault(table, slotName(s), "code " + num(code) + " does not sort after the previous entry's " + num(codes.back()));
    codes.push_back(code);
    // The trailing entry may name something other than a branch record, but not a record past the
    // file. Its code is not added to found, so it does not count as an entry for that bank.
    if (trailing) {
      if (rec > count_)
        fault(table, slotName(s), "the trailing entry names record " + num(rec) + ", past the end of bacs.qev");
      continue;
    }
    if (!isBranchRecord(rec)) {
      fault(table, slotName(s), "code " + num(code) + " names record " + num(rec) + ", which is not a branch record");
      continue;
    }
    // The isBranchRecord test above must come first, since rec comes straight from the file and is
    // used as an index here.
    const int64_t owner = recs_[static_cast<size_t>(rec)].ownerBankCode;
    if (owner != code)
      fault(table, slotName(s), "code " + num(code) + " names " + recordName(rec) + ", whose owning bank code is " + num(owner));
    else
      found.insert(code);
  }
  extent(table, (head - 1) * kBankCodeEntry, (head - 1 + entries) * kBankCodeEntry);
  // Holds the codes already reported, so a bank with many branches yields one fault, at its first
  // record.
  std::set<int64_t> reported;
  for (int64_t n = 2; n <= lastBranch_; ++n) {
    const int64_t owner = recs_[static_cast<size_t>(n)].ownerBankCode;
    // The order of the tests matters: insert runs only for a nonzero code without a good entry,
    // and its false result on a repeat suppresses the second report.
    if (owner == 0 || found.count(owner) || !reported.insert(owner).second) continue;
    fault(table, recordName(n), "owning bank code " + num(owner) + " has no entry within the bound");
  }
}

}  // namespace check_detail
}  // namespace qevbuild
