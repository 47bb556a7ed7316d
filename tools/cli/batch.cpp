// validate --batch: a stream of CSV lines "sortcode,account[,roll]"
// (batch_csv.h), validated one after another, or in blocks shared among
// worker threads that each run on a session of their own.  Either way each
// line gets the same output, in the input's order, and the sums and exit
// status are the same.  A first line that names its fields is a header.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include "account_check.h"
#include "answers.h"
#include "batch_csv.h"
#include "batch_progress.h"
#include "commands.h"
#include "data_session.h"
#include "input_file.h"
#include "json_text.h"
#include "text_buffer.h"

namespace qevcli {

using qevtools::appendCsvField;
using qevtools::TextBuffer;
using qevtools::CsvFields;
using qevtools::splitCsvLine;

namespace {

// Longest batch line kept, without its newline.  A well-formed line is three
// fields of at most 254 characters; a longer line is reported as malformed
// and the rest of it is read past without being kept.
constexpr size_t kMaxBatchLine = 4096;
constexpr char kTooLong[] = "longer than 4096 characters";
static_assert(kMaxBatchLine == 4096, "kTooLong names the limit");
constexpr char kWrongShape[] = "expected sortcode,account[,roll]";
constexpr char kFieldTooLong[] = "a field is longer than 254 characters";
constexpr size_t kMaxField = 254;  // the engine's texts

enum class LineRead { Line, TooLong, End, Error };

enum class LineKind { Valid, Invalid, Malformed, Header, NoDataSet };

// What a worker keeps from line to line: the fields of the line it splits
// and the validation's buffers.  Each on cache lines of its own, so that
// workers writing theirs do not take each other's lines away.
struct alignas(64) LineScratch {
  CsvFields fields;
  Validation validation;
};

bool hasDigit(std::string_view s) {
  for (char c : s)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// A first line of two or three fields, each a name without a digit (every
// sort code and account number has digits): "sortcode,account,roll".
bool namesFields(const CsvFields &fields) {
  if (fields.count < 2 || fields.count > 3) return false;
  for (size_t i = 0; i < fields.count; ++i)
    if (fields.at[i].empty() || hasDigit(fields.at[i])) return false;
  return true;
}

std::string csvField(std::string_view field) {
  std::string text;
  appendCsvField(&text, field);
  return text;
}

// A line's number, and the same as decimal text counted on a digit at a
// time: the next line's number costs an increment, not a conversion.
class LineNumber {
 public:
  explicit LineNumber(long n) { set(n); }
  void set(long n) {
    value_ = n;
    start_ = sizeof digits_;
    do {
      digits_[--start_] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
  }
  void next() {
    ++value_;
    size_t i = sizeof digits_;
    while (i > start_ && digits_[i - 1] == '9') digits_[--i] = '0';
    if (i == start_)
      digits_[--start_] = '1';
    else
      ++digits_[i - 1];
  }
  long value() const { return value_; }
  std::string_view text() const { return std::string_view(digits_ + start_, sizeof digits_ - start_); }

 private:
  long value_;
  size_t start_;
  char digits_[24];
};

// How the lines of a batch are written, made once and read by every worker:
// what follows from a result code or a reason written ahead, so that a line
// is a few copies and its numbers.
class LineWriter {
 public:
  explicit LineWriter(const Output &out) : json_(out.json) {
    for (long code = kLowest; code <= kHighest; ++code) {
      const qev_result_info *info = qev_result_of(QEV_CALL_ACCOUNT, code);
      infos_[code - kLowest] = info;
      csvResults_[code - kLowest] = "," + std::to_string(code) + ",";
      csvMessages_[code - kLowest] = "," + csvField(info->message) + ",";
    }
    for (size_t id = 0; const qev_reason *r = qev_reason_at(id); ++id) csvReasons_.push_back(csvField(r->name) + "\n");
  }

  // What the vocabulary says of an account result (qev_result_of).
  const qev_result_info *info(long code) const {
    return code >= kLowest && code <= kHighest ? infos_[code - kLowest] : qev_result_of(QEV_CALL_ACCOUNT, code);
  }

  // Line `number`, validated: `in` as the line gave it.
  void answer(TextBuffer *text, const LineNumber &number, const AccountTexts &in, const AccountAnswer &a) const {
    if (json_) {
      startJson(text, number, false, in);
      fields_.append(text, a);
      text->append("}\n");
      return;
    }
    text->append(number.text());
    const bool known = a.result >= kLowest && a.result <= kHighest;
    if (known) {
      text->append(csvResults_[a.result - kLowest]);
    } else {
      text->push(',');
      text->appendNumber(a.result);
      text->push(',');
    }
    appendCsv(text, a.sortCode);
    text->push(',');
    appendCsv(text, a.accountNo);
    if (known)
      text->append(csvMessages_[a.result - kLowest]);
    else
      text->append("," + csvField(a.info->message) + ",");
    const size_t id = static_cast<size_t>(a.reason->id);
    if (id < csvReasons_.size())
      text->append(csvReasons_[id]);
    else
      text->append(csvField(a.reason->name) + "\n");
  }

  // A malformed line: in CSV its number, "malformed" for the result, no sort
  // code or account, the fault as its message and no reason; in JSON the
  // shape of every other line, with no answer and the fault as the message.
  void malformed(TextBuffer *text, const LineNumber &number, std::string_view fault, const AccountTexts &in) const {
    if (json_) {
      startJson(text, number, true, in);
      fields_.appendNone(text, fault);
      text->append("}\n");
      return;
    }
    text->append(number.text());
    text->append(",malformed,,,");
    appendCsv(text, fault);
    text->append(",\n");
  }

  static constexpr char kCsvHeader[] = "line,result,normalised_sort_code,normalised_account_no,message,reason\n";

 private:
  static constexpr long kLowest = -64, kHighest = 63;

  // {"line":N,"malformed":false,"input":{...}
  static void startJson(TextBuffer *text, const LineNumber &number, bool malformed, const AccountTexts &in) {
    text->append("{\"line\":");
    text->append(number.text());
    if (malformed)
      text->append(",\"malformed\":true,\"input\":{\"sort_code\":");
    else
      text->append(",\"malformed\":false,\"input\":{\"sort_code\":");
    appendJsonString(text, in.sortCode);
    text->append(",\"account_no\":");
    appendJsonString(text, in.accountNo);
    text->append(",\"roll_number\":");
    appendJsonString(text, in.rollNumber);
    text->push('}');
  }

  static void appendCsv(TextBuffer *text, std::string_view field) { appendCsvField(text, field); }

  bool json_;
  AccountFields fields_;
  const qev_result_info *infos_[kHighest - kLowest + 1];
  std::string csvResults_[kHighest - kLowest + 1];   // ",code,"
  std::string csvMessages_[kHighest - kLowest + 1];  // ",message,"
  std::vector<std::string> csvReasons_;              // "reason\n", by reason id
};

// Line `number`, as BatchInput::read gave it (Line or TooLong): its output
// (with the newline) appended to *text, and how it counts.  NoDataSet
// appends nothing: the batch stops there; nor does Header, line 1 naming its
// fields (or any line 1 when `firstIsHeader`).
LineKind checkLine(const LineWriter &writer, const LineNumber &number, LineRead got, std::string_view line,
                   bool firstIsHeader,
                   qev_session *session, LineScratch *scratch, TextBuffer *text) {
  AccountTexts r;
  const bool first = number.value() == 1;
  if (first && firstIsHeader) return LineKind::Header;
  if (got == LineRead::TooLong) {
    writer.malformed(text, number, kTooLong, r);
    return LineKind::Malformed;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // a UTF-8 byte order mark
  CsvFields &fields = scratch->fields;
  const char *fault = nullptr;
  const bool split = splitCsvLine(line, &fields, &fault);
  if (first && split && namesFields(fields)) return LineKind::Header;
  const size_t count = fields.count;
  const bool shaped = split && count >= 2 && count <= 3 && !fields.at[0].empty() && !fields.at[1].empty();
  if (split) {  // what a malformed line's JSON shows as its input, too
    r.sortCode = fields.at[0];
    if (count > 1) r.accountNo = fields.at[1];
    if (count > 2) r.rollNumber = fields.at[2];
  }
  if (!shaped || r.sortCode.size() > kMaxField || r.accountNo.size() > kMaxField || r.rollNumber.size() > kMaxField) {
    writer.malformed(text, number, !split ? fault : shaped ? kFieldTooLong : kWrongShape, r);
    return LineKind::Malformed;
  }
  Validation &v = scratch->validation;
  validateOne(r, session, &v);
  if (v.result == QEV_ERR_OPENING_FILES) return LineKind::NoDataSet;
  const AccountAnswer a = accountAnswer(v, session, writer.info(v.result));
  writer.answer(text, number, r, a);
  return a.info->success ? LineKind::Valid : LineKind::Invalid;
}

// The batch file (a regular file or a pipe, read as a stream: no size
// limit), or standard input for "-".
class BatchInput {
 public:
  explicit BatchInput(const std::string &path)
      : stdin_(path == "-"), name_(stdin_ ? std::string("standard input") : path),
        fd_(stdin_ ? 0 : qevtools::openInputStream(path, &openError_)) {}
  ~BatchInput() {
    if (fd_ >= 0 && !stdin_) ::close(fd_);
  }
  BatchInput(const BatchInput &) = delete;
  BatchInput &operator=(const BatchInput &) = delete;

  bool opened() const { return fd_ >= 0; }
  // Why it did not open: "PATH: what is wrong".
  void complainOfOpen() const { complain(openError_); }
  // Reads the next line onto the end of *text, without its newline and cut
  // at kMaxBatchLine characters.  End: nothing was left; Error: the read
  // failed (the complaint tells why).
  LineRead read(std::string *text) {
    const size_t limit = text->size() + kMaxBatchLine;
    bool any = false, tooLong = false;
    for (;;) {
      if (at_ == end_ && !refill()) {
        if (failed_) return LineRead::Error;
        break;
      }
      any = true;
      const char *from = buffer_.data() + at_;
      const size_t left = end_ - at_;
      const char *newline = static_cast<const char *>(std::memchr(from, '\n', left));
      const size_t n = newline ? static_cast<size_t>(newline - from) : left;
      const size_t room = limit - text->size();
      text->append(from, std::min(n, room));
      if (n > room) tooLong = true;
      at_ += newline ? n + 1 : n;
      if (newline) break;
    }
    if (!any) return LineRead::End;
    return tooLong ? LineRead::TooLong : LineRead::Line;
  }
  // Reads lines onto the end of *text while *lines has fewer than
  // `maxLines` and *text fewer than `maxBytes` characters, each line as
  // read() gives it: the lines that end within the buffer, and are no
  // longer than the limit, taken in runs copied at once; any other through
  // read().  End or Error as read() gives them; Line when the block is full.
  template <typename AddLine>
  LineRead readLines(std::string *text, size_t maxLines, size_t maxBytes, size_t *lines, AddLine add) {
    while (*lines < maxLines && text->size() < maxBytes) {
      // A run of whole lines in the buffer.
      const char *run = buffer_.data() + at_;
      const size_t base = text->size();
      size_t pos = at_;
      while (pos < end_ && *lines < maxLines && base + (pos - at_) < maxBytes) {
        const size_t left = end_ - pos;
        const char *from = buffer_.data() + pos;
        const char *newline = static_cast<const char *>(std::memchr(from, '\n', std::min(left, kMaxBatchLine + 1)));
        if (!newline) break;
        const size_t n = static_cast<size_t>(newline - from);
        add(LineRead::Line, base + (pos - at_), n);
        ++*lines;
        pos += n + 1;
      }
      if (pos > at_) text->append(run, pos - at_);
      at_ = pos;
      if (*lines >= maxLines || text->size() >= maxBytes) break;
      // A line that runs past the buffer, or past the limit.
      const size_t begin = text->size();
      const LineRead got = read(text);
      if (got == LineRead::End || got == LineRead::Error) return got;
      add(got, begin, text->size() - begin);
      ++*lines;
    }
    return LineRead::Line;
  }
  // Whether the next read can be answered without waiting for the file.
  bool hasBuffered() const { return at_ < end_; }
  // The complaint about a failed read.
  void complainOfError() const { complain(name_ + ": cannot be read: " + std::strerror(error_)); }

 private:
  // What the file has ready, up to a buffer, into the buffer (a pipe's
  // lines are answered as they come); false at its end or on a failed read
  // (failed_, error_ set).
  bool refill() {
    if (buffer_.empty()) buffer_.resize(kReadChunk);
    at_ = end_ = 0;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got > 0) {
        end_ = static_cast<size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failed_ = true;
        error_ = errno;
      }
      return false;
    }
  }

  static constexpr size_t kReadChunk = 64 * 1024;
  bool stdin_;
  std::string name_;
  std::string openError_;
  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
  size_t at_ = 0, end_ = 0;
  bool failed_ = false;
};

// The sums of the lines written so far.
struct Tally {
  explicit Tally(BatchProgress *progress) : progress(progress) {}
  BatchProgress *progress;
  long lines = 0;  // read, the header included: the number of the last
  long valid = 0, invalid = 0, malformed = 0, headers = 0;

  // Counts a line whose output is written; false (after the complaint) for
  // a line without data set, where the batch stops.
  bool count(LineKind kind) {
    switch (kind) {
      case LineKind::NoDataSet:
        progress->finish(counts());
        complain("no data set can be opened in the data directory");
        return false;
      case LineKind::Valid: ++valid; break;
      case LineKind::Invalid: ++invalid; break;
      case LineKind::Malformed: ++malformed; break;
      case LineKind::Header: ++headers; break;
    }
    return true;
  }
  BatchCounts counts() const { return {valid + invalid + malformed, valid, invalid, malformed}; }

  // A failed read of the input: said, after the progress line.
  int readFailed(const BatchInput &in) const {
    progress->finish(counts());
    in.complainOfError();
    return kFailure;
  }

  // The summary line, on standard error whatever the output's form (so that
  // every line of the output has one shape), and the exit status.
  int finish() const {
    progress->finish(counts());
    std::fprintf(stderr, "%s\n", summaryText(counts()).c_str());
    return invalid == 0 && malformed == 0 ? kPositive : kNegative;
  }
};

// What is answered, out to standard output now.
void flush(TextBuffer *text) {
  writeOut(text->view());
  std::fflush(stdout);
  text->clear();
}

// Lines validated in turn between looks at the progress line's clock.
constexpr long kProgressLines = 1024;
// Output gathered before it is written.
constexpr size_t kFlushBytes = size_t{64} << 10;

// Each line validated on the client's session as it is read; the line and
// the output each in a buffer kept for the next.  The output goes out once
// a buffer's worth has gathered and whenever the input has nothing more
// ready, so that a pipe's lines are answered as they come.
int validateInTurn(const Output &out, BatchInput &in, bool firstIsHeader, BatchProgress *progress) {
  const LineWriter writer(out);
  qev_session *session = dataSession();
  Tally tally(progress);
  LineScratch scratch;
  std::string line;
  TextBuffer text;
  LineNumber number(0);
  for (;;) {
    if (text.size() >= kFlushBytes || (text.size() && !in.hasBuffered())) flush(&text);
    line.clear();
    const LineRead got = in.read(&line);
    if (got == LineRead::End) break;
    if (got == LineRead::Error) {
      flush(&text);
      return tally.readFailed(in);
    }
    ++tally.lines;
    number.next();
    const LineKind kind = checkLine(writer, number, got, line, firstIsHeader, session, &scratch, &text);
    if (kind == LineKind::NoDataSet) flush(&text);
    if (!tally.count(kind)) return kFailure;
    if (tally.lines % kProgressLines == 0) progress->update(tally.counts());
  }
  flush(&text);
  return tally.finish();
}

// Input is taken in blocks: at most this many lines, and no more than about
// this much text.  While the workers check one block the main thread reads
// the next, and a thread of its own writes the one before.
constexpr size_t kBlockLines = 16384;
constexpr size_t kBlockBytes = size_t{4} << 20;
// The lines a worker takes at a time.
constexpr size_t kChunkLines = 64;
constexpr size_t kBlockChunks = kBlockLines / kChunkLines;
static_assert(kBlockLines % kChunkLines == 0, "a block is whole chunks");
static_assert(kBlockChunks >= kMaxBatchThreads, "a full block keeps every worker busy");

// A line of a block: where it is in the block's text.
struct PendingLine {
  LineRead got;
  size_t begin, size;
};

// How a line counts, and where its output ends in its chunk's text.
struct Outcome {
  LineKind kind;
  size_t end;
};

// The output of a chunk, on cache lines of its own: workers formatting
// neighbouring chunks would otherwise take the line holding both buffers'
// sizes from each other on every append.
struct alignas(64) ChunkOutput {
  TextBuffer text;
};

// Its buffers are kept from block to block: once they have grown to the
// size of a block, reading, checking and writing allocate nothing.
struct Block {
  long first = 1;  // the number of its first line
  std::string text;  // the lines, one after another
  std::vector<PendingLine> lines;
  bool failed = false;  // the read after its last line failed
  std::vector<Outcome> outcomes;
  ChunkOutput output[kBlockChunks];  // the output of each chunk of lines
  std::atomic<size_t> next{0};  // the first line no worker has taken yet
  std::atomic<bool> stop{false};

  std::string_view line(size_t i) const { return std::string_view(text).substr(lines[i].begin, lines[i].size); }
};

// Reads the next block, its lines numbered on from *lines; false when the
// input ended or failed after it.
bool readBlock(BatchInput &in, long *lines, Block *block) {
  block->first = *lines + 1;
  block->lines.clear();
  block->text.clear();
  block->failed = false;
  size_t count = 0;
  const LineRead got = in.readLines(&block->text, kBlockLines, kBlockBytes, &count,
                                    [block](LineRead kind, size_t begin, size_t size) {
                                      block->lines.push_back({kind, begin, size});
                                    });
  *lines += static_cast<long>(count);
  if (got == LineRead::End || got == LineRead::Error) {
    block->failed = got == LineRead::Error;
    return false;
  }
  return true;
}

// Writes the output of a checked block and counts its lines; false where a
// line found no data set (the output before it written).
// Writes `pieces` to standard output, after what stdio holds, in as few
// calls as the system takes (a block's output is hundreds of chunks).  A
// failed write ends it, as a failed fwrite would.
void writePieces(std::vector<iovec> *pieces) {
  std::fflush(stdout);
  size_t i = 0;
  while (i < pieces->size()) {
    const int n = static_cast<int>(std::min<size_t>(pieces->size() - i, IOV_MAX));
    const ssize_t wrote = ::writev(STDOUT_FILENO, pieces->data() + i, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    size_t left = static_cast<size_t>(wrote);
    while (i < pieces->size() && left >= (*pieces)[i].iov_len) left -= (*pieces)[i++].iov_len;
    if (left) {
      (*pieces)[i].iov_base = static_cast<char *>((*pieces)[i].iov_base) + left;
      (*pieces)[i].iov_len -= left;
    }
  }
}

iovec pieceOf(std::string_view text) { return iovec{const_cast<char *>(text.data()), text.size()}; }

bool writeBlock(const Block &b, Tally *tally, std::vector<iovec> *pieces) {
  pieces->clear();
  for (size_t chunk = 0; chunk * kChunkLines < b.lines.size(); ++chunk) {
    const size_t begin = chunk * kChunkLines, end = std::min(begin + kChunkLines, b.lines.size());
    for (size_t i = begin; i < end; ++i) {
      if (!tally->count(b.outcomes[i].kind)) {
        pieces->push_back(pieceOf(b.output[chunk].text.view().substr(0, i == begin ? 0 : b.outcomes[i - 1].end)));
        writePieces(pieces);
        return false;
      }
    }
    pieces->push_back(pieceOf(b.output[chunk].text.view()));
  }
  writePieces(pieces);
  return true;
}

// The session of each worker slot, opened when the slot first validates.
// A slot belongs to one thread for the whole batch.
class SlotSessions {
 public:
  SlotSessions(std::string folder, size_t slots) : folder_(std::move(folder)), sessions_(slots, nullptr) {}
  ~SlotSessions() {
    for (qev_session *s : sessions_) qev_close(s);
  }
  SlotSessions(const SlotSessions &) = delete;
  SlotSessions &operator=(const SlotSessions &) = delete;

  size_t slots() const { return sessions_.size(); }
  // Null while no data set can be opened; validating on it then gives
  // QEV_ERR_OPENING_FILES, as the process-wide state would.
  qev_session *of(size_t slot) {
    if (!sessions_[slot]) sessions_[slot] = qev_open(folder_.c_str(), nullptr);
    return sessions_[slot];
  }

 private:
  std::string folder_;
  std::vector<qev_session *> sessions_;
};

// Worker threads on slots 1 to workers - 1; the main thread works slot 0
// once it has read ahead.  Workers take the lines of the block handed to
// them in chunks, in order; once a line finds no data set no further chunk
// is taken, so every line before the first such line has its outcome.
class CheckPool {
 public:
  CheckPool(const LineWriter &writer, bool firstIsHeader, SlotSessions &sessions, size_t workers)
      : writer_(writer), firstIsHeader_(firstIsHeader), sessions_(sessions), scratch_(sessions.slots()) {
    for (size_t slot = 1; slot < std::min(workers, sessions.slots()); ++slot) {
      try {
        threads_.emplace_back([this, slot] { serve(slot); });
      } catch (const std::system_error &) {
        break;  // no more threads to be had: fewer workers take the chunks
      }
    }
  }
  ~CheckPool() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
      if (block_) block_->stop = true;
    }
    handed_.notify_all();
    for (std::thread &t : threads_) t.join();
  }
  CheckPool(const CheckPool &) = delete;
  CheckPool &operator=(const CheckPool &) = delete;

  // Hands `block` to the workers; the one handed before must be finished.
  void start(Block *block) {
    block->outcomes.assign(block->lines.size(), Outcome{LineKind::NoDataSet, 0});
    block->next = 0;
    block->stop = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      block_ = block;
      ++round_;
      working_ = threads_.size();
    }
    handed_.notify_all();
  }

