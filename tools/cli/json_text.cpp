#include "json_text.h"

#include <nlohmann/json.hpp>

namespace qevcli {

bool plainJson(std::string_view text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

std::string jsonString(std::string_view text) {
  if (plainJson(text)) return "\"" + std::string(text) + "\"";
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendJsonString(TextBuffer *out, std::string_view text) {
  if (plainJson(text)) {
    out->push('"');
    out->append(text);
    out->push('"');
    return;
  }
  out->append(jsonString(text));
}

void appendJsonInner(TextBuffer *out, std::string_view text) {
  if (plainJson(text)) {
    out->append(text);
    return;
  }
  const std::string quoted = jsonString(text);
  out->append(quoted.data() + 1, quoted.size() - 2);
}

}  // namespace qevcli
