/*
 * Attaches record behaviour to a pybind11 class at registration time. addRecordProtocol stores the
 * names in _fields on the Python type; the attached methods look them up there on each call and
 * read each value through its property. Repr, equality and hash therefore work on the same values
 * in the same order.
 */
#include "record_protocol.h"

namespace qevpy {

namespace {

py::tuple fieldNames(py::handle self) { return py::type::handle_of(self).attr("_fields"); }

py::tuple fieldValues(py::handle self) {
  const py::tuple names = fieldNames(self);
  py::tuple values(names.size());
  for (size_t i = 0; i < names.size(); ++i) values[i] = self.attr(names[i]);
  return values;
}

py::str recordRepr(py::handle self) {
  const py::tuple names = fieldNames(self);
  const py::tuple values = fieldValues(self);
  py::list parts;
  for (size_t i = 0; i < names.size(); ++i) parts.append(py::str("{}={!r}").format(names[i], values[i]));
  return py::str("{}({})").format(py::type::handle_of(self).attr("__qualname__"), py::str(", ").attr("join")(parts));
}

py::object recordEquals(py::handle self, py::handle other) {
  // The types must be identical, so a subclass does not match its base. NotImplemented lets Python
  // try the other operand before it falls back to identity.
  if (!py::type::handle_of(self).is(py::type::handle_of(other)))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  return py::bool_(fieldValues(self).equal(fieldValues(other)));
}

// Nested records become dicts too, as dataclasses.asdict does.
py::dict recordDict(py::handle self) {
  const py::tuple names = fieldNames(self);
  py::dict out;
  for (auto name : names) {
    py::object value = self.attr(name);
    // A value with its own _asdict is expanded, which recurses through nested records; other
    // values go in as they are.
    if (py::hasattr(value, "_asdict")) value = value.attr("_asdict")();
    out[name] = value;
  }
  return out;
}

}  // namespace

void addRecordProtocol(py::object type, std::initializer_list<const char *> fields) {
  py::tuple names(fields.size());
  size_t i = 0;
  for (const char *f : fields) names[i++] = py::str(f);
  type.attr("_fields") = names;
  type.attr("__match_args__") = names;
  type.attr("__repr__") = py::cpp_function(recordRepr, py::is_method(type), py::name("__repr__"));
  type.attr("__eq__") = py::cpp_function(recordEquals, py::is_method(type), py::name("__eq__"));
  // Hashes the same tuple that equality compares, so equal records hash alike; an unhashable field
  // value raises TypeError.
  type.attr("__hash__") = py::cpp_function([](py::handle self) { return py::hash(fieldValues(self)); },
                                           py::is_method(type), py::name("__hash__"));
  type.attr("_asdict") = py::cpp_function(recordDict, py::is_method(type), py::name("_asdict"),
                                          py::doc("The fields as a dict, nested records as dicts too."));
}

}  // namespace qevpy
