// Reading the shared cases of tests/cases: tab-separated rows by column name,
// with the escapes and markers its README describes.
#ifndef QEV_TESTS_CASE_TABLES_H
#define QEV_TESTS_CASE_TABLES_H

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qevcases {

using Row = std::map<std::string, std::string>;

// Turns a tab-separated file into rows keyed by the names in its first line, and expands the
// special notations of an input cell. readTable keeps cells exactly as written, so a caller passes
// the ones meant as input through input() itself. A path that cannot be opened gives an empty
// list, not an error.
inline std::vector<Row> readTable(const std::string &path) {
  std::ifstream in(path);
  std::vector<Row> rows;
  std::vector<std::string> header;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    // The rest after the last tab, empty if the line ends in one, so "a\t\t" yields three cells.
    cells.push_back(line.substr(start));
    if (header.empty()) {
      header = cells;
      continue;
    }
    Row r;
    // A short row is padded with "", so at() finds each header column; surplus cells are dropped.
    for (size_t i = 0; i < header.size(); ++i) r[header[i]] = i < cells.size() ? cells[i] : "";
    rows.push_back(r);
  }
  return rows;
}

// An input cell: the escapes become the characters they stand for.
inline std::string input(std::string cell) {
  const std::string marker = "<in a year>";
  const size_t at = cell.find(marker);
  if (at != std::string::npos) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[8];
    // tm_year counts from 1900: 125 is 2025 and gives "12/26".
    std::snprintf(date, sizeof date, "12/%02d", (local.tm_year + 1900 + 1) % 100);
    cell.replace(at, marker.size(), date);
  }
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    // A backslash ending the cell has nothing to escape and is kept.
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    const char c = cell[++i];
    out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

}  // namespace qevcases

#endif
