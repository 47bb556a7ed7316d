// show: a branch in full.
#include <cstring>
#include <string>

#include "branch_fields.h"
#include "commands.h"
#include "data_session.h"
#include "json_text.h"
#include "qevbank_vocabulary.h"

namespace qevcli {

namespace {

int noDataSet() {
  complain("no data set can be opened in the data directory");
  return kFailure;
}

// The session's current branch, in full.
int showCurrent(const Output &out) {
  // Works on whatever branch the session stands at, so the caller must first have had QEV_OK from
  // a search or a jump on the same session.
  qev_branch_records b;
  qev_present_branch(dataSession(), &b);
  if (out.json) {
    TextBuffer text;
    text.append("{\"found\":true,");
    appendBranchMembers(&text, b, true);
    text.append("}\n");
    writeOut(text.view());
  } else {
    printBranch(b);
  }
  return kPositive;
}

}  // namespace

int showSortCode(const Output &out, const std::string &given) {
  const char *p = given.data();
  const std::string sortCode(p, qev_trim_input(&p, given.size()));
  // The first branch of the sort code, in any of the forms validation takes.
  long result = QEV_ERR_NO_MATCH;
  char six[7];
  if (qev_sort_code_digits(sortCode.data(), sortCode.size(), six)) {
    SearchRec search;
    std::memset(&search, 0, sizeof search);
    // Only the sort code is filled in and the rest of the search stays zero, so no other field
    // narrows it. Exactly six characters are copied, whatever form the user typed.
    std::memcpy(search.sortCode, six, 6);
    long flags = 0;
    result = qev_search_first(dataSession(), &search, &flags);
    while (result == QEV_SEARCH_MORE) result = qev_search_next(dataSession());
  } else if (!dataSession()) {
    // Text that is no sort code never reaches the library, so the missing data set has to be
    // noticed here; otherwise the answer would be "not found" with status 1 instead of 2.
    result = QEV_ERR_OPENING_FILES;
  }
  if (result == QEV_ERR_OPENING_FILES) return noDataSet();
  if (result != QEV_OK) {
    if (out.json) {
      TextBuffer text;
      text.append("{\"found\":false,\"sort_code\":");
      appendJsonString(&text, sortCode);
      text.append("}\n");
      writeOut(text.view());
    } else {
      complain("no branch has the sort code " + sortCode);
    }
    return kNegative;
  }
  return showCurrent(out);
}

int showKey(const Output &out, long key) {
  // A null session needs no check of its own: the call then gives QEV_ERR_OPENING_FILES, which the
  // next line handles.
  const long result = qev_jump(dataSession(), key);
  if (result == QEV_ERR_OPENING_FILES) return noDataSet();
  // Any other result means there is no such branch. That is a negative answer, not a failure, and
  // in JSON it still gets its one object, with the key repeated.
  if (result != QEV_OK) {
    if (out.json) {
      TextBuffer text;
      text.append("{\"found\":false,\"record_key\":");
      text.appendNumber(key);
      text.append("}\n");
      writeOut(text.view());
    } else {
      complain("no branch has the record key " + std::to_string(key));
    }
    return kNegative;
  }
  return showCurrent(out);
}

}  // namespace qevcli
