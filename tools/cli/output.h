// Printing results for people (aligned text) or for scripts (one JSON object
// per result, stable keys).
#ifndef QEVCLI_OUTPUT_H
#define QEVCLI_OUTPUT_H

#include <nlohmann/json.hpp>

#include <string>

#include "record_fields.h"

namespace qevcli {

// Exit statuses: the answer is positive, negative, or the command could not run.
constexpr int kPositive = 0;
constexpr int kNegative = 1;
constexpr int kFailure = 2;

struct Output {
  bool json = false;
  bool header = true;  // a header line above text tables (--no-header drops it)

  // One JSON object a line; invalid UTF-8 is replaced, never thrown on.
  void emit(const nlohmann::json &object) const;
  // The line emit writes, its newline included.
  std::string jsonLine(const nlohmann::json &object) const;
  // A record's non-empty fields, as "Label  value" lines under its title.
  void printRecord(const RecordLayout &layout, const void *record) const;
  nlohmann::json recordObject(const RecordLayout &layout, const void *record) const;
};

// A message for people, on stderr.
void complain(const std::string &message);

}  // namespace qevcli

#endif
