/*
 * Sends results to standard output by counted length, so a NUL does not cut them, and messages for
 * people to standard error.
 */
#include "output.h"

#include <cstdio>

namespace qevcli {

void Output::emit(const nlohmann::json &object) const {
  writeOut(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void complain(const std::string &message) { std::fprintf(stderr, "qevbank: %s\n", message.c_str()); }

}  // namespace qevcli
