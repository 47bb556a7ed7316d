// validate_accounts: many accounts in one call.  The rows go in chunks: the
// texts of a chunk are taken from the Python objects while the interpreter
// is held, the engine validates the chunk without it (other threads, each
// with its own session, run meanwhile), and the results become Python
// objects with the interpreter held again.
#include <algorithm>
#include <vector>

#include "account_type.h"
#include "results.h"
#include "session.h"
#include "texts.h"

namespace qevpy {

namespace {

constexpr size_t kChunk = 2048;

// A column of texts as a tuple: a snapshot that another thread cannot
// change under us while the interpreter is let go.  None stands for an
// absent optional column.
py::tuple column(py::handle values, const char *name) {
  if (values.is_none()) return py::tuple();
  if (PyUnicode_Check(values.ptr()) || PyBytes_Check(values.ptr()) || PyByteArray_Check(values.ptr()))
    throw py::type_error(std::string(name) + " must be a sequence of str, not a single text");
  PyObject *t = PySequence_Tuple(values.ptr());
  if (!t) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
    PyErr_Clear();
    throw py::type_error(std::string(name) + " must be a sequence of str, not " +
                         std::string(py::str(py::type::handle_of(values).attr("__name__"))));
  }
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
  return present ? itemText(PyTuple_GET_ITEM(col.ptr(), i), name, i, max, true) : std::string_view();
}

void takeRows(const Columns &c, size_t first, size_t count, std::vector<RowTexts> *rows) {
  rows->resize(count);
  for (size_t k = 0; k < count; ++k) {
    const size_t i = first + k;
    RowTexts &r = (*rows)[k];
    r.sortCode = itemText(PyTuple_GET_ITEM(c.sortCodes.ptr(), i), "sort_codes", i, QEV_TEXT_MAX, false);
    r.accountNo = itemText(PyTuple_GET_ITEM(c.accountNos.ptr(), i), "account_nos", i, QEV_TEXT_MAX, false);
    r.rollNumber = optionalItem(c.rollNumbers, c.hasRolls, "roll_numbers", i, QEV_ROLL_NUMBER_MAX);
    r.iban = withoutSurroundingSpace(optionalItem(c.ibans, c.hasIbans, "ibans", i, QEV_TEXT_MAX));
  }
}

// Runs without the interpreter: engine calls and C++ strings only.
void validateRows(qev_session *s, long flags, const std::vector<RowTexts> &rows, std::vector<AccountResult> *out) {
  out->resize(rows.size());
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], rollNumber[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  for (size_t k = 0; k < rows.size(); ++k) {
    const RowTexts &r = rows[k];
    putText(sortCode, r.sortCode);
    putText(accountNo, r.accountNo);
    putText(rollNumber, r.rollNumber);
    putText(iban, r.iban);
    country[0] = '\0';
    long f = flags, type = 0, needRoll = 0;
    AccountResult &a = (*out)[k];
    a.result = qev_validate_account(s, &f, sortCode, accountNo, &type, rollNumber, &needRoll, iban, country);
    a.sortCode = trimmed(sortCode);
    a.accountNo = trimmed(accountNo);
    a.iban = trimmed(iban);
    a.country = trimmed(country);
    a.needRollNumber = needRoll;
    a.accountType = type;
  }
}

py::list validateAccounts(Session &session, py::handle sortCodes, py::handle accountNos, py::handle rollNumbers,
                          py::handle ibans, py::handle region, bool checkRollNumber) {
  if (sortCodes.is_none()) throw py::type_error("sort_codes must be a sequence of str, not None");
  if (accountNos.is_none()) throw py::type_error("account_nos must be a sequence of str, not None");
  Columns c{column(sortCodes, "sort_codes"), column(accountNos, "account_nos"), column(rollNumbers, "roll_numbers"),
            column(ibans, "ibans"), !rollNumbers.is_none(), !ibans.is_none()};
  const size_t n = c.sortCodes.size();
  if (c.accountNos.size() != n || (c.hasRolls && c.rollNumbers.size() != n) || (c.hasIbans && c.ibans.size() != n))
    throw py::value_error("validate_accounts() needs columns of one length");
  const long flags = regionFlags(region, QEV_ACC_UK, QEV_ACC_IRISH) + (checkRollNumber ? 0 : QEV_ACC_NO_ROLL_NUMBERS);

  py::list out(n);
  std::vector<RowTexts> rows;
  std::vector<AccountResult> results;
  Session::Use use(session);
  for (size_t first = 0; first < n; first += kChunk) {
    const size_t count = std::min(kChunk, n - first);
    takeRows(c, first, count, &rows);
    qev_session *handle = use.handle();  // read afresh: a finaliser may have closed it
    if (!handle) throw py::value_error("the session is closed");
    {
      py::gil_scoped_release released;
      validateRows(handle, flags, rows, &results);
    }
    for (size_t k = 0; k < count; ++k) {
      PyObject *item = accountObject(std::move(results[k])).release().ptr();
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(first + k), item);
    }
  }
  return out;
}

}  // namespace

void defineBatch(SessionClass &cls) {
  cls.def("validate_accounts", &validateAccounts, py::arg("sort_codes"), py::arg("account_nos"),
          py::arg("roll_numbers") = py::none(), py::arg("ibans") = py::none(), py::kw_only(),
          py::arg("region") = py::none(), py::arg("check_roll_number").noconvert() = true,
          "Validates many accounts in one call: sequences of str of one length (lists, tuples, pandas Series, "
          "numpy object arrays); roll_numbers and ibans may hold None.  Returns a list of AccountResult in "
          "row order.  The interpreter is let go while the engine runs.");
}

}  // namespace qevpy
