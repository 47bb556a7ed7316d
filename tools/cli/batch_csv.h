// The CSV of batch files (RFC 4180): one line of input split into its
// fields, and the fields of a line of output quoted where they need it.
//
// The reader works a line at a time: the batch reader finds line ends with
// memchr in blocks that worker threads then split, and a field of a batch
// (a sort code, an account or a roll number) never holds a line break, so a
// quoted field that does not close on its line is a malformed line rather
// than the start of a record that runs on, which would take every following
// line into one bad record.  libcsv, which the other tools use for whole
// files, streams but gives no line numbers, holds any field whole however
// long, and stops at the first quoting error where a batch must report the
// line and go on with the next; a line of three fields is split here
// without allocating once the field buffers have grown.
#ifndef QEVCLI_BATCH_CSV_H
#define QEVCLI_BATCH_CSV_H

#include <string>
#include <string_view>
#include <vector>

namespace qevcli {

// The fields of a line as splitCsvLine leaves them: views into the line, or
// into `unquoted` for a line with quotes.  Kept from line to line, so that
// their buffers are reused.
struct CsvFields {
  std::vector<std::string_view> at;
  size_t count = 0;
  std::vector<std::string> unquoted;
};

// Splits `line` (no line break; a CR before it already removed) into
// *fields; the views live as long as the line and *fields.  A field may be
// quoted, with a quote inside written twice; a quote inside an unquoted
// field is kept as text, as most CSV writers read it.  False, with the
// reason in *fault, when a quoted field is not closed on the line or text
// follows its closing quote (fields->count is then the fields read).
bool splitCsvLine(std::string_view line, CsvFields *fields, const char **fault);

// Appends `field` to *out, quoted when it holds a comma, a quote, a line
// break or leading or trailing blanks.
void appendCsvField(std::string *out, std::string_view field);

}  // namespace qevcli

#endif
