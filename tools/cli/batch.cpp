// validate --batch: a stream of CSV lines "sortcode,account[,roll]"
// (batch_csv.h), validated one after another, or in blocks shared among
// worker threads that each run on a session of their own.  Either way each
// line gets the same output, in the input's order, and the sums and exit
// status are the same.  A first line that names its fields is a header.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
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

#include <unistd.h>

#include "account_check.h"
#include "batch_csv.h"
#include "batch_progress.h"
#include "commands.h"
#include "input_file.h"

namespace qevcli {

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

// The messages of the results, read once: ResultText takes the engine's
// process-wide lock, which worker threads should not queue for.
class Messages {
 public:
  Messages() {
    for (long code = kLowest; code <= kHighest; ++code) texts_[code - kLowest] = accountMessage(code);
  }
  const char *of(long code) const {
    return code >= kLowest && code <= kHighest ? texts_[code - kLowest] : accountMessage(code);
  }

 private:
  static constexpr long kLowest = -64, kHighest = 63;
  const char *texts_[kHighest - kLowest + 1];
};

enum class LineKind { Valid, Invalid, Malformed, Header, NoDataSet };

// What a worker keeps from line to line: the fields of the line it splits.
struct LineScratch {
  CsvFields fields;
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

void appendNumber(std::string *text, long n) {
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
  text->append(digits, r.ptr);
}

// True when `s` goes into a JSON string as it is: printable ASCII without
// quote or backslash.  Anything else is left to the JSON library, which
// escapes it (and replaces invalid UTF-8).
bool plainJson(std::string_view s) {
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

void appendJsonField(std::string *text, const char *key, std::string_view value) {
  text->append(key);
  text->push_back('"');
  text->append(value);
  text->push_back('"');
}

// The JSON line of a validated line, its newline included, as
// Output::jsonLine writes accountJson (keys in the library's order).
void appendAccountJson(std::string *text, const Output &out, long number, const AccountTexts &in, const Validation &v,
                       const char *message) {
  const std::string_view sortCode = trimmedView(v.sortCode), accountNo = trimmedView(v.accountNo),
                         iban = trimmedView(v.iban), country = trimmedView(v.country);
  const char *roll = needRollText(v.needRoll);
  const std::string_view texts[] = {in.sortCode, in.accountNo, in.rollNumber, sortCode, accountNo, iban, country,
                                    message, roll};
  if (!std::all_of(std::begin(texts), std::end(texts), plainJson)) {
    AccountRequest r;
    r.sortCode = std::string(in.sortCode);
    r.accountNo = std::string(in.accountNo);
    r.rollNumber = std::string(in.rollNumber);
    nlohmann::json j = accountJson(r, v, message);
    j["line"] = number;
    j["malformed"] = false;
    text->append(out.jsonLine(j));
    return;
  }
  appendJsonField(text, "{\"accountNo\":", accountNo);
  text->append(",\"accountType\":");
  appendNumber(text, v.type);
  appendJsonField(text, ",\"country\":", country);
  appendJsonField(text, ",\"iban\":", iban);
  appendJsonField(text, ",\"input\":{\"accountNo\":", in.accountNo);
  appendJsonField(text, ",\"rollNumber\":", in.rollNumber);
  appendJsonField(text, ",\"sortCode\":", in.sortCode);
  text->append("},\"line\":");
  appendNumber(text, number);
  text->append(",\"malformed\":false");
  appendJsonField(text, ",\"message\":", message);
  text->append(",\"result\":");
  appendNumber(text, v.result);
  appendJsonField(text, ",\"rollNumber\":", roll);
  appendJsonField(text, ",\"sortCode\":", sortCode);
  text->append(v.result == QEV_OK ? ",\"valid\":true}\n" : ",\"valid\":false}\n");
}

// A malformed line: in CSV its number, "malformed" for the result, no sort
// code or account, and the reason; in JSON the shape of every other line,
// with no result and the reason as the message.
void appendMalformed(std::string *text, const Output &out, long number, const char *reason, const AccountTexts &in) {
  if (out.json) {
    const nlohmann::json j = {
        {"input",
         {{"sortCode", std::string(in.sortCode)},
          {"accountNo", std::string(in.accountNo)},
          {"rollNumber", std::string(in.rollNumber)}}},
        {"line", number},
        {"malformed", true},
        {"result", nullptr},
        {"valid", false},
        {"message", reason},
        {"sortCode", ""},
        {"accountNo", ""},
        {"accountType", nullptr},
        {"rollNumber", ""},
        {"iban", ""},
        {"country", ""}};
    text->append(out.jsonLine(j));
  } else {
    appendNumber(text, number);
    text->append(",malformed,,,");
    appendCsvField(text, reason);
    text->push_back('\n');
  }
}

// Line `number`, as BatchInput::read gave it (Line or TooLong): its output
// (with the newline) appended to *text, and how it counts.  NoDataSet
// appends nothing: the batch stops there; nor does Header, line 1 naming its
// fields (or any line 1 when `firstIsHeader`).  `validate` runs the
// validation of an AccountTexts.
template <class Validate>
LineKind checkLine(const Output &out, const Messages &messages, long number, LineRead got, std::string_view line,
                   bool firstIsHeader, LineScratch *scratch, Validate validate, std::string *text) {
  AccountTexts r;
  if (number == 1 && firstIsHeader) return LineKind::Header;
  if (got == LineRead::TooLong) {
    appendMalformed(text, out, number, kTooLong, r);
    return LineKind::Malformed;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // a UTF-8 byte order mark
  CsvFields &fields = scratch->fields;
  const char *fault = nullptr;
  const bool split = splitCsvLine(line, &fields, &fault);
  if (number == 1 && split && namesFields(fields)) return LineKind::Header;
  const size_t count = fields.count;
  const bool shaped = split && count >= 2 && count <= 3 && !fields.at[0].empty() && !fields.at[1].empty();
  if (split) {  // what a malformed line's JSON shows as its input, too
    r.sortCode = fields.at[0];
    if (count > 1) r.accountNo = fields.at[1];
    if (count > 2) r.rollNumber = fields.at[2];
  }
  if (!shaped || r.sortCode.size() > kMaxField || r.accountNo.size() > kMaxField || r.rollNumber.size() > kMaxField) {
    appendMalformed(text, out, number, !split ? fault : shaped ? kFieldTooLong : kWrongShape, r);
    return LineKind::Malformed;
  }
  const Validation v = validate(r);
  if (v.result == QEV_ERR_OPENING_FILES) return LineKind::NoDataSet;
  const char *message = messages.of(v.result);
  if (out.json) {
    appendAccountJson(text, out, number, r, v, message);
  } else {
    appendNumber(text, number);
    text->push_back(',');
    appendNumber(text, v.result);
    text->push_back(',');
    appendCsvField(text, trimmedView(v.sortCode));
    text->push_back(',');
    appendCsvField(text, trimmedView(v.accountNo));
    text->push_back(',');
    appendCsvField(text, message);
    text->push_back('\n');
  }
  return v.result == QEV_OK ? LineKind::Valid : LineKind::Invalid;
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

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Lines validated in turn between looks at the progress line's clock.
constexpr long kProgressLines = 1024;

// Each line validated (on the process-wide engine state) and written as it
// is read; the line and its output each in a buffer kept for the next.
int validateInTurn(const Output &out, BatchInput &in, bool firstIsHeader, BatchProgress *progress) {
  const Messages messages;
  Tally tally(progress);
  LineScratch scratch;
  std::string line, text;
  for (;;) {
    line.clear();
    const LineRead got = in.read(&line);
    if (got == LineRead::End) break;
    if (got == LineRead::Error) return tally.readFailed(in);
    text.clear();
    const LineKind kind = checkLine(
        out, messages, ++tally.lines, got, line, firstIsHeader, &scratch,
        [](const AccountTexts &r) { return validateOne(r); }, &text);
    if (!tally.count(kind)) return kFailure;
    writeOut(text);
    if (tally.lines % kProgressLines == 0) progress->update(tally.counts());
  }
  return tally.finish();
}

// Input is taken in blocks: at most this many lines, and no more than about
// this much text.  While the workers check one block the main thread reads
// the next, and writes the one before.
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

// Its buffers are kept from block to block: once they have grown to the
// size of a block, reading, checking and writing allocate nothing.
struct Block {
  long first = 1;  // the number of its first line
  std::string text;  // the lines, one after another
  std::vector<PendingLine> lines;
  bool failed = false;  // the read after its last line failed
  std::vector<Outcome> outcomes;
  std::string output[kBlockChunks];  // the output of each chunk of lines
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
  while (block->lines.size() < kBlockLines && block->text.size() < kBlockBytes) {
    const size_t begin = block->text.size();
    const LineRead got = in.read(&block->text);
    if (got == LineRead::End || got == LineRead::Error) {
      block->failed = got == LineRead::Error;
      return false;
    }
    block->lines.push_back({got, begin, block->text.size() - begin});
    ++*lines;
  }
  return true;
}

// Writes the output of a checked block and counts its lines; false where a
// line found no data set (the output before it written).
bool writeBlock(const Block &b, Tally *tally) {
  for (size_t chunk = 0; chunk * kChunkLines < b.lines.size(); ++chunk) {
    const size_t begin = chunk * kChunkLines, end = std::min(begin + kChunkLines, b.lines.size());
    for (size_t i = begin; i < end; ++i) {
      if (!tally->count(b.outcomes[i].kind)) {
        writeOut(std::string_view(b.output[chunk]).substr(0, i == begin ? 0 : b.outcomes[i - 1].end));
        return false;
      }
    }
    writeOut(b.output[chunk]);
  }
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
  CheckPool(const Output &out, const Messages &messages, bool firstIsHeader, SlotSessions &sessions, size_t workers)
      : out_(out), messages_(messages), firstIsHeader_(firstIsHeader), sessions_(sessions), scratch_(sessions.slots()) {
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
      std::string &text = b.output[begin / kChunkLines];
      text.clear();
      for (size_t i = begin; i < end; ++i) {
        Outcome &o = b.outcomes[i];
        o.kind = checkLine(
            out_, messages_, b.first + static_cast<long>(i), b.lines[i].got, b.line(i), firstIsHeader_,
            &scratch_[slot], [&](const AccountTexts &r) { return validateOne(r, sessions_.of(slot)); }, &text);
        o.end = text.size();
        if (o.kind == LineKind::NoDataSet) {
          b.stop.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  }

  const Output &out_;
  const Messages &messages_;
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

// Blocks of lines read, checked by `threads` workers (at most
// kMaxBatchThreads), and written in order.
int validateInParallel(const Output &out, BatchInput &in, const BatchRequest &request, BatchProgress *progress) {
  const Messages messages;
  SlotSessions sessions(request.dataFolder, std::min(request.threads, kMaxBatchThreads));
  Tally tally(progress);
  Block blocks[2];
  Block *checking = &blocks[0], *reading = &blocks[1];
  bool more = readBlock(in, &tally.lines, checking);
  // Input of one block or less needs no more workers than it has chunks.
  const size_t chunks = (checking->lines.size() + kChunkLines - 1) / kChunkLines;
  CheckPool pool(out, messages, request.firstIsHeader, sessions,
                 more ? sessions.slots() : std::max<size_t>(chunks, 1));
  pool.start(checking);
  for (;;) {
    const bool ahead = more;
    if (ahead) more = readBlock(in, &tally.lines, reading);
    pool.finish();
    if (ahead && !checking->stop) pool.start(reading);  // while this block is written
    if (!writeBlock(*checking, &tally)) return kFailure;
    if (checking->failed) return tally.readFailed(in);
    progress->update(tally.counts());
    if (!ahead) break;
    std::swap(checking, reading);
  }
  return tally.finish();
}

}  // namespace

int validateBatch(const Output &out, const BatchRequest &request) {
  BatchInput in(request.path);
  if (!in.opened()) {
    in.complainOfOpen();
    return kFailure;
  }
  if (!out.json && out.header) writeOut("line,result,sortCode,accountNo,message\n");
  BatchProgress progress(request.progress ? BatchProgress::Mode::Always : BatchProgress::Mode::Auto);
  if (request.threads <= 1) return validateInTurn(out, in, request.firstIsHeader, &progress);
  return validateInParallel(out, in, request, &progress);
}

}  // namespace qevcli
