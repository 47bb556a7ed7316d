// Printing results for people (aligned text) or for scripts (one JSON object
// per result, members in snake_case as the C API names them).
#ifndef QEVCLI_OUTPUT_H
#define QEVCLI_OUTPUT_H

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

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
};

// Bytes to standard output as they are.
void writeOut(std::string_view text);

// A message for people, on stderr.
void complain(const std::string &message);

}  // namespace qevcli

#endif
