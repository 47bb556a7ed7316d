// The commands of the qevbank client.  Each calls the library's C API, as
// any native host would, and returns the process's exit status.
#ifndef QEVCLI_COMMANDS_H
#define QEVCLI_COMMANDS_H

#include <string>

#include "output.h"

namespace qevcli {

int showKey(const Output &out, long key);
int updateNeed(const Output &out, long release, bool rollBack);
int updateApply(const Output &out);
int card(const Output &out, const std::string &number, const std::string &expiry);

// The text of an engine result code, for messages.
const char *resultText(long code);

}  // namespace qevcli

#endif
