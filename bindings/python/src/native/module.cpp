// The extension module qevbank._native.  The package qevbank re-exports it;
// its _records module makes the answer classes from describe() and hands
// them back with set_types().
#include <pybind11/pybind11.h>

#include "answers.h"
#include "qevbank_session.h"
#include "session.h"
#include "texts.h"

namespace py = pybind11;

PYBIND11_MODULE(_native, m) {
  m.doc() = "libqevbank sessions for Python";
  // Imported while this module is still being initialised, so qevbank._errors must not need any
  // name of _native at its own import.
  py::object error = py::module_::import("qevbank._errors").attr("Error");
  m.attr("Error") = error;
  // Handles EngineError and nothing else: any other exception rethrown here leaves the lambda, and
  // pybind11 offers it to the next translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const qevpy::EngineError &e) {
      // pybind11 keeps a translator as a plain function pointer, so the lambda cannot capture
      // `error` from above and looks the class up again. The class must accept three positional
      // arguments: code, engine text, detail.
      py::object type = py::module_::import("qevbank._errors").attr("Error");
      py::object instance = type(e.result, qevpy::decoded(ResultText(e.result)), e.detail);
      PyErr_SetObject(type.ptr(), instance.ptr());
    }
  });

  m.def("describe", &qevpy::describe, "The library's descriptor and vocabulary as plain data.");
  m.def("set_types", &qevpy::setTypes, py::arg("types"), "Takes the answer classes qevbank._records made.");
  qevpy::defineSession(m);

  // The bounds are those of a 32-bit integer, even where long is wider. The lower one is written
  // as a subtraction because 0x80000000L does not fit a signed 32-bit long.
  m.def("result_text", [](py::handle code) { return qevpy::decoded(ResultText(qevpy::intArgument(code, "code", -0x7fffffffL - 1, 0x7fffffffL))); },
        py::arg("code"), "The engine's own text of a result code ('' for 0, 1 and -6), as the Java Engine gives it.");
  m.def("card_text", [](py::handle type) { return qevpy::decoded(CardText(qevpy::intArgument(type, "card_type", -0x7fffffffL - 1, 0x7fffffffL))); },
        py::arg("card_type"), "The name of a card type ('Visa' for 2; 'Unrecognised Card' for any other).");
  m.def("set_update_public_key", [](py::handle key) {
        const std::string text(qevpy::argumentText(key, "key", 1024));
        if (SetUpdatePublicKey(text.c_str()) != 0)
          throw py::value_error("not a public key as qevpack keygen writes one");
      }, py::arg("key"),
        "Pins a public key (the text of a .pub file of qevpack keygen) update packages must be signed with.  Keys "
        "are the process's and add up; once one is set, unsigned packages are refused.");
  m.def("apply_update", [](py::handle dataDir, py::handle publicKeys, bool rollBack) {
        const std::string dir(qevpy::argumentText(dataDir, "data_dir", QEV_DATA_DIR_SIZE - 1));
        if (!publicKeys.is_none()) {
          // A str is itself a sequence and would be walked character by character as if each were
          // a key, so it is refused first.
          if (py::isinstance<py::str>(publicKeys) || !py::isinstance<py::sequence>(publicKeys))
            throw py::type_error("public_keys must be a sequence of key texts");
          // Keys are added one at a time: if the third is refused, the first two stay set, and the
          // update is not started.
          for (py::handle k : publicKeys) {
            const std::string text(qevpy::argumentText(k, "public_keys", 1024));
            if (SetUpdatePublicKey(text.c_str()) != 0)
              throw py::value_error("not a public key as qevpack keygen writes one");
          }
        }
        // From here no Python object is touched: the folder is already a C++ copy and the keys are
        // set. The interpreter is taken back before pybind11 converts the returned code.
        py::gil_scoped_release released;
        return qev_apply_update2(dir.c_str(), rollBack ? 1 : 0);
      }, py::arg("data_dir"), py::kw_only(), py::arg("public_keys") = py::none(), py::arg("roll_back") = false,
        "Installs the folder's update package 'update.tmp' under the folder's lock, as qev_apply_update2: 1 "
        "installed, -1 no package, -3 damaged, -25 to -28 refused, -30 pending.  public_keys are added first "
        "(as set_update_public_key); roll_back lets a signed package install an older release.  Every session on "
        "the folder, in any process, moves to the new data set at its next search, jump or validation.");
  m.attr("LIBRARY_VERSION") = py::str(qev_version());
}
