// Searches, the fields of one branch, and redirects.
#include <cstring>
#include <vector>

#include "answers.h"
#include "qevbank_vocabulary.h"
#include "session.h"
#include "texts.h"

namespace qevpy {

namespace {

// X(keyword, SearchRec field).
#define QEV_PY_SEARCH_FIELDS(X) \
  X(sort_code, sortCode)        \
  X(bank_bic, bankBIC)          \
  X(branch_bic, branchBIC)      \
  X(postcode, postcode)         \
  X(branch_name, branchName)    \
  X(bank_name, bankName)        \
  X(town, town)                 \
  X(phone, phone)               \
  X(text, searchText)

// Sets a request field: its text, NUL-terminated when shorter than the
// field.  Returns whether a text was given (an empty one asks nothing).
bool setField(char *field, size_t width, py::handle value, const char *name) {
  // Relies on the caller having zeroed the request: a text shorter than the field then ends in
  // NUL, while one of exactly `width` bytes fills it with none. None and an empty text both leave
  // the field as it was.
  if (value.is_none()) return false;
  const std::string_view text = argumentText(value, name, width);
  // An empty view may have a null data pointer, which memcpy must not be given even for no bytes.
  if (!text.empty()) std::memcpy(field, text.data(), text.size());
  return !text.empty();
}

// The exception translator in module.cpp turns this into the Python Error, with `what` as its
// detail.
[[noreturn]] void refused(long rc, const std::string &what) { throw EngineError{rc, what}; }

// Branches found between two checks for a signal (Ctrl-C): a search step
// takes microseconds, so a signal is acted on long before 0.1 s.
constexpr size_t kStepsBetweenSignals = 256;

// Alternates between gathering branches as C++ records without the interpreter and making them
// Python objects with it. `rc` carries the state between rounds: QEV_OK means a branch is ready to
// be read, QEV_SEARCH_MORE that the step found none yet, and any other code ends the loop. The
// session is held throughout, so another thread cannot move the search on in between.
py::list runSearch(Session &session, SearchRec *request, long flags, long limit) {
  py::list out;
  Session::Use use(session);
  std::vector<qev_branch_records> found;
  long rc;
  {
    py::gil_scoped_release released;
    rc = qev_search_first(use.handle(), request, &flags);
  }
  // Finding nothing is an empty list, not an error; the other failures of the first step are
  // raised.
  if (rc == QEV_ERR_NO_MATCH) return out;
  if (rc != QEV_OK && rc != QEV_SEARCH_MORE)
    refused(rc, rc == QEV_ERR_LOOKUP_STAR ? "\"*\" alone is not a search" : "the search could not run");
  long count = 0;
  while ((rc == QEV_OK || rc == QEV_SEARCH_MORE) && (limit < 0 || count < limit)) {
    {
      py::gil_scoped_release released;
      // Steps that find nothing count too, so a long stretch without a hit still returns for the
      // signal check. With limit 300 and a hit at each step, the first round gathers 256 branches
      // and the second 44, where the break ends it.
      for (size_t steps = 0; steps < kStepsBetweenSignals && (rc == QEV_OK || rc == QEV_SEARCH_MORE) &&
                             (limit < 0 || count < limit);
           ++steps) {
        if (rc == QEV_OK) {
          found.emplace_back();
          qev_bank_record(use.handle(), &found.back().bank);
          // Leaves before qev_search_next, so no step is spent beyond the last branch wanted.
          // Without a limit, -1 never equals the count.
          if (++count == limit) break;
        }
        rc = qev_search_next(use.handle());
      }
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    // Needs the interpreter, so it waits until the round is over. Clearing `found` afterwards
    // keeps its memory for the next round and stops a branch from being appended twice.
    for (const qev_branch_records &b : found) out.append(summaryObject(b));
    found.clear();
  }
  return out;
}

// The keyword arguments of search() after the lookup text.
struct SearchArgs {
// One member per row of the field list, in row order. SearchArgs is filled by position and these
// members share one type, so a changed order would still compile and put texts in the wrong
// fields.
#define QEV_PY_MEMBER(name, field) py::object name;
  QEV_PY_SEARCH_FIELDS(QEV_PY_MEMBER)
#undef QEV_PY_MEMBER
  py::object limit, region;
  bool firstOnly;
};

py::list search(Session &session, const py::object &lookup, const SearchArgs &a) {
  SearchRec request;
  // Fields not asked for must read as empty texts, and setField counts on the zeros for its
  // terminator.
  std::memset(&request, 0, sizeof request);
  // The engine takes a lookup text that starts with a space as none.
  const bool byLookup = setField(request.lookup, sizeof request.lookup, lookup, "lookup") && request.lookup[0] != ' ';
  bool byFields = false;
// setField stands left of the ||, so it runs for each field; the other way round, the first text
// given would keep the later ones from being copied.
#define QEV_PY_SET(name, field) byFields = setField(request.field, sizeof request.field, a.name, #name) || byFields;
  QEV_PY_SEARCH_FIELDS(QEV_PY_SET)
#undef QEV_PY_SET
  // None: every branch found.
  const long limit = a.limit.is_none() ? -1 : intArgument(a.limit, "limit", 0, 0x7fffffffL);
  const long flags = regionFlags(a.region, QEV_SEARCH_NOT_STATUS_I, QEV_SEARCH_ONLY_STATUS_I) +
                     (a.firstOnly ? QEV_SEARCH_FIRST_ONLY : 0);
  if (byLookup && byFields) throw py::value_error("search() takes a lookup text or fields, not both");
  // The arguments have been checked by now but the session is not yet taken, so limit 0 gives an
  // empty list even on a closed session.
  if (limit == 0) return py::list();
  return runSearch(session, &request, flags, limit);
}

// branch(record_key) or branch(sort_code): an int is a record key, a str a
// sort code (its first branch).  None when there is no such branch.
py::object branch(Session &session, py::handle key) {
  qev_branch_records b;
  long rc = QEV_ERR_NO_MATCH;
  if (PyUnicode_Check(key.ptr())) {
    const std::string_view text = argumentText(key, "sort_code", QEV_TEXT_MAX);
    char six[7];
    // A text that yields no six digits is answered with None, without taking the session or
    // searching.
    if (!qev_sort_code_digits(text.data(), text.size(), six)) return py::none();
    SearchRec request;
    std::memset(&request, 0, sizeof request);
    std::memcpy(request.sortCode, six, 6);
    Session::Use use(session);
    long flags = 0;
    // A step may end without a hit, so the search is moved on until it finds the first branch or
    // stops. Unlike runSearch, this keeps the interpreter.
    rc = qev_search_first(use.handle(), &request, &flags);
    while (rc == QEV_SEARCH_MORE) rc = qev_search_next(use.handle());
    if (rc == QEV_OK) qev_present_branch(use.handle(), &b);
  } else {
    // bool is a subclass of int in Python: without this test True would be taken as record key 1.
    if (!PyLong_Check(key.ptr()) || PyBool_Check(key.ptr()))
      throw py::type_error("branch() takes a record key (int) or a sort code (str), not " +
                           std::string(py::str(py::type::handle_of(key).attr("__name__"))));
    const long recordKey = intArgument(key, "record_key", -0x7fffffffL - 1, 0x7fffffffL);
    Session::Use use(session);
    rc = qev_jump(use.handle(), recordKey);
    if (rc == QEV_OK) qev_present_branch(use.handle(), &b);
  }
  // Only a data set that cannot be read is raised; the remaining failures mean None. `b` is filled
  // only when rc is QEV_OK, so it must not be used before both tests.
  if (rc == QEV_ERR_OPENING_FILES) refused(rc, "the data set cannot be read");
  if (rc != QEV_OK) return py::none();
  return branchObject(b);
}

py::list redirects(Session &session, py::handle sortCode) {
  const std::string_view text = argumentText(sortCode, "sort_code", QEV_SORT_CODE_SIZE - 1);
  char target[QEV_SORT_CODE_SIZE];
  std::vector<std::string> targets;
  {
    Session::Use use(session);
    long rc = qev_first_redirect(use.handle(), std::string(text).c_str(), target);
    // QEV_ERR_NO_MORE from the first call means there are no redirects and gives an empty list.
    if (rc != QEV_OK && rc != QEV_ERR_NO_MORE) refused(rc, "no redirects for " + std::string(text));
    // `target` is overwritten by each call, so its six characters are copied out before the next
    // one.
    for (; rc == QEV_OK; rc = qev_next_redirect(use.handle(), target)) targets.emplace_back(target, 6);
  }
  py::list out;
  for (const std::string &t : targets) out.append(decoded(t));
  return out;
}

}  // namespace

void defineSearch(SessionClass &cls) {
  // A new search field needs a row in the field list, a parameter in this lambda and a place in
  // the SearchArgs initialiser, all in the same order; the py::arg names come from the list.
  cls.def(
      "search",
      [](Session &s, const py::object &lookup, const py::object &sort_code, const py::object &bank_bic,
         const py::object &branch_bic, const py::object &postcode, const py::object &branch_name,
         const py::object &bank_name, const py::object &town, const py::object &phone, const py::object &text,
         const py::object &limit, const py::object &region, bool first_only) {
        return search(s, lookup,
                      SearchArgs{sort_code, bank_bic, branch_bic, postcode, branch_name, bank_name, town, phone, text,
                                 limit, region, first_only});
      },
      py::arg("lookup") = py::none(), py::kw_only(),
#define QEV_PY_ARG(name, field) py::arg(#name) = py::none(),
      QEV_PY_SEARCH_FIELDS(QEV_PY_ARG)
#undef QEV_PY_ARG
      py::arg("limit") = py::none(), py::arg("region") = py::none(), py::arg("first_only").noconvert() = false,
      "Finds branches: by one lookup text (sort code, postcode, bank, town, dialling code, branch name, "
      "BIC, or directives such as 'T=Leeds'), or by fields (wildcards * ? # ^); with neither, every branch.  "
      "limit: None for all; "
      "region: 'uk', 'irish' or None; first_only: the first branch of each sort code only.  Returns a list "
      "of BranchSummary: the record key and the fields of each branch record.  Ctrl-C stops it.");
  cls.def("branch", &branch, py::arg("key"),
          "Every presented field of the branch with that record key (int), or of the first branch of that sort "
          "code (str: '089999', '08-99-99'); None when there is none.");
  cls.def("redirects", &redirects, py::arg("sort_code"), "The sort codes a sort code is redirected to, in order.");
}

}  // namespace qevpy
