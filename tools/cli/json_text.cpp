#include "json_text.h"

#include <nlohmann/json.hpp>

namespace qevcli {

namespace {

// The bytes a JSON string does not take as they are: control characters, a
// quote, a backslash, and every byte outside printable ASCII (left to the
// library, which escapes or replaces them).
constexpr struct JsonSpecial {
  bool at[256];
  constexpr JsonSpecial() : at() {
    for (int c = 0; c < 256; ++c) at[c] = c < 0x20 || c > 0x7e || c == '"' || c == '\\';
  }
} kJsonSpecial;

}  // namespace

bool plainJson(std::string_view text) {
  for (char c : text)
    if (kJsonSpecial.at[static_cast<unsigned char>(c)]) return false;
  return true;
}

std::string jsonString(std::string_view text) {
  if (plainJson(text)) return "\"" + std::string(text) + "\"";
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendJsonString(TextBuffer *out, std::string_view text) {
  const size_t before = out->size();
  out->push('"');
  if (out->appendUnless(text, kJsonSpecial.at)) {
    out->push('"');
    return;
  }
  out->truncate(before);
  out->append(jsonString(text));
}

bool appendPlainJson(TextBuffer *out, std::string_view text) { return out->appendUnless(text, kJsonSpecial.at); }

}  // namespace qevcli