  // The main thread's share of the block handed, then the wait for the rest.
  void finish() {
    check(*block_, 0);
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return working_ == 0; });
  }

 private:
  void serve(size_t slot) {
    unsigned long seen = 0;
    for (;;) {
      Block *block;
      {
        std::unique_lock<std::mutex> hold(lock_);
        handed_.wait(hold, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        block = block_;
      }
      check(*block, slot);
      std::lock_guard<std::mutex> hold(lock_);
      if (--working_ == 0) done_.notify_one();
    }
  }

  void check(Block &b, size_t slot) {
    while (!b.stop.load(std::memory_order_relaxed)) {
      const size_t begin = b.next.fetch_add(kChunkLines);
      if (begin >= b.lines.size()) return;
      const size_t end = std::min(begin + kChunkLines, b.lines.size());
      TextBuffer &text = b.output[begin / kChunkLines].text;
      text.clear();
      qev_session *session = sessions_.of(slot);
      LineNumber number(b.first + static_cast<long>(begin));
      for (size_t i = begin; i < end; ++i, number.next()) {
        Outcome &o = b.outcomes[i];
        o.kind = checkLine(writer_, number, b.lines[i].got, b.line(i), firstIsHeader_, session, &scratch_[slot], &text);
        o.end = text.size();
        if (o.kind == LineKind::NoDataSet) {
          b.stop.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  }

  const LineWriter &writer_;
  const bool firstIsHeader_;
  SlotSessions &sessions_;
  std::vector<LineScratch> scratch_;  // by slot
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable handed_, done_;
  Block *block_ = nullptr;
  unsigned long round_ = 0;
  size_t working_ = 0;
  bool quit_ = false;
};

// A thread that writes checked blocks and counts their lines, so that the
// main thread's reading of one block, the workers' checking of the next and
// the writing of the one before go on at once.  One block at a time: hand()
// waits for the one handed before.
class BlockWriter {
 public:
  BlockWriter(BatchInput &in, Tally &tally) : in_(in), tally_(tally) {
    try {
      thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error &) {
      // No thread to be had: each block is written as it is handed.
    }
  }
  ~BlockWriter() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  BlockWriter(const BlockWriter &) = delete;
  BlockWriter &operator=(const BlockWriter &) = delete;

  // Hands `block` to be written; false (with nothing handed) once a block
  // before it ended the batch.
  bool hand(const Block *block) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !block_; });
    if (ended_) return false;
    if (!thread_.joinable()) {
      hold.unlock();
      const int status = written(*block);
      hold.lock();
      if (status >= 0) end(status);
      return true;
    }
    block_ = block;
    changed_.notify_all();
    return true;
  }
  // Waits for the block handed to be written: -1 while the batch goes on,
  // else its exit status (a line without data set, a failed read).
  int wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !block_; });
    return ended_ ? status_ : -1;
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      changed_.wait(hold, [this] { return quit_ || block_; });
      if (!block_) return;
      const Block &b = *block_;
      hold.unlock();
      const int status = written(b);
      hold.lock();
      if (status >= 0) end(status);
      block_ = nullptr;
      changed_.notify_all();
    }
  }

  // Writes `b` and counts its lines: -1, or the batch's exit status when
  // it ends there.
  int written(const Block &b) {
    if (!writeBlock(b, &tally_, &pieces_)) return kFailure;
    if (b.failed) return tally_.readFailed(in_);
    tally_.progress->update(tally_.counts());
    return -1;
  }
  void end(int status) {
    ended_ = true;
    status_ = status;
  }

  BatchInput &in_;
  Tally &tally_;
  std::vector<iovec> pieces_;  // a block's output, written at once
  std::mutex lock_;
  std::condition_variable changed_;
  const Block *block_ = nullptr;
  bool ended_ = false, quit_ = false;
  int status_ = 0;
  std::thread thread_;
};

