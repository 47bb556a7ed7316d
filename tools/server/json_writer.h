// Writing JSON text straight into a string: the answers of the hot routes
// are a few flat objects, and building them as a document first would cost
// more than the validation they report.  Texts from the data set may hold
// bytes that are not UTF-8: each such byte is written as U+FFFD.
#ifndef QEVSERVER_JSON_WRITER_H
#define QEVSERVER_JSON_WRITER_H

#include <string>
#include <string_view>

namespace qevserver {

class JsonWriter {
 public:
  explicit JsonWriter(std::string *out) : out_(out) {}

  void beginObject() { separate(); out_->push_back('{'); first_ = true; }
  void endObject() { out_->push_back('}'); first_ = false; }
  void beginArray() { separate(); out_->push_back('['); first_ = true; }
  void endArray() { out_->push_back(']'); first_ = false; }
  // A key, already a JSON-safe name (ASCII letters and digits): the value
  // that follows belongs to it.
  void key(std::string_view name);
  void string(std::string_view text);
  void number(long long value);
  void boolean(bool value);
  void null();
  // A value written elsewhere (a whole JSON text).
  void raw(std::string_view json);

 private:
  void separate();
  std::string *out_;
  bool first_ = true;
  bool afterKey_ = false;
};

// Appends `text` as the body of a JSON string (no quotes): escapes and
// U+FFFD for bytes that are not UTF-8.
void appendJsonStringBody(std::string *out, std::string_view text);

}  // namespace qevserver

#endif
