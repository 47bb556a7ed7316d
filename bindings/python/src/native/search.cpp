// Searches, the fields of one branch, and redirects.
#include <cstring>
#include <vector>

#include "results.h"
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
  // The caller must have zeroed the field, as no NUL is written here. In a field of 8 bytes,
  // 'AB12' leaves four zeros behind it, while a text of 8 bytes fills it with no NUL.
  if (value.is_none()) return false;
  const std::string_view text = argumentText(value, name, width);
  if (!text.empty()) std::memcpy(field, text.data(), text.size());
  return !text.empty();
}

[[noreturn]] void refused(long rc, const std::string &what) { throw EngineError{rc, what}; }

// Collects plain records with the interpreter released, so no Python object may be touched while
// the search runs. On return the interpreter is taken back first and the session lock freed after
// it, as locals die in reverse order.
std::vector<BranchSummary> runSearch(Session &session, SearchRec *request, long flags, long limit) {
  std::vector<BranchSummary> found;
  Session::Use use(session);
  py::gil_scoped_release released;
  long rc = qev_search_first(use.handle(), request, &flags);
  // No match is an empty result, not an error.
  if (rc == QEV_ERR_NO_MATCH) return found;
  if (rc != QEV_OK && rc != QEV_SEARCH_MORE)
    refused(rc, rc == QEV_ERR_LOOKUP_STAR ? "\"*\" alone is not a search" : "the search could not run");
  // QEV_SEARCH_MORE brings no branch yet, so the loop only asks again. A negative limit means no
  // limit.
  while ((rc == QEV_OK || rc == QEV_SEARCH_MORE) && (limit < 0 || static_cast<long>(found.size()) < limit)) {
    if (rc == QEV_OK) {
      BranchSummary s;
      // Must come before qev_search_next, which moves the search on from this branch.
      qev_bank_record(use.handle(), &s.bank);
      found.push_back(s);
      if (static_cast<long>(found.size()) == limit) break;
    }
    rc = qev_search_next(use.handle());
  }
  return found;
}

// The keyword arguments of search() after the lookup text.
struct SearchArgs {
// Members follow the order of QEV_PY_SEARCH_FIELDS. The lambda in defineSearch fills this struct
// by position, and its own parameters are in that order too; as these are all py::object, a swap
// would compile and search the wrong field.
#define QEV_PY_MEMBER(name, field) py::object name;
  QEV_PY_SEARCH_FIELDS(QEV_PY_MEMBER)
#undef QEV_PY_MEMBER
  py::object limit, region;
  bool firstOnly;
};

py::list search(Session &session, const py::object &lookup, const SearchArgs &a) {
  SearchRec request;
  // Zeroed so that fields not given stay empty and shorter texts end in a NUL.
  std::memset(&request, 0, sizeof request);
  // The engine takes a lookup text that starts with a space as none.
  const bool byLookup = setField(request.lookup, sizeof request.lookup, lookup, "lookup") && request.lookup[0] != ' ';
  bool byFields = false;
// setField stands left of || so that it runs for every field; the other way round, the first given
// field would stop the later ones from being copied.
#define QEV_PY_SET(name, field) byFields = setField(request.field, sizeof request.field, a.name, #name) || byFields;
  QEV_PY_SEARCH_FIELDS(QEV_PY_SET)
#undef QEV_PY_SET
  long limit = -1;
  if (!a.limit.is_none()) {
    // bool is a subclass of int in Python, so True would otherwise pass as a limit of 1.
    if (!PyLong_Check(a.limit.ptr()) || PyBool_Check(a.limit.ptr())) throw py::type_error("limit must be int or None");
    limit = a.limit.cast<long>();
    if (limit < 0) throw py::value_error("limit must not be negative");
  }
  const long flags = regionFlags(a.region, QEV_SEARCH_NOT_STATUS_I, QEV_SEARCH_ONLY_STATUS_I) +
                     (a.firstOnly ? QEV_SEARCH_FIRST_ONLY : 0);
  if (byLookup && byFields) throw py::value_error("search() takes a lookup text or fields, not both");
  py::list out;
  // Comes after the argument checks, so bad arguments raise even with a limit of 0.
  if (limit == 0) return out;
  for (const BranchSummary &s : runSearch(session, &request, flags, limit)) out.append(py::cast(s));
  return out;
}

Branch branch(Session &session, long recordKey) {
  auto records = std::make_shared<PresentedBranch>();
  // One lock covers the jump and the five reads, since the reads take whichever branch the session
  // stands on and another thread could move it in between.
  Session::Use use(session);
  const long rc = qev_jump(use.handle(), recordKey);
  if (rc != QEV_OK) refused(rc, "no branch with record key " + std::to_string(recordKey));
  qev_bank_record(use.handle(), &records->bank);
  qev_bacs_record(use.handle(), &records->bacs);
  qev_chaps_record(use.handle(), &records->chaps);
  qev_cccc_record(use.handle(), &records->cccc);
  qev_fps_record(use.handle(), &records->fps);
  return Branch{records};
}

py::list redirects(Session &session, py::handle sortCode) {
  const std::string_view text = argumentText(sortCode, "sort_code", QEV_SORT_CODE_SIZE - 1);
  char target[QEV_SORT_CODE_SIZE];
  std::vector<std::string> targets;
  {
    Session::Use use(session);
    long rc = qev_first_redirect(use.handle(), std::string(text).c_str(), target);
    if (rc != QEV_OK && rc != QEV_ERR_NO_MORE) refused(rc, "no redirects for " + std::string(text));
    // Each step overwrites target, so its six characters are copied out by count.
    for (; rc == QEV_OK; rc = qev_next_redirect(use.handle(), target)) targets.emplace_back(target, 6);
  }
  py::list out;
  for (const std::string &t : targets) out.append(decoded(t));
  return out;
}

}  // namespace

void defineSearch(SessionClass &cls) {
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
      "of BranchSummary.");
  cls.def("branch", &branch, py::arg("record_key"), "Every presented field of the branch with that record key.");
  // The argument arrives as a plain handle, so argumentText does the type check and names
  // sort_code in its error.
  cls.def("redirects", &redirects, py::arg("sort_code"), "The sort codes a sort code is redirected to, in order.");
}

}  // namespace qevpy
