// lookup: every branch that matches a lookup string or separate fields;
// redirects: the sort codes a sort code is redirected to.
#include <cstdio>
#include <cstring>

#include "branch_fields.h"
#include "commands.h"
#include "data_session.h"
#include "json_text.h"
#include "qevbank_vocabulary.h"

namespace qevcli {

namespace {

// `value` trimmed as people paste it, into a search field (cut to its
// width; NUL-terminated when shorter).
template <size_t N>
void setText(char (&field)[N], const std::string &value) {
  const char *p = value.data();
  const size_t n = qev_trim_input(&p, value.size());
  std::memset(field, 0, N);
  if (n) std::memcpy(field, p, n < N ? n : N);
}

std::string trimmedText(const std::string &value) {
  const char *p = value.data();
  const size_t n = qev_trim_input(&p, value.size());
  return std::string(p, n);
}

// The branch fields of the table, by column name.
struct TableFields {
  const qev_field *sortCode = qev_field_named("sort_code"), *suffix = qev_field_named("sub_branch_suffix"),
                  *name = qev_field_named("branch_name"), *title = qev_field_named("short_branch_title"),
                  *bank = qev_field_named("owner_bank_short_name"), *town = qev_field_named("town");
};

std::string valueOf(const qev_branch_records &b, const qev_field *f) { return std::string(fieldValue(b, f)); }

void printBranchRow(const Output &out, const qev_branch_records &b) {
  if (out.json) {
    TextBuffer text;
    text.push('{');
    appendBranchMembers(&text, b, false);
    text.append("}\n");
    writeOut(text.view());
    return;
  }
  static const TableFields t;
  // The sub-branch suffix beside the sort code: the branches of one sort code
  // differ by it.
  std::string name = valueOf(b, t.name);
  if (name.empty()) name = valueOf(b, t.title);
  std::printf("%-6s %-2s  %-35s  %-30s  %s\n", valueOf(b, t.sortCode).c_str(), valueOf(b, t.suffix).c_str(),
              name.c_str(), valueOf(b, t.bank).c_str(), valueOf(b, t.town).c_str());
}

// The header of the branch table: "Sort code" over the sort code and its
// suffix.
void printBranchHeader() { std::printf("%-9s  %-35s  %-30s  %s\n", "Sort code", "Branch", "Bank", "Town"); }

// The branches a search has beyond those shown, counted to the end.
long countRest(qev_session *s, long result) {
  long more = 0;
  while (result == QEV_OK || result == QEV_SEARCH_MORE) {
    if (result == QEV_OK) ++more;
    result = qev_search_next(s);
  }
  return more;
}

}  // namespace

int lookup(const Output &out, const LookupRequest &request) {
  SearchRec search;
  std::memset(&search, 0, sizeof search);
  if (request.useFields) {
    setText(search.sortCode, request.sortCode);
    setText(search.postcode, request.postcode);
    setText(search.bankName, request.bank);
    setText(search.branchName, request.branch);
    setText(search.town, request.town);
    setText(search.phone, request.phone);
    const std::string bic = trimmedText(request.bic);
    setText(search.bankBIC, bic.substr(0, bic.size() < 8 ? bic.size() : 8));
    if (bic.size() > 8) setText(search.branchBIC, bic.substr(8));
    setText(search.searchText, request.text);
  } else {
    setText(search.lookup, request.lookup);
  }
  qev_session *s = dataSession();
  long flags = (request.firstOnly ? QEV_SEARCH_FIRST_ONLY : 0) + (request.ukOnly ? 1 : request.irishOnly ? 2 : 0);
  long result = qev_search_first(s, &search, &flags);
  long found = 0, more = 0;
  qev_branch_records b;
  while (result == QEV_OK || result == QEV_SEARCH_MORE) {
    if (result == QEV_OK) {
      if (found == 0 && !out.json && out.header) printBranchHeader();
      qev_bank_record(s, &b.bank);
      printBranchRow(out, b);
      if (++found == request.limit) {
        more = countRest(s, qev_search_next(s));
        break;
      }
    }
    result = qev_search_next(s);
  }
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  // For people the count of the rest ends the table; JSON lines stay one
  // shape, so there it goes to standard error.
  if (more > 0) {
    const std::string rest = "... and " + std::to_string(more) + " more (--limit " + std::to_string(found + more) +
                             " or --limit 0 shows them)";
    if (out.json)
      complain(rest);
    else
      std::printf("%s\n", rest.c_str());
  }
  if (found == 0) {
    // A search refused is said in either form; nothing found, to people.
    const std::string name = qev_result_name(QEV_CALL_SEARCH, result);
    if (result == QEV_ERR_LOOKUP_STAR)
      complain("\"*\" alone matches nothing (" + name + ")");
    else if (result != QEV_ERR_NO_MATCH && result != QEV_ERR_NO_MORE)
      complain(std::string(qev_result_message(QEV_CALL_SEARCH, result)) + " (" + name + ")");
    else if (!out.json)
      complain("no branch found");
  }
  return found > 0 ? kPositive : kNegative;
}

int redirects(const Output &out, const std::string &given) {
  const std::string sortCode = trimmedText(given);
  qev_session *s = dataSession();
  char target[QEV_TEXT_SIZE] = {};
  long result = qev_first_redirect(s, sortCode.c_str(), target);
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  if (result == QEV_ERR_NO_MATCH) {
    complain("\"" + sortCode + "\" is not a sort code");
    return kFailure;
  }
  nlohmann::json targets = nlohmann::json::array();
  while (result == QEV_OK) {
    const std::string code(target, strnlen(target, 6));
    if (targets.empty() && !out.json && out.header) std::printf("Redirected to\n");
    targets.push_back(code);
    if (!out.json) std::printf("%s\n", code.c_str());
    std::memset(target, 0, sizeof target);
    result = qev_next_redirect(s, target);
  }
  if (out.json) out.emit({{"redirected_to", targets}, {"sort_code", sortCode}});
  if (targets.empty() && !out.json) complain(sortCode + " is not redirected");
  return targets.empty() ? kNegative : kPositive;
}

}  // namespace qevcli