// Blocks of lines read, checked by `threads` workers (at most
// kMaxBatchThreads), and written in order by a thread of their own.
int validateInParallel(const Output &out, BatchInput &in, const BatchRequest &request, BatchProgress *progress) {
  const LineWriter writer(out);
  SlotSessions sessions(dataFolder(), std::min(request.threads, kMaxBatchThreads));
  Tally tally(progress);
  // One block read while the one before is checked and the one before that
  // written.
  Block blocks[3];
  Block *checking = &blocks[0], *reading = &blocks[1], *spare = &blocks[2];
  long lines = 0;  // read so far; the tally counts those written
  bool more = readBlock(in, &lines, checking);
  // Input of one block or less needs no more workers than it has chunks.
  const size_t chunks = (checking->lines.size() + kChunkLines - 1) / kChunkLines;
  CheckPool pool(writer, request.firstIsHeader, sessions,
                 more ? sessions.slots() : std::max<size_t>(chunks, 1));
  BlockWriter output(in, tally);
  pool.start(checking);
  for (;;) {
    const bool ahead = more;
    if (ahead) more = readBlock(in, &lines, reading);
    pool.finish();
    const int ended = output.wait();
    if (ended >= 0) return ended;
    if (ahead && !checking->stop) pool.start(reading);  // while this block is written
    output.hand(checking);
    if (!ahead || checking->stop) break;
    // The next read goes into the block written before this one, which
    // output.wait() above saw written.
    Block *const free = spare;
    spare = checking;
    checking = reading;
    reading = free;
  }
  const int ended = output.wait();
  if (ended >= 0) return ended;
  return tally.finish();
}

}  // namespace

int validateBatch(const Output &out, const BatchRequest &request) {
  BatchInput in(request.path);
  if (!in.opened()) {
    in.complainOfOpen();
    return kFailure;
  }
  if (!out.json && out.header) writeOut(LineWriter::kCsvHeader);
  BatchProgress progress(request.progress ? BatchProgress::Mode::Always : BatchProgress::Mode::Auto);
  if (request.threads <= 1) return validateInTurn(out, in, request.firstIsHeader, &progress);
  return validateInParallel(out, in, request, &progress);
}

}  // namespace qevcli
