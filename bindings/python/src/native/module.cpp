// The extension module qevbank._native.  The package qevbank re-exports it.
#include <pybind11/pybind11.h>

#include "account_type.h"
#include "qevbank_session.h"
#include "results.h"
#include "session.h"
#include "texts.h"

namespace py = pybind11;

PYBIND11_MODULE(_native, m) {
  m.doc() = "libqevbank sessions for Python";
  // This import runs while _native is still loading, so qevbank._errors must not need _native
  // itself.
  py::object error = py::module_::import("qevbank._errors").attr("Error");
  m.attr("Error") = error;
  // Only EngineError is caught; any other exception leaves the rethrow and goes on to pybind11's
  // next translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const qevpy::EngineError &e) {
      // The translator is stored as a plain function pointer and cannot capture the class found
      // above, so it is looked up again.
      py::object type = py::module_::import("qevbank._errors").attr("Error");
      py::object instance = type(e.result, qevpy::resultMessage(e.result), e.detail);
      PyErr_SetObject(type.ptr(), instance.ptr());
    }
  });

  qevpy::defineAccountType(m);
  qevpy::defineResults(m);
  qevpy::defineBranchRecords(m);
  qevpy::defineSession(m);

  m.def("result_text", [](long code) { return qevpy::resultMessage(code); }, py::arg("code"),
        "The engine's message for a result code ('' for 0, 1 and -6).");
  m.def("card_text", [](long cardType) { return qevpy::decoded(CardText(cardType)); }, py::arg("card_type"),
        "The name of a card type ('Visa' for 2; 'Unrecognised Card' for any other).");
  m.def("apply_update", [](py::handle dataDir) {
        // The text is copied while the interpreter is held, as the engine call below runs without
        // it.
        const std::string dir(qevpy::argumentText(dataDir, "data_dir", QEV_DATA_DIR_SIZE - 1));
        py::gil_scoped_release released;
        // Refusals come back as negative numbers and raise nothing.
        return qev_apply_update(dir.c_str());
      }, py::arg("data_dir"),
        "Installs the folder's update package 'update.tmp': 1 installed, -1 no package, -3 damaged, -25 to -28 "
        "refused.  Sessions on the folder move to the new data set at their next search, jump or validation.");
  m.attr("LIBRARY_VERSION") = py::str(qev_version());
}
