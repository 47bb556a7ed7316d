/*
 * Writes results to stdout, as compact JSON lines or as aligned text, and messages to stderr, so
 * that a script reading stdout gets results alone.
 */
#include "output.h"

#include <cstdio>

namespace qevcli {

void Output::emit(const nlohmann::json &object) const {
  const std::string line = jsonLine(object);
  std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string Output::jsonLine(const nlohmann::json &object) const {
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Empty fields are kept as "", unlike in printRecord, so the keys do not depend on the data.
// nlohmann::json sorts keys by name, so the layout's order is not kept.
nlohmann::json Output::recordObject(const RecordLayout &layout, const void *record) const {
  nlohmann::json o = nlohmann::json::object();
  for (const FieldInfo &f : layout.fields) o[f.name] = fieldText(record, f);
  return o;
}

void Output::printRecord(const RecordLayout &layout, const void *record) const {
  std::printf("%s\n", layout.title);
  for (const FieldInfo &f : layout.fields) {
    const std::string value = fieldText(record, f);
    if (!value.empty()) std::printf("  %-32s %s\n", f.name, value.c_str());
  }
}

void complain(const std::string &message) { std::fprintf(stderr, "qevbank: %s\n", message.c_str()); }

}  // namespace qevcli
