#include "batch.h"

#include <chrono>
#include <string>

#include "answers.h"
#include "batch_csv.h"

namespace qevserver {

namespace {

// Rows answered per piece of the reply.
constexpr size_t kRowsPerPiece = 64;

bool hasDigit(std::string_view s) {
  for (char c : s)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// A first line of two or three names without a digit ("sortcode,account,roll"),
// as the client takes it: every sort code and account number has digits.
bool namesFields(const qevtools::CsvFields &fields) {
  if (fields.count < 2 || fields.count > 3) return false;
  for (size_t i = 0; i < fields.count; ++i)
    if (fields.at[i].empty() || hasDigit(fields.at[i])) return false;
  return true;
}

Problem lineProblem(ProblemKind kind, size_t row, const std::string &field, size_t line, const std::string &what) {
  return fieldProblem(kind, "body", "/" + std::to_string(row) + field, "line " + std::to_string(line) + ": " + what);
}

int64_t nowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The rows are answered on a session of the batch's own, held on the data
// set that was the newest when the batch began: every row answers from one
// data set, as in the bindings, however long the reply takes to write, and
// the worker's own session (which its other connections use meanwhile)
// still moves to a new data set at its next request.
class BatchStream : public ReplyStream {
 public:
  BatchStream(std::vector<Fields> rows, long flags) : rows_(std::move(rows)), flags_(flags), began_(nowMicroseconds()) {}
  ~BatchStream() override { qev_close(session_); }

  bool next(WorkerContext &worker, std::string *chunk) override {
    if (at_ == 0) {
      chunk->push_back('[');
      session_ = qev_open(worker.settings().dataDir.c_str(), nullptr);
      // An install landed between the batch's start and now: from now, then.
      if (session_ && qev_pin(session_, began_) != QEV_OK) qev_pin(session_, nowMicroseconds());
    }
    qev_session *s = session_;
    for (size_t n = 0; n < kRowsPerPiece && at_ < rows_.size(); ++n, ++at_) {
      const Fields &row = rows_[at_];
      AccountCall c;
      putText(c.sortCode, row[kSortCode].text);
      putText(c.accountNo, row[kAccountNo].text);
      putText(c.rollNumber, row[kRollNumber].text);
      putText(c.iban, row[kIban].text);
      c.flags = flags_;
      runAccount(s, &c);
      if (at_) chunk->push_back(',');
      appendAccountAnswer(chunk, c);
    }
    if (at_ < rows_.size()) return true;
    chunk->push_back(']');
    rows_.clear();
    rows_.shrink_to_fit();
    qev_close(session_);
    session_ = nullptr;
    return false;
  }

 private:
  std::vector<Fields> rows_;
  long flags_;
  int64_t began_;
  qev_session *session_ = nullptr;
  size_t at_ = 0;
};

}  // namespace

bool readCsvRows(std::string_view body, size_t maxRows, std::vector<Fields> *out, Problem *problem) {
  out->clear();
  const FieldSet &set = batchRowFields();
  qevtools::CsvFields fields;
  size_t lineNumber = 0;
  for (size_t start = 0; start < body.size();) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // a byte order mark
    const char *fault = nullptr;
    const size_t row = out->size();
    if (!qevtools::splitCsvLine(line, &fields, &fault)) {
      *problem = lineProblem(ProblemKind::MalformedCsv, row, "", lineNumber, fault);
      return false;
    }
    if (lineNumber == 1 && namesFields(fields)) continue;
    if (fields.count < 2 || fields.count > 3) {
      *problem = lineProblem(ProblemKind::MalformedCsv, row, "", lineNumber, "expected sortcode,account[,roll]");
      return false;
    }
    if (row == maxRows) {
      Problem p;
      p.kind = ProblemKind::TooManyRows;
      p.in = "body";
      p.detail = "a batch holds at most " + std::to_string(maxRows) + " rows";
      *problem = p;
      return false;
    }
    Fields values(set.size());
    for (size_t i = 0; i < fields.count; ++i) {
      Problem why;
      if (!takeText(fields.at[i], set.rule(i), "body", "/" + std::to_string(row) + "/" + set.name(i), &values[i],
                    &why)) {
        *problem = lineProblem(why.kind, row, "/" + set.name(i), lineNumber, why.detail);
        return false;
      }
    }
    out->push_back(std::move(values));
  }
  return true;
}

std::unique_ptr<ReplyStream> batchStream(std::vector<Fields> rows, long flags) {
  return std::make_unique<BatchStream>(std::move(rows), flags);
}

}  // namespace qevserver
