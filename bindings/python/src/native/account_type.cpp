#include "account_type.h"

#include <new>

#include "record_protocol.h"
#include "texts.h"

namespace qevpy {

namespace {

struct AccountObject {
  PyObject_HEAD
  AccountResult record;
};

PyTypeObject *accountType = nullptr;  // lives as long as the module

const AccountResult &recordOf(PyObject *self) { return reinterpret_cast<AccountObject *>(self)->record; }

void deallocate(PyObject *self) {
  PyTypeObject *type = Py_TYPE(self);
  reinterpret_cast<AccountObject *>(self)->record.~AccountResult();
  type->tp_free(self);
  Py_DECREF(type);
}

// Getters: each turns a C++ exception into a Python one.
template <class F>
PyObject *guarded(F f) {
  try {
    return f().release().ptr();
  } catch (py::error_already_set &e) {
    e.restore();
  } catch (const std::exception &e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

template <std::string AccountResult::*Member>
PyObject *text(PyObject *self, void *) {
  return guarded([&] { return decoded(recordOf(self).*Member); });
}

template <long AccountResult::*Member>
PyObject *number(PyObject *self, void *) {
  return PyLong_FromLong(recordOf(self).*Member);
}

PyObject *valid(PyObject *self, void *) { return PyBool_FromLong(recordOf(self).result == QEV_OK); }

PyObject *message(PyObject *self, void *) {
  return guarded([&] { return resultMessage(recordOf(self).result); });
}

PyGetSetDef fields[] = {
    {"valid", valid, nullptr, "True when the account is valid (result 0).", nullptr},
    {"result", number<&AccountResult::result>, nullptr,
     "The engine's result code: 0 valid, 1 sort code exists but its accounts cannot be tested, -2, -4, -13, "
     "-14, -21, -22, -23, -24.",
     nullptr},
    {"message", message, nullptr, "The engine's message for the result code.", nullptr},
    {"sort_code", text<&AccountResult::sortCode>, nullptr,
     "The sort code as validated: six digits once its form is accepted.", nullptr},
    {"account_no", text<&AccountResult::accountNo>, nullptr,
     "The account number, normalised to eight digits once accepted.", nullptr},
    {"iban", text<&AccountResult::iban>, nullptr,
     "The IBAN in groups of four: the one given, or the account's; '' for none.", nullptr},
    {"country", text<&AccountResult::country>, nullptr,
     "The IBAN's country name ('United Kingdom', 'Ireland', ...), or ''.", nullptr},
    {"need_roll_number", number<&AccountResult::needRollNumber>, nullptr,
     "0 no roll number involved, -1 given but not used, 1 required and missing, 2 used.", nullptr},
    {"account_type", number<&AccountResult::accountType>, nullptr,
     "The account type some account forms and IBANs carry, else 0.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

char doc[] = "A sort code and account number validated (with roll number and IBAN).";

PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void *>(deallocate)},
    {Py_tp_getset, fields},
    {Py_tp_doc, doc},
    {0, nullptr},
};

PyType_Spec spec = {"qevbank._native.AccountResult", sizeof(AccountObject), 0, Py_TPFLAGS_DEFAULT, slots};

}  // namespace

void defineAccountType(py::module_ &m) {
  PyObject *type = PyType_FromSpec(&spec);
  if (!type) throw py::error_already_set();
  accountType = reinterpret_cast<PyTypeObject *>(type);
  accountType->tp_new = nullptr;  // made by the engine calls only
  py::object owned = py::reinterpret_steal<py::object>(type);
  addRecordProtocol(owned, {"valid", "result", "message", "sort_code", "account_no", "iban", "country",
                            "need_roll_number", "account_type"});
  PyType_Modified(accountType);
  m.attr("AccountResult") = owned;
}

py::object accountObject(AccountResult &&r) {
  PyObject *o = accountType->tp_alloc(accountType, 0);
  if (!o) throw py::error_already_set();
  new (&reinterpret_cast<AccountObject *>(o)->record) AccountResult(std::move(r));
  return py::reinterpret_steal<py::object>(o);
}

}  // namespace qevpy
