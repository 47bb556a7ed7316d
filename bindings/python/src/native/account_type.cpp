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

// The storage type holds the record and its getters; AccountResult is a
// class made from it by the interpreter's own `type`, so that the record
// protocol can be set on it like on any class.
PyTypeObject storageType{};
PyTypeObject *accountType = nullptr;  // lives as long as the module

const AccountResult &recordOf(PyObject *self) { return reinterpret_cast<AccountObject *>(self)->record; }

// The subclass's own dealloc releases the class; this frees the record.
void deallocate(PyObject *self) {
  reinterpret_cast<AccountObject *>(self)->record.~AccountResult();
  Py_TYPE(self)->tp_free(self);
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

}  // namespace

void defineAccountType(py::module_ &m) {
  Py_SET_REFCNT(reinterpret_cast<PyObject *>(&storageType), 1);
  storageType.tp_name = "qevbank._native._AccountStorage";
  storageType.tp_basicsize = sizeof(AccountObject);
  storageType.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
  storageType.tp_dealloc = deallocate;
  storageType.tp_getset = fields;
  storageType.tp_new = nullptr;  // made by the engine calls only
  if (PyType_Ready(&storageType) < 0) throw py::error_already_set();
  py::dict body;
  body["__slots__"] = py::tuple();  // no instance dict: the size stays the storage's
  body["__doc__"] = py::str(doc);
  body["__module__"] = py::str("qevbank._native");
  py::object owned = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(&PyType_Type))(
      "AccountResult", py::make_tuple(py::handle(reinterpret_cast<PyObject *>(&storageType))), body);
  accountType = reinterpret_cast<PyTypeObject *>(owned.ptr());
  addRecordProtocol(owned, {"valid", "result", "message", "sort_code", "account_no", "iban", "country",
                            "need_roll_number", "account_type"});
  m.attr("AccountResult") = owned;
  owned.inc_ref();  // held for accountObject as long as the module lives
}

py::object accountObject(AccountResult &&r) {
  PyObject *o = accountType->tp_alloc(accountType, 0);
  if (!o) throw py::error_already_set();
  new (&reinterpret_cast<AccountObject *>(o)->record) AccountResult(std::move(r));
  return py::reinterpret_steal<py::object>(o);
}

}  // namespace qevpy
