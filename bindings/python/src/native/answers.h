// The answers handed to Python: named tuples of the classes qevbank's
// _records module makes from the library's descriptor and vocabulary, and
// hands to the extension once (set_types).  An answer is first gathered as
// plain C++ (a batch does so without the interpreter), then made Python.
#ifndef QEVBANK_PY_ANSWERS_H
#define QEVBANK_PY_ANSWERS_H

#include <pybind11/pybind11.h>

#include <string>

#include "qevbank_fields.h"
#include "qevbank_session.h"

namespace qevpy {

namespace py = pybind11;

// The buffers of one account validation (ValidateAcc3's sizes).
struct AccountCall {
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], rollNumber[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  long flags = 0, type = 0, needRoll = 0, result = 0;
  bool ibanOnly = false;  // an IBAN checked alone

  AccountCall(std::string_view sortCode, std::string_view accountNo, std::string_view rollNumber,
              std::string_view iban, long flags, bool ibanOnly = false);

  // Validates on the session (an IBAN checked alone without one is refused
  // as an IBAN) and works out the reason.  Touches no Python object.
  void run(qev_session *s);
  int reason = 0;  // QEV_REASON_*
};

// What an account answer holds, gathered from a call.
struct AccountAnswer {
  long result = 0, needRoll = 0, type = 0, flags = 0;
  int reason = 0;
  std::string sortCode, accountNo, iban, country;
};
AccountAnswer answerOf(const AccountCall &call);

// The Python answers.
py::object accountObject(const AccountAnswer &a);
py::object cardObject(long result, int reason);

// The columns of many account answers: a dict of lists by field name.
py::dict accountColumns(const AccountAnswer *answers, size_t n);

// A branch a search found (only its branch record is read) and a branch
// presented whole.
py::object summaryObject(const qev_branch_records &b);
py::object branchObject(const qev_branch_records &b);

// The descriptor and the vocabulary as plain Python data, for _records.
py::dict describe();

// Takes the classes _records made: every answer is one of them.
void setTypes(py::dict types);

}  // namespace qevpy

#endif
