// validate_accounts: many accounts in one call.  The rows go in chunks: the
// texts of a chunk are taken from the Python objects while the interpreter
// is held, the engine validates the chunk without it (other threads, each
// with its own session, run meanwhile), and the answers become Python
// objects with the interpreter held again.  Between chunks a signal
// (Ctrl-C) is acted on.
#include <algorithm>
#include <chrono>
#include <vector>

#include "answers.h"
#include "session.h"
#include "texts.h"

namespace qevpy {

namespace {

// Rows a chunk holds: a few milliseconds of work, so a signal is acted on
// well within 0.1 s.
constexpr size_t kChunk = 2048;

// A column as a tuple: a snapshot that another thread cannot change under
// us while the interpreter is let go.  Only a sequence is a column (a list,
// a tuple, a pandas Series, a numpy array): a text, a mapping, a set or an
// iterator is not.  None stands for an absent optional column.
py::tuple column(py::handle values, const char *name) {
  if (values.is_none()) return py::tuple();
  const auto refuse = [&](const std::string &what) {
    throw py::type_error(std::string(name) + " must be a sequence of str, not " + what);
  };
  if (PyUnicode_Check(values.ptr()) || PyBytes_Check(values.ptr()) || PyByteArray_Check(values.ptr()))
    refuse("a single text");
  if (!PySequence_Check(values.ptr()) || PyDict_Check(values.ptr()))
    refuse(std::string(py::str(py::type::handle_of(values).attr("__name__"))));
  PyObject *t = PySequence_Tuple(values.ptr());
  if (!t) throw py::error_already_set();
  return py::reinterpret_steal<py::tuple>(t);
}

struct RowTexts {
  std::string_view sortCode, accountNo, rollNumber, iban;
};

struct Columns {
  py::tuple sortCodes, accountNos, rollNumbers, ibans;
  bool hasRolls, hasIbans;
};

std::string_view optionalItem(const py::tuple &col, bool present, const char *name, size_t i, size_t max) {
  return present ? itemText(PyTuple_GET_ITEM(col.ptr(), i), name, i, max) : std::string_view();
}

void takeRows(const Columns &c, size_t first, size_t count, std::vector<RowTexts> *rows) {
  rows->resize(count);
  for (size_t k = 0; k < count; ++k) {
    const size_t i = first + k;
    RowTexts &r = (*rows)[k];
    r.sortCode = itemText(PyTuple_GET_ITEM(c.sortCodes.ptr(), i), "sort_codes", i, QEV_TEXT_MAX);
    r.accountNo = itemText(PyTuple_GET_ITEM(c.accountNos.ptr(), i), "account_nos", i, QEV_TEXT_MAX);
    r.rollNumber = optionalItem(c.rollNumbers, c.hasRolls, "roll_numbers", i, QEV_ROLL_NUMBER_MAX);
    r.iban = optionalItem(c.ibans, c.hasIbans, "ibans", i, QEV_TEXT_MAX);
  }
}

// Runs without the interpreter: engine calls and C++ strings only.
void validateRows(qev_session *s, long flags, const std::vector<RowTexts> &rows, AccountAnswer *out) {
  for (size_t k = 0; k < rows.size(); ++k) {
    const RowTexts &r = rows[k];
    AccountCall call(r.sortCode, r.accountNo, r.rollNumber, r.iban, flags);
    call.run(s);
    out[k] = answerOf(call);
  }
}

py::object validateAccounts(Session &session, py::handle sortCodes, py::handle accountNos, py::handle rollNumbers,
                            py::handle ibans, py::handle region, bool checkRollNumber, bool asColumns) {
  if (sortCodes.is_none()) throw py::type_error("sort_codes must be a sequence of str, not None");
  if (accountNos.is_none()) throw py::type_error("account_nos must be a sequence of str, not None");
  Columns c{column(sortCodes, "sort_codes"), column(accountNos, "account_nos"), column(rollNumbers, "roll_numbers"),
            column(ibans, "ibans"), !rollNumbers.is_none(), !ibans.is_none()};
  const size_t n = c.sortCodes.size();
  if (c.accountNos.size() != n || (c.hasRolls && c.rollNumbers.size() != n) || (c.hasIbans && c.ibans.size() != n))
    throw py::value_error("validate_accounts() needs columns of one length");
  const long flags = regionFlags(region, QEV_ACC_UK, QEV_ACC_IRISH) + (checkRollNumber ? 0 : QEV_ACC_NO_ROLL_NUMBERS);

  std::vector<AccountAnswer> answers(asColumns ? n : 0);
  py::list out(asColumns ? 0 : n);
  std::vector<RowTexts> rows;
  std::vector<AccountAnswer> chunk(kChunk);
  Session::Use use(session);
  // Every row from one data set: the session stays on the data set that is
  // the newest now until the last row (an install landing meanwhile is
  // taken up by the session's next call after the batch).
  struct Pinned {
    qev_session *s;
    explicit Pinned(qev_session *h) : s(h) {
      if (s) qev_pin(s, std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count());
    }
    ~Pinned() {
      if (s) qev_unpin(s);
    }
  } pinned(use.handle());
  for (size_t first = 0; first < n; first += kChunk) {
    const size_t count = std::min(kChunk, n - first);
    takeRows(c, first, count, &rows);
    qev_session *handle = use.handle();  // read afresh: a finaliser may have closed it
    if (!handle) throw py::value_error("the session is closed");
    AccountAnswer *into = asColumns ? &answers[first] : chunk.data();
    {
      py::gil_scoped_release released;
      validateRows(handle, flags, rows, into);
    }
    if (!asColumns) {
      for (size_t k = 0; k < count; ++k) {
        PyObject *item = accountObject(into[k]).release().ptr();
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(first + k), item);
      }
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  if (asColumns) return accountColumns(answers.data(), n);
  return out;
}

}  // namespace

void defineBatch(SessionClass &cls) {
  cls.def("validate_accounts", &validateAccounts, py::arg("sort_codes"), py::arg("account_nos"),
          py::arg("roll_numbers") = py::none(), py::arg("ibans") = py::none(), py::kw_only(),
          py::arg("region") = py::none(), py::arg("check_roll_number").noconvert() = true,
          py::arg("as_columns").noconvert() = false,
          "Validates many accounts in one call: sequences of str of one length (lists, tuples, pandas Series, "
          "numpy object arrays).  None and NaN cells are missing inputs, answered with the reason 'missing'.  "
          "Returns a list of AccountResult in row order, or with as_columns=True a dict of lists by field name "
          "(pandas.DataFrame takes it as it is).  The interpreter is let go while the engine runs; Ctrl-C stops "
          "the call between chunks of rows.");
}

}  // namespace qevpy
