// What makes a read-only result class behave like a frozen dataclass: the
// tuple of its field names (_fields, __match_args__), a repr that names
// every field, equality and hashing over the fields, and _asdict().
#ifndef QEVBANK_PY_RECORD_PROTOCOL_H
#define QEVBANK_PY_RECORD_PROTOCOL_H

#include <pybind11/pybind11.h>

#include <initializer_list>

namespace qevpy {

namespace py = pybind11;

// Gives the class `type` (already holding a property per name) the protocol
// over `fields`, in that order.
void addRecordProtocol(py::object type, std::initializer_list<const char *> fields);

}  // namespace qevpy

#endif
