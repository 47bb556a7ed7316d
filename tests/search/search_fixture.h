// Search fixtures: a small data set with every search table, built by the
// writer into a temporary folder, and helpers that run a search to its end.
#ifndef QEV_TESTS_SEARCH_FIXTURE_H
#define QEV_TESTS_SEARCH_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/registry.h"
#include "qevbank.h"
#include "search_indexes.h"
#include "support/test_support.h"

namespace qevtest {

// A branch with a sort code, branch name, bank, town and postcode.
inline qevbuild::BranchRecord branch(int32_t sortCode, const std::string &name, const std::string &bank,
                                     const std::string &town, const std::string &postcode) {
  qevbuild::BranchRecord r = sampleBranch(sortCode, name);
  r.ownerBankFullName = bank;
  r.town = town;
  r.postcode = postcode;
  return r;
}

// A search request with its lookup string.
inline SearchRec lookupRequest(const char *text) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.lookup, text, strnlen(text, sizeof q.lookup));
  return q;
}

// A request given as fields (the lookup string empty).
inline SearchRec fieldRequest() {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  return q;
}

inline std::string fieldString(const char *field, size_t width) { return std::string(field, strnlen(field, width)); }

class SearchTest : public EngineTest {
 protected:
  // Builds and opens a data set of `branches` with every search table.
  void open(const std::vector<qevbuild::BranchRecord> &branches,
            const std::vector<qevbuild::PostcodeAlias> &aliases = {},
            const std::vector<qevbuild::SortCodeRedirect> &redirects = {}) {
    qevbuild::DatasetSource s;
    s.branches = branches;
    std::string error;
    ASSERT_TRUE(qevbuild::addSearchTables(s, aliases, redirects, &error)) << error;
    image_ = build(s);
    writeImage(image_, dir_);
    SetDataPath(dir_.path().c_str());
  }

  // The sort code of every result of a search, in order, up to its end;
  // results of 5 are followed with BankGetNext.  `end` receives the result
  // that ended it.
  std::vector<long> results(SearchRec q, long flags = 0, long *end = nullptr, SearchRec *after = nullptr) {
    std::vector<long> found;
    long r = BankGetFirst(&q, &flags);
    if (after) *after = q;
    for (int guard = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && guard < 100000; ++guard) {
      if (r == QEV_OK) found.push_back(qev::UNIXtls.crushed.sortCode);
      r = BankGetNext();
    }
    if (end) *end = r;
    return found;
  }
  std::vector<long> results(const char *lookupString, long flags = 0, long *end = nullptr) {
    return results(lookupRequest(lookupString), flags, end);
  }

  qevbuild::DatasetImage image_;
  TempDir dir_;
};

}  // namespace qevtest

#endif
