#include "batch_csv.h"

#include <algorithm>

namespace qevcli {

namespace {

void put(CsvFields *fields, std::string_view field) {
  if (fields->at.size() == fields->count) fields->at.emplace_back();
  fields->at[fields->count++] = field;
}

// A line with quotes: each quoted field unquoted into a buffer of its own.
bool splitQuoted(std::string_view line, CsvFields *fields, const char **fault) {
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
  // The usual line has no quote: its fields are the text between commas,
  // found in one pass (a line is a few dozen characters).
  fields->count = 0;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',') {
      put(fields, line.substr(start, i - start));
      start = i + 1;
    } else if (line[i] == '"') {
      fields->count = 0;
      return splitQuoted(line, fields, fault);
    }
  }
  put(fields, line.substr(start));
  return true;
}

void appendCsvField(std::string *out, std::string_view field) {
  bool quoted = !field.empty() &&
                (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' || field.back() == '\t');
  for (size_t i = 0; i < field.size() && !quoted; ++i)
    quoted = field[i] == ',' || field[i] == '"' || field[i] == '\r' || field[i] == '\n';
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
