/*
 * Turns a tab-delimited directory of bank offices into branch records, with notes for the
 * publisher or a list of errors. The first line that is not blank fixes the layout by its number
 * of fields, and each office line is then cleaned, converted and gathered into one row of branch
 * columns. The shared branch rules run over all rows at the end. Faults are collected rather than
 * thrown, so one run can show many of them, but a single fault anywhere means that no branches and
 * no notes are handed out.
 */
#include "directory_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "plain_text.h"

namespace qevbuild {

namespace {

// A fault at a line, in a field of it (counted from 1; 0 for the whole line).
struct Fault {
  long line;
  int field;
  std::string rule;
};

// The fields of one layout by their place in a line, and for each branch
// column the first field that fills it, which its errors name.
struct View {
  // Indexed by place from 0, with null where the layout has no field. The pointers lead into the
  // caller's layout, which must outlive the view.
  std::vector<const DirectoryField *> at;
  std::vector<int> origin;
  // Without such a field it stays SIZE_MAX, so a test against the field count fails and no office
  // counts as Irish.
  size_t bacsStatus = SIZE_MAX;  // the place of the field that fills BACSStatus
};

// The map is built on the first call and its keys are views of the names in branchColumns(). An
// unknown name makes at() throw, so a layout may name only real branch columns.
size_t columnOf(std::string_view name) {
  static const std::unordered_map<std::string_view, size_t> index = [] {
    std::unordered_map<std::string_view, size_t> m;
    for (size_t i = 0; i < branchColumns().size(); ++i) m.emplace(branchColumns()[i], i);
    return m;
  }();
  return index.at(name);
}

View viewOf(const DirectoryLayout &layout, size_t count) {
  View v;
  v.at.assign(count, nullptr);
  for (const DirectoryField &f : layout.fields) {
    // Each field carries its place in both layouts; a place of 0 or less means that this layout
    // lacks it.
    const int place = count == kDirectoryFields ? f.field : f.old;
    if (place > 0 && static_cast<size_t>(place) <= count) v.at[static_cast<size_t>(place - 1)] = &f;
  }
  v.origin.assign(branchColumns().size(), 0);
  for (size_t p = 0; p < count; ++p) {
    const DirectoryField *f = v.at[p];
    // An ignored field stays in `at`, so that errors can still name it, but it is the origin of no
    // column.
    if (!f || f->conversion == Conversion::Ignore) continue;
    for (const std::string *c : {&f->column, &f->irishColumn}) {
      if (c->empty()) continue;
      int &o = v.origin[columnOf(*c)];
      // Places are walked upwards, so the lowest one wins: if fields 12 and 13 both fill a column,
      // its errors name field 12.
      if (o == 0) o = static_cast<int>(p + 1);
    }
    if (f->column == "BACSStatus") v.bacsStatus = p;
  }
  return v;
}

// Takes a field number from 1. A number outside the view, or a place the layout does not describe,
// gets the bare number without a name.
std::string label(const View &view, int field) {
  if (field <= 0 || static_cast<size_t>(field) > view.at.size() || !view.at[static_cast<size_t>(field - 1)])
    return "field " + std::to_string(field);
  return "field " + std::to_string(field) + " (" + view.at[static_cast<size_t>(field - 1)]->name + ")";
}

// Changes ASCII letters only and leaves all other bytes as they are.
std::string upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Strips spaces only, at both ends, and returns a view into the caller's text. Text made of spaces
// alone gives an empty view.
std::string_view trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Three codes read "A, B or C", two read "A or B", and one stands alone.
std::string listed(const std::vector<std::string> &codes) {
  std::string s;
  for (size_t i = 0; i < codes.size(); ++i) s += (i == 0 ? "" : i + 1 == codes.size() ? " or " : ", ") + codes[i];
  return s;
}

// Pads to at least four digits, so 0x2D gives U+002D. The buffer holds even eight digits with the
// prefix and the closing zero.
std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// A header line names its fields: unlike an office's line, no field of it is
// a number (every office has its owning bank code).
bool isHeader(const std::vector<std::string_view> &parts) {
  for (std::string_view p : parts) {
    p = trimmed(p);
    // Empty fields prove nothing and are passed over; one field of digits alone makes the line an
    // office.
    if (!p.empty() && std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  }
  return true;
}

// Use it once, read() before finish(). It keeps references to the file name and the layout and
// writes through `out`, so all three must outlive it.
class Reader {
 public:
  Reader(const std::string &fileName, const DirectoryLayout &layout, DirectoryFile *out)
      : fileName_(fileName), layout_(layout), out_(out) {}

  void read(std::string_view text);
  // Reads the offices by the branch rules; false when any rule is broken.
  bool finish();

 private:
  void office(long line, const std::vector<std::string_view> &parts);
  void report(std::vector<BranchProblem> problems);

  const std::string &fileName_;
  const DirectoryLayout &layout_;
  DirectoryFile *out_;
  View view_;
  std::vector<Fault> faults_;
  std::vector<CsvRow> rows_;
  std::vector<long> unknownFirst_;  // by place: the first line filling a field of unknown meaning
  // The notes of each kind, in line order.
  std::vector<Note> transliterated_, closed_, subBranches_, redirected_, noSortCode_;
  std::string at(long line) const { return fileName_ + ":" + std::to_string(line); }
};

// The kinds of note, as their counts are shown, and each note's text.
constexpr char kTransliterated[] = "texts transliterated into the stored characters";
constexpr char kUnknownMeaning[] = "fields whose meaning is not known, their values stored as text";
constexpr char kClosed[] = "closed offices (a deleted or closing date)";
constexpr char kSubBranch[] = "sub-branch records";
constexpr char kRedirected[] = "redirected offices";
constexpr char kNoSortCode[] = "offices without a sort code, left out: the data set is keyed by it";

void Reader::read(std::string_view text) {
  // A UTF-8 byte order mark would otherwise cling to the first field, and a bank code there would
  // no longer look like a number to isHeader().
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool started = false;
  size_t pos = 0;
  long line = 0;
  std::vector<std::string_view> parts;
  while (pos < text.size()) {
    // Counted before any line is skipped, so reported numbers match the file, blank lines
    // included.
    ++line;
    size_t end = text.find('\n', pos);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Accepts CRLF line ends, which would otherwise leave a carriage return in the last field.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (trimmed(raw).empty()) continue;
    parts.clear();
    // Keeps empty fields, since places matter: two tabs in a row yield an empty field between
    // them.
    for (size_t start = 0;;) {
      const size_t tab = raw.find('\t', start);
      parts.push_back(raw.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (!started) {
      started = true;
      if (parts.size() == 1) {
        faults_.push_back({line, 0, "the file is not tab-delimited: its first line has no tab between fields"});
        // Without a known layout no later line could be judged, so reading stops here, unlike the
        // faults further down, which only skip their line.
        return;
      }
      if (parts.size() != kDirectoryFields && parts.size() != kOlderDirectoryFields) {
        faults_.push_back({line, 0, "the line has " + std::to_string(parts.size()) +
                                        " fields: neither the 96-field layout nor the older 82-field one"});
        return;
      }
      out_->fields = parts.size();
      view_ = viewOf(layout_, out_->fields);
      unknownFirst_.assign(out_->fields, 0);
      if (isHeader(parts)) {
        out_->header = true;
        if (!terminated) faults_.push_back({line, 0, "the file ends after its header line: it holds no office"});
        continue;
      }
    }
    // Refused even with the right number of fields, because the last one may have been cut short
    // without any other sign.
    if (!terminated) {
      faults_.push_back({line, 0, "the file ends inside this line, before its line break: it is truncated"});
      continue;
    }
    // The layout is fixed by the first line, so a file cannot mix the two.
    if (parts.size() != out_->fields) {
      faults_.push_back({line, 0, parts.size() == 1
                                      ? std::string("the line has no tab: it is not a tab-delimited record")
                                      : "the line has " + std::to_string(parts.size()) + " fields, the file's layout " +
                                            std::to_string(out_->fields)});
      continue;
    }
    office(line, parts);
  }
  if (!started) faults_.push_back({1, 0, "the file is empty: it holds no office"});
}

// Works in two passes: the first checks and cleans the text of every field, the second converts
// values and places them in columns. Within a pass a fault does not end the loop, so every bad
// field of the line is reported.
void Reader::office(long line, const std::vector<std::string_view> &parts) {
  const size_t count = parts.size();
  std::vector<std::string> values(count);
  bool readable = true;
  for (size_t p = 0; p < count; ++p) {
    const DirectoryField *f = view_.at[p];
    const bool ignored = !f || f->conversion == Conversion::Ignore;
    const std::string_view raw = trimmed(parts[p]);
    PlainText t = plainText(raw);
    const int field = static_cast<int>(p + 1);
    // NUL bytes and broken UTF-8 are faults even in ignored fields, as they put the whole line in
    // doubt. The checks after the `ignored` test apply only to fields that are used.
    if (t.fault == TextFault::Nul) {
      faults_.push_back({line, field, "holds a NUL byte"});
      readable = false;
      continue;
    }
    if (t.fault == TextFault::InvalidUtf8) {
      faults_.push_back({line, field, "is not UTF-8 text (byte " + std::to_string(t.text.size() + 1) + ")"});
      readable = false;
      continue;
    }
    if (ignored) continue;
    if (t.fault == TextFault::NoPlainForm) {
      faults_.push_back({line, field, "the character " + hex(t.codePoint) + " has no form in the stored characters"});
      readable = false;
      continue;
    }
    // The size counts characters, not bytes, and 0 means no limit.
    if (f->size && t.characters > f->size) {
      faults_.push_back({line, field, std::to_string(t.characters) + " characters, over its size of " +
                                          std::to_string(f->size)});
      readable = false;
      continue;
    }
    if (t.transliterated)
      transliterated_.push_back({kTransliterated, at(line) + ":" + label(view_, field),
                                 "\"" + std::string(raw) + "\" is stored as \"" + upper(t.text) + "\""});
    values[p] = std::move(t.text);
  }
  if (!readable) return;

  // Decided before the second pass, which moves the values out one by one. The status chooses
  // between a field's two columns, whichever of them comes first in the line.
  const bool irish = view_.bacsStatus < count && upper(values[view_.bacsStatus]) == "I";
  CsvRow row;
  row.line = line;
  row.fields.assign(branchColumns().size(), CsvField{std::string(), line});
  for (size_t p = 0; p < count; ++p) {
    const DirectoryField *f = view_.at[p];
    if (!f || f->conversion == Conversion::Ignore) continue;
    std::string v = std::move(values[p]);
    const int field = static_cast<int>(p + 1);
    // An empty code passes. Letter case is ignored in the comparison, but the value goes on as it
    // was written.
    if (f->conversion == Conversion::Code && !v.empty()) {
      if (std::find(f->codes.begin(), f->codes.end(), upper(v)) == f->codes.end()) {
        faults_.push_back({line, field, "unknown code \"" + v + "\": " + listed(f->codes) + ", or empty"});
        readable = false;
        continue;
      }
    } else if (f->conversion == Conversion::Allowed) {
      // The file marks what is disallowed and the column says what is allowed, so the sense is
      // turned round: empty becomes "1" and a listed mark becomes "0".
      if (v.empty()) {
        v = "1";
      } else if (std::find(f->codes.begin(), f->codes.end(), upper(v)) != f->codes.end()) {
        v = "0";
      } else {
        faults_.push_back({line, field, "\"" + v + "\" is not a disallowed mark: " + listed(f->codes) + ", or empty"});
        readable = false;
        continue;
      }
    }
    // Skipping empty values keeps stray spaces out of a column that several fields fill.
    if (v.empty()) continue;
    if (!f->meaningKnown && unknownFirst_[p] == 0) unknownFirst_[p] = line;
    // Fields that share a column are joined in line order with one space: "LEEDS" and then
    // "BRIGGATE" give "LEEDS BRIGGATE".
    std::string &cell = row.fields[columnOf(irish && !f->irishColumn.empty() ? f->irishColumn : f->column)].text;
    if (!cell.empty()) cell += ' ';
    cell += v;
  }
  if (!readable) return;
  auto cell = [&](const char *column) -> const std::string & { return row.fields[columnOf(column)].text; };
  // Only a note, so it does not fail the file. The office never reaches the branch rules, though
  // faults found in its fields above still count.
  if (cell("SortCode").empty()) {
    noSortCode_.push_back({kNoSortCode, at(line), "an office without a sort code, left out: the data set is keyed by it"});
    return;
  }
  bool closed = false;
  for (const char *c : {"DeletedDate", "BACSClosedClearing", "CHAPSPClosedClearing", "CHAPSEClosedClearing",
                        "CCCCClosedClearing", "FPSClosedClearing"})
    closed = closed || !cell(c).empty();
  if (closed) closed_.push_back({kClosed, at(line), "a closed office (a deleted or closing date)"});
  const std::string &suffix = cell("SubBranchSuffix");
  // A suffix of zeros alone, such as "00", is not a sub-branch; "01" is.
  if (!suffix.empty() && suffix.find_first_not_of('0') != std::string::npos)
    subBranches_.push_back({kSubBranch, at(line), "a sub-branch record"});
  if (!cell("BACSRedirectedToSortCode").empty() || !cell("FPSRedirectToSortCode").empty())
    redirected_.push_back({kRedirected, at(line), "a redirected office"});
  // Kept last, because `cell` and `suffix` refer into the row that is moved away here.
  rows_.push_back(std::move(row));
}

void Reader::report(std::vector<BranchProblem> problems) {
  // A rule of a column that no field fills names the column.
  for (BranchProblem &p : problems) {
    // Columns are numbered from 1, as finish() passes them. `origin` is empty when read() never
    // settled a layout.
    const int field = view_.origin.empty() ? 0 : view_.origin[static_cast<size_t>(p.column - 1)];
    faults_.push_back({p.line, field, field ? std::move(p.rule) : p.columnName + ": " + p.rule});
  }
  // Merges the reading faults with the rule problems into file order. Field 0 sorts first, so a
  // fault of a whole line precedes those of its fields.
  std::stable_sort(faults_.begin(), faults_.end(), [](const Fault &a, const Fault &b) {
    return a.line != b.line ? a.line < b.line : a.field < b.field;
  });
  std::vector<std::string> &errors = out_->directory.errors;
  for (size_t i = 0; i < faults_.size() && i < kMaxReportedErrors; ++i) {
    const Fault &f = faults_[i];
    errors.push_back(fileName_ + ":" + std::to_string(f.line) + ":" + (f.field ? label(view_, f.field) + ": " : " ") +
                     f.rule);
  }
  if (faults_.size() > kMaxReportedErrors)
    errors.push_back(fileName_ + ": " + std::to_string(faults_.size() - kMaxReportedErrors) + " more errors not shown");
}

// Call it after read(), when rows_ no longer grows, since the pointers gathered here lead into it.
bool Reader::finish() {
  std::vector<const CsvRow *> rows;
  rows.reserve(rows_.size());
  for (const CsvRow &r : rows_) rows.push_back(&r);
  // The rows are already laid out by branch column, so each column simply maps to itself, counted
  // from 1.
  std::vector<long> fileColumn(branchColumns().size());
  for (size_t c = 0; c < fileColumn.size(); ++c) fileColumn[c] = static_cast<long>(c + 1);
  std::vector<BranchRecord> records;
  std::vector<long> lines;
  std::vector<BranchProblem> problems;
  // Runs even when read() found faults, so that one report covers both kinds.
  readBranchRows(rows, fileColumn, &records, &lines, &problems);
  if (!faults_.empty() || !problems.empty()) {
    report(std::move(problems));
    return false;
  }
  out_->directory.branches = std::move(records);
  out_->directory.lines = std::move(lines);

  std::vector<Note> &notes = out_->notes;
  // From here the file is known to be good. Notes go out grouped by kind, each kind in line order.
  notes = std::move(transliterated_);
  // One note for each field with its first line, however many lines fill it.
  for (size_t p = 0; p < unknownFirst_.size(); ++p)
    if (unknownFirst_[p] != 0)
      notes.push_back({kUnknownMeaning, at(unknownFirst_[p]) + ":" + label(view_, static_cast<int>(p + 1)),
                       "its meaning is not known; its values are stored as text"});
  for (std::vector<Note> *kind : {&closed_, &subBranches_, &redirected_, &noSortCode_})
    notes.insert(notes.end(), kind->begin(), kind->end());
  return true;
}

}  // namespace

// Clears *out first, so nothing of an earlier file remains. The text is needed only during the
// call, as the rows hold their own strings.
bool parseDirectoryFile(std::string_view text, const std::string &fileName, const DirectoryLayout &layout,
                        DirectoryFile *out) {
  *out = DirectoryFile{};
  Reader reader(fileName, layout, out);
  reader.read(text);
  return reader.finish();
}

// The path doubles as the file name in errors and notes. A file that cannot be read gives a single
// error and is not parsed.
bool readDirectoryFile(const std::string &path, const DirectoryLayout &layout, DirectoryFile *out) {
  *out = DirectoryFile{};
  std::string text, error;
  if (!readWholeFile(path, &text, &error)) {
    out->directory.errors.push_back(error);
    return false;
  }
  return parseDirectoryFile(text, path, layout, out);
}

}  // namespace qevbuild
