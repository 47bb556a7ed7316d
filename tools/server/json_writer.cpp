/*
 * Appends JSON text straight to a caller's string, keeping only two flags of state. Every key and
 * value passes through separate(), which decides whether a comma is due, and key() then marks that
 * its value comes next. No nesting is tracked, so the caller must balance begin and end calls.
 */
#include "json_writer.h"

#include <charconv>

#include "text_input.h"

namespace qevserver {


void appendJsonStringBody(std::string *out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  const auto *in = reinterpret_cast<const unsigned char *>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = in[i];
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      out->push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (c < 0x80) {
      switch (c) {
        case '"': out->append("\\\""); break;
        case '\\': out->append("\\\\"); break;
        case '\n': out->append("\\n"); break;
        case '\r': out->append("\\r"); break;
        case '\t': out->append("\\t"); break;
        default:
          out->append("\\u00");
          out->push_back(kHex[c >> 4]);
          out->push_back(kHex[c & 15]);
      }
      ++i;
      continue;
    }
    const size_t len = utf8SequenceLength(in + i, n - i);
    if (len == 0) {
      out->append("\xEF\xBF\xBD");
      ++i;
    } else {
      out->append(text.data() + i, len);
      i += len;
    }
  }
}

void JsonWriter::separate() {
  // Any comma due went before the key, so its value adds none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_) out_->push_back(',');
  first_ = false;
}

void JsonWriter::key(std::string_view name) {
  separate();
  out_->push_back('"');
  out_->append(name);
  out_->append("\":");
  afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
  separate();
  out_->push_back('"');
  appendJsonStringBody(out_, text);
  out_->push_back('"');
}

void JsonWriter::number(long long value) {
  separate();
  // A 64-bit value takes at most 20 characters, sign included, so to_chars has room and its error
  // code needs no check.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  out_->append(digits, r.ptr);
}

void JsonWriter::boolean(bool value) {
  separate();
  out_->append(value ? "true" : "false");
}

void JsonWriter::null() {
  separate();
  out_->append("null");
}

void JsonWriter::raw(std::string_view json) {
  separate();
  out_->append(json);
}

}  // namespace qevserver
