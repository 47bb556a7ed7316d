#include "batch_csv.h"

#include <algorithm>
#include <cstring>

namespace qevtools {

namespace {

// The characters that make a field need quotes, as a table: one look a
// character.
constexpr struct CsvSpecial {
  bool at[256];
  constexpr CsvSpecial() : at() {
    for (const unsigned char c : {',', '"', '\r', '\n'}) at[c] = true;
  }
} kCsvSpecial;

inline void put(CsvFields *fields, std::string_view field) {
  if (fields->at.size() == fields->count) fields->at.emplace_back();
  fields->at[fields->count++] = field;
}

// A line with quotes: each quoted field unquoted into a buffer of its own.
bool splitQuoted(std::string_view line, CsvFields *fields, const char **fault) {
  fields->count = 0;
  // A buffer for every field the line can have, made before any view is
  // taken: growing the vector later would move the buffers the views see.
  const size_t most = static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  if (fields->unquoted.size() < most) fields->unquoted.resize(most);
  size_t pos = 0;
  for (;;) {
    if (pos < line.size() && line[pos] == '"') {
      // Quoted: up to the quote that is not doubled.
      std::string &f = fields->unquoted[fields->count];
      f.clear();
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
      put(fields, f);
    } else {
      const size_t comma = line.find(',', pos);
      const size_t end = comma == std::string_view::npos ? line.size() : comma;
      put(fields, line.substr(pos, end - pos));
      pos = end;
    }
    if (pos >= line.size()) return true;
    ++pos;  // the comma
  }
}

}  // namespace

bool splitCsvLine(std::string_view line, CsvFields *fields, const char **fault) {
  // The usual line has no quote: its fields are the text between commas.
  fields->count = 0;
  if (line.empty()) {
    put(fields, line);
    return true;
  }
  const char *p = line.data(), *end = p + line.size();
  if (std::memchr(p, '"', line.size())) return splitQuoted(line, fields, fault);
  for (;;) {
    const char *comma = static_cast<const char *>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    if (!comma) break;
    put(fields, std::string_view(p, static_cast<size_t>(comma - p)));
    p = comma + 1;
  }
  put(fields, std::string_view(p, static_cast<size_t>(end - p)));
  return true;
}

bool csvPlain(std::string_view field) {
  if (!field.empty() &&
      (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' || field.back() == '\t'))
    return false;
  for (char c : field)
    if (kCsvSpecial.at[static_cast<unsigned char>(c)]) return false;
  return true;
}

void appendCsvField(TextBuffer *out, std::string_view field) {
  const bool blankEnd = !field.empty() && (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' ||
                                           field.back() == '\t');
  if (!blankEnd && out->appendUnless(field, kCsvSpecial.at)) return;
  std::string quoted;
  appendCsvField(&quoted, field);
  out->append(quoted);
}

void appendCsvField(std::string *out, std::string_view field) {
  if (csvPlain(field)) {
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

}  // namespace qevtools
