// show: a branch in full.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {

// Finds the branch by a search, then passes its record number to showKey, so both ways of asking
// print the same thing.
int showSortCode(const Output &out, const std::string &sortCode) {
  // The first branch of the sort code, found as a lookup string: S= keeps the
  // text a sort code.
  SearchRec search;
  // Clears the whole structure, so that the search does not depend on whatever was in the fields
  // not set here.
  std::memset(&search, 0, sizeof search);
  std::snprintf(search.lookup, sizeof search.lookup, "S=%s", sortCode.c_str());
  long flags = QEV_SEARCH_FIRST_ONLY;
  // The search runs in steps: QEV_SEARCH_MORE asks for another call, and the first different
  // result settles it.
  long result = BankGetFirst(&search, &flags);
  while (result == QEV_SEARCH_MORE) result = BankGetNext();
  // A data set that cannot be opened is told apart from a missing branch: it gives kFailure and
  // writes no JSON, while "not found" gives kNegative.
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  if (result != QEV_OK) {
    if (out.json)
      out.emit({{"sortCode", sortCode}, {"found", false}});
    else
      complain("no branch has the sort code " + sortCode);
    return kNegative;
  }
  BankRec bank;
  GetBankRecord(&bank);
  return showKey(out, bank.RecNo);
}

int showKey(const Output &out, long key) {
  const long result = JumpToRecord(key);
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  if (result != QEV_OK) {
    if (out.json)
      out.emit({{"key", key}, {"found", false}});
    else
      complain("no branch has the record key " + std::to_string(key));
    return kNegative;
  }
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
  // These calls take no key: they read the record that JumpToRecord has just made current, so the
  // jump must have succeeded first.
  GetBankRecord(&bank);
  GetBACSRecord(&bacs);
  GetCHAPSRecord(&chaps);
  GetCCCCRecord(&cccc);
  GetFPSRecord(&fps);
  // The two arrays run in parallel; a record and its layout must stand at the same place in both.
  const RecordLayout *layouts[] = {&bankFields(), &bacsFields(), &chapsFields(), &ccccFields(), &fpsFields()};
  const void *records[] = {&bank, &bacs, &chaps, &cccc, &fps};
  if (out.json) {
    nlohmann::json o = {{"key", bank.RecNo}, {"found", true}};
    for (int i = 0; i < 5; ++i) o[layouts[i]->key] = out.recordObject(*layouts[i], records[i]);
    out.emit(o);
  } else {
    for (int i = 0; i < 5; ++i) out.printRecord(*layouts[i], records[i]);
  }
  return kPositive;
}

}  // namespace qevcli
