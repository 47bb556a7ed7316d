#include "batch_csv.h"

namespace qevcli {

bool splitCsvLine(std::string_view line, std::vector<std::string> *fields, size_t *count, const char **fault) {
  *count = 0;
  size_t pos = 0;
  for (;;) {
    if (fields->size() == *count) fields->emplace_back();
    std::string &f = (*fields)[(*count)++];
    f.clear();
    if (pos < line.size() && line[pos] == '"') {
      // Quoted: up to the quote that is not doubled.
      ++pos;
      for (;;) {
        const size_t quote = line.find('"', pos);
        if (quote == std::string_view::npos) {
          *fault = "a quoted field is not closed on its line";
          return false;
        }
        f.append(line.data() + pos, quote - pos);
        pos = quote + 1;
        if (pos < line.size() && line[pos] == '"') {
          f.push_back('"');
          ++pos;
          continue;
        }
        break;
      }
      if (pos < line.size() && line[pos] != ',') {
        *fault = "text follows the closing quote of a field";
        return false;
      }
    } else {
      const size_t comma = line.find(',', pos);
      const size_t end = comma == std::string_view::npos ? line.size() : comma;
      f.assign(line.data() + pos, end - pos);
      pos = end;
    }
    if (pos >= line.size()) return true;
    ++pos;  // the comma
  }
}

void appendCsvField(std::string *out, std::string_view field) {
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!field.empty() && (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' ||
                                          field.back() == '\t'));
  if (!quoted) {
    out->append(field);
    return;
  }
  out->push_back('"');
  for (char c : field) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

}  // namespace qevcli
