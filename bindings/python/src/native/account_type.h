// AccountResult as a type of its own, outside pybind11: a batch makes one
// for every row, and pybind11's instance bookkeeping would cost more than
// the validation.  The object holds the AccountResult record itself.
#ifndef QEVBANK_PY_ACCOUNT_TYPE_H
#define QEVBANK_PY_ACCOUNT_TYPE_H

#include <pybind11/pybind11.h>

#include "results.h"

namespace qevpy {

namespace py = pybind11;

// Creates the type and adds it to `m` as AccountResult.
void defineAccountType(py::module_ &m);

// A new AccountResult object holding `r` (the interpreter must be held).
py::object accountObject(AccountResult &&r);

}  // namespace qevpy

#endif
