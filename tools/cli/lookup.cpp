// lookup: every branch that matches a lookup string or separate fields;
// redirects: the sort codes a sort code is redirected to.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {

namespace {

// Copies at most N bytes and leaves the rest zero. A value of N bytes or more is cut and fills the
// field without a NUL, so such a field must be read by its width, as text() does.
template <size_t N>
void setText(char (&field)[N], const std::string &value) {
  std::memset(field, 0, N);
  std::memcpy(field, value.data(), value.size() < N ? value.size() : N);
}

template <size_t N>
std::string text(const char (&field)[N]) {
  // strnlen stops at the first NUL or at the field's end, so a field filled to its last byte is
  // not overrun. Inner spaces stay; a field of spaces alone gives an empty string.
  std::string s(field, strnlen(field, N));
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void printBranch(const Output &out, const BankRec &b) {
  if (out.json) {
    out.emit({{"key", b.RecNo},
              {"sortCode", text(b.SortCode)},
              {"subBranchSuffix", text(b.SubBranchSuffix)},
              {"branchName", text(b.BranchName)},
              {"shortBranchTitle", text(b.ShortBranchTitle)},
              {"bankName", text(b.OwnerBankFullName)},
              {"town", text(b.Town)},
              {"postcode", text(b.Postcode)},
              {"countryIndicator", text(b.CountryIndicator)}});
    return;
  }
  // The sub-branch suffix beside the sort code: the branches of one sort code
  // differ by it.
  const std::string name = text(b.BranchName).empty() ? text(b.ShortBranchTitle) : text(b.BranchName);
  // The first two columns take 6 + 1 + 2 characters, the 9 of the header's first column, so the
  // two formats change together. The widths are minimums: a longer name is not cut but pushes the
  // later columns right.
  std::printf("%-6s %-2s  %-35s  %-30s  %s\n", text(b.SortCode).c_str(), text(b.SubBranchSuffix).c_str(),
              name.c_str(), text(b.OwnerBankShortName).c_str(), text(b.Town).c_str());
}

// The header of the branch table: "Sort code" over the sort code and its
// suffix.
void printBranchHeader() { std::printf("%-9s  %-35s  %-30s  %s\n", "Sort code", "Branch", "Bank", "Town"); }

// The branches a search has beyond those shown, counted to the end.
long countRest(long result) {
  // Takes the result of a step already made. QEV_SEARCH_MORE is a step that brought no branch, so
  // it is followed but not counted; any result other than these two ends the count.
  long more = 0;
  while (result == QEV_OK || result == QEV_SEARCH_MORE) {
    if (result == QEV_OK) ++more;
    result = BankGetNext();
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
    // A BIC of 11 characters is split into 8 for the bank and 3 for the branch. One of 8 or fewer
    // leaves branchBIC at the zeros of the memset.
    setText(search.bankBIC, request.bic.substr(0, request.bic.size() < 8 ? request.bic.size() : 8));
    if (request.bic.size() > 8) setText(search.branchBIC, request.bic.substr(8));
    setText(search.searchText, request.text);
  } else {
    setText(search.lookup, request.lookup);
  }
  // The values are bits that add up: first-only with UK gives 16 + 1 = 17.
  long flags = (request.firstOnly ? 16 : 0) + (request.ukOnly ? 1 : request.irishOnly ? 2 : 0);
  long result = BankGetFirst(&search, &flags);
  long found = 0, more = 0;
  while (result == QEV_OK || result == QEV_SEARCH_MORE) {
    if (result == QEV_OK) {
      if (found == 0 && !out.json && out.header) printBranchHeader();
      BankRec bank;
      GetBankRecord(&bank);
      printBranch(out, bank);
      // found is at least 1 here, so a limit of 0 never matches. With 25 matches and a limit of
      // 10, the loop stops at found 10, countRest gives 15, and the closing line offers --limit
      // 25.
      if (++found == request.limit) {
        more = countRest(BankGetNext());
        break;
      }
    }
    result = BankGetNext();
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
  // With JSON an empty search writes nothing at all; only the exit status tells.
  if (found == 0 && !out.json) complain(result == QEV_ERR_LOOKUP_STAR ? "\"*\" alone matches nothing" : "no branch found");
  return found > 0 ? kPositive : kNegative;
}

int redirects(const Output &out, const std::string &sortCode) {
  char buffer[QEV_TEXT_MAX];
  // The same buffer carries the sort code in and each target out, hence the copy.
  std::snprintf(buffer, sizeof buffer, "%s", sortCode.c_str());
  long result = GetFirstRedirect(buffer);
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
    const std::string target(buffer, 6);
    if (targets.empty() && !out.json && out.header) std::printf("Redirected to\n");
    targets.push_back(target);
    if (!out.json) std::printf("%s\n", target.c_str());
    std::memset(buffer, 0, sizeof buffer);
    result = GetNextRedirect(buffer);
  }
  // One object is written after the loop, with an empty array when there is no redirect, whereas
  // the text lines go out as the targets are found.
  if (out.json) out.emit({{"sortCode", sortCode}, {"redirectedTo", targets}});
  if (targets.empty() && !out.json) complain(sortCode + " is not redirected");
  return targets.empty() ? kNegative : kPositive;
}

}  // namespace qevcli
