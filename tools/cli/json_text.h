// JSON strings as the client writes them: a text that is printable ASCII
// without a quote or backslash goes in as it is; any other is escaped by
// the JSON library (control characters escaped, UTF-8 kept, invalid UTF-8
// replaced), so that every output of the client escapes alike.
#ifndef QEVCLI_JSON_TEXT_H
#define QEVCLI_JSON_TEXT_H

#include <string>
#include <string_view>

#include "text_buffer.h"

namespace qevcli {

using qevtools::TextBuffer;

// True when `text` goes into a JSON string as it is.
bool plainJson(std::string_view text);

// Appends `text` as a JSON string, its quotes included.
void appendJsonString(TextBuffer *out, std::string_view text);
std::string jsonString(std::string_view text);

// Appends `text` as it is when it is plain (see plainJson); false, with
// nothing appended, when it is not.
bool appendPlainJson(TextBuffer *out, std::string_view text);

}  // namespace qevcli

#endif
