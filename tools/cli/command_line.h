// The client's command line where it goes wrong: a command that does not
// exist, named with the nearest one that does.
#ifndef QEVCLI_COMMAND_LINE_H
#define QEVCLI_COMMAND_LINE_H

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace qevcli {

// When the first word of `args` that is neither an option nor --data's
// value names none of `app`'s commands (or of the commands of the command
// before it), the complaint: unknown command "valdate"; did you mean
// "validate"?  Empty when every command word is known.
std::string unknownCommand(const CLI::App &app, const std::vector<std::string> &args);

// The number of single-character insertions, deletions and substitutions
// that turn `a` into `b`.
size_t editDistance(const std::string &a, const std::string &b);

}  // namespace qevcli

#endif
