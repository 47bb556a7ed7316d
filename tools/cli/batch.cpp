// validate --batch: a stream of "sortcode,account[,roll]" lines, validated
// one after another, or in blocks shared among worker threads that each run
// on a session of their own.  Either way each line gets the same output, in
// the input's order, and the sums and exit status are the same.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "account_check.h"
#include "commands.h"

namespace qevcli {

namespace {

// Longest batch line kept, without its newline.  A well-formed line is three
// fields of at most 254 characters; a longer line is reported as malformed
// and the rest of it is read past without being kept.
constexpr size_t kMaxBatchLine = 4096;

enum class LineRead { Line, TooLong, End, Error };

// Reads the next line of `in` into *line, without its newline and cut at
// kMaxBatchLine characters.  End: nothing was left; Error: the read failed
// (errno tells why).
LineRead readBatchLine(std::FILE *in, std::string *line) {
  line->clear();
  bool any = false, tooLong = false;
  int c;
  while ((c = getc_unlocked(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < kMaxBatchLine)
      line->push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
  if (c == EOF && std::ferror(in)) return LineRead::Error;
  if (!any) return LineRead::End;
  return tooLong ? LineRead::TooLong : LineRead::Line;
}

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

enum class LineKind { Valid, Invalid, Malformed, NoDataSet };

// What a line comes to: its output (with the newline) and how it counts.
// NoDataSet has no output: the batch stops there.
struct LineOutcome {
  LineKind kind = LineKind::NoDataSet;
  std::string text;
};

// Line `number`, as readBatchLine gave it (Line or TooLong); `validate`
// runs the validation of an AccountRequest.
template <class Validate>
LineOutcome checkLine(const Output &out, const Messages &messages, long number, LineRead got, std::string &line,
                      Validate validate) {
  LineOutcome o;
  if (got == LineRead::TooLong) {
    o.kind = LineKind::Malformed;
    const std::string reason = "longer than " + std::to_string(kMaxBatchLine) + " characters";
    o.text = out.json ? out.jsonLine({{"line", number}, {"malformed", true}, {"reason", reason}})
                      : std::to_string(number) + ",malformed," + reason + "\n";
    return o;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // sortcode,account[,roll]
  AccountRequest r;
  const size_t c1 = line.find(',');
  const size_t c2 = c1 == std::string::npos ? std::string::npos : line.find(',', c1 + 1);
  const bool wellFormed = c1 != std::string::npos && line.find(',', c2 == std::string::npos ? c1 + 1 : c2 + 1) == std::string::npos;
  if (wellFormed) {
    r.sortCode = line.substr(0, c1);
    r.accountNo = c2 == std::string::npos ? line.substr(c1 + 1) : line.substr(c1 + 1, c2 - c1 - 1);
    if (c2 != std::string::npos) r.rollNumber = line.substr(c2 + 1);
  }
  if (!wellFormed || r.sortCode.empty() || r.accountNo.empty() || r.sortCode.size() > 254 ||
      r.accountNo.size() > 254 || r.rollNumber.size() > 254) {
    o.kind = LineKind::Malformed;
    o.text = out.json ? out.jsonLine({{"line", number}, {"malformed", true}})
                      : std::to_string(number) + ",malformed,expected sortcode,account[,roll]\n";
    return o;
  }
  const Validation v = validate(r);
  if (v.result == QEV_ERR_OPENING_FILES) return o;
  o.kind = v.result == QEV_OK ? LineKind::Valid : LineKind::Invalid;
  const char *message = messages.of(v.result);
  if (out.json) {
    nlohmann::json j = accountJson(r, v, message);
    j["line"] = number;
    o.text = out.jsonLine(j);
  } else {
    o.text = std::to_string(number) + "," + std::to_string(v.result) + "," + trimmed(v.sortCode) + "," +
             trimmed(v.accountNo) + "," + message + "\n";
  }
  return o;
}

// The batch file, or standard input for "-".
class BatchInput {
 public:
  explicit BatchInput(const std::string &path)
      : stdin_(path == "-"), name_(stdin_ ? std::string("standard input") : path),
        file_(stdin_ ? stdin : std::fopen(path.c_str(), "r")), error_(file_ ? 0 : errno) {}
  ~BatchInput() {
    if (file_ && !stdin_) std::fclose(file_);
  }
  BatchInput(const BatchInput &) = delete;
  BatchInput &operator=(const BatchInput &) = delete;

  bool opened() const { return file_ != nullptr; }
  LineRead read(std::string *line) {
    const LineRead got = readBatchLine(file_, line);
    if (got == LineRead::Error) error_ = errno;
    return got;
  }
  // The complaint about the failed open or read.
  void complainOfError() const { complain("cannot read " + name_ + ": " + std::strerror(error_)); }

 private:
  bool stdin_;
  std::string name_;
  std::FILE *file_;
  int error_;
};

// The sums of the lines written so far.
struct Tally {
  long lines = 0, valid = 0, invalid = 0, malformed = 0;

  // Writes a line's output and counts it; false (after the complaint) for a
  // line without data set, where the batch stops.
  bool take(const LineOutcome &o) {
    if (o.kind == LineKind::NoDataSet) {
      complain("no data set can be opened in the data directory");
      return false;
    }
    (o.kind == LineKind::Valid ? valid : o.kind == LineKind::Invalid ? invalid : malformed)++;
    std::fwrite(o.text.data(), 1, o.text.size(), stdout);
    return true;
  }

  // The summary line and the exit status.
  int finish(const Output &out) const {
    if (out.json)
      out.emit({{"summary", {{"lines", lines}, {"valid", valid}, {"invalid", invalid}, {"malformed", malformed}}}});
    else
      std::fprintf(stderr, "%ld lines: %ld valid, %ld invalid, %ld malformed\n", lines, valid, invalid, malformed);
    return invalid == 0 && malformed == 0 ? kPositive : kNegative;
  }
};

// Each line validated (on the process-wide engine state) and written as it
// is read.
int validateInTurn(const Output &out, BatchInput &in) {
  const Messages messages;
  Tally tally;
  std::string line;
  for (;;) {
    const LineRead got = in.read(&line);
    if (got == LineRead::End) break;
    if (got == LineRead::Error) {
      // A folder, for one, opens but cannot be read.
      in.complainOfError();
      return kFailure;
    }
    const LineOutcome o =
        checkLine(out, messages, ++tally.lines, got, line, [](const AccountRequest &r) { return validateOne(r); });
    if (!tally.take(o)) return kFailure;
  }
  return tally.finish(out);
}

// Input is taken in blocks: at most this many lines, and no more than about
// this much text.  While the workers check one block the main thread reads
// the next, and writes the one before.
constexpr size_t kBlockLines = 16384;
constexpr size_t kBlockBytes = size_t{4} << 20;
// The lines a worker takes at a time.
constexpr size_t kChunkLines = 64;
static_assert(kBlockLines / kChunkLines >= kMaxBatchThreads, "a full block keeps every worker busy");

struct PendingLine {
  LineRead got;
  std::string text;
};

struct Block {
  long first = 1;  // the number of its first line
  std::vector<PendingLine> lines;
  bool failed = false;  // the read after its last line failed
  std::vector<LineOutcome> outcomes;
  std::atomic<size_t> next{0};  // the first line no worker has taken yet
  std::atomic<bool> stop{false};
};

// Reads the next block, its lines numbered on from *lines; false when the
// input ended or failed after it.
bool readBlock(BatchInput &in, long *lines, Block *block) {
  block->first = *lines + 1;
  block->lines.clear();
  block->failed = false;
  size_t bytes = 0;
  std::string line;
  while (block->lines.size() < kBlockLines && bytes < kBlockBytes) {
    const LineRead got = in.read(&line);
    if (got == LineRead::End || got == LineRead::Error) {
      block->failed = got == LineRead::Error;
      return false;
    }
    bytes += line.size();
    block->lines.push_back({got, std::move(line)});
    ++*lines;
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
  CheckPool(const Output &out, const Messages &messages, SlotSessions &sessions, size_t workers)
      : out_(out), messages_(messages), sessions_(sessions) {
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
    block->outcomes.assign(block->lines.size(), LineOutcome{});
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
      for (size_t i = begin; i < end; ++i) {
        LineOutcome &o = b.outcomes[i];
        o = checkLine(out_, messages_, b.first + static_cast<long>(i), b.lines[i].got, b.lines[i].text,
                      [&](const AccountRequest &r) { return validateOne(r, sessions_.of(slot)); });
        if (o.kind == LineKind::NoDataSet) {
          b.stop.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  }

  const Output &out_;
  const Messages &messages_;
  SlotSessions &sessions_;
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
int validateInParallel(const Output &out, BatchInput &in, unsigned threads, const std::string &dataFolder) {
  const Messages messages;
  SlotSessions sessions(dataFolder, std::min(threads, kMaxBatchThreads));
  Tally tally;
  Block blocks[2];
  Block *checking = &blocks[0], *reading = &blocks[1];
  bool more = readBlock(in, &tally.lines, checking);
  // Input of one block or less needs no more workers than it has chunks.
  const size_t chunks = (checking->lines.size() + kChunkLines - 1) / kChunkLines;
  CheckPool pool(out, messages, sessions, more ? sessions.slots() : std::max<size_t>(chunks, 1));
  pool.start(checking);
  for (;;) {
    const bool ahead = more;
    if (ahead) more = readBlock(in, &tally.lines, reading);
    pool.finish();
    if (ahead && !checking->stop) pool.start(reading);  // while this block is written
    for (const LineOutcome &o : checking->outcomes)
      if (!tally.take(o)) return kFailure;
    if (checking->failed) {
      in.complainOfError();
      return kFailure;
    }
    if (!ahead) break;
    std::swap(checking, reading);
  }
  return tally.finish(out);
}

}  // namespace

int validateBatch(const Output &out, const BatchRequest &request) {
  BatchInput in(request.path);
  if (!in.opened()) {
    in.complainOfError();
    return kFailure;
  }
  if (request.threads <= 1) return validateInTurn(out, in);
  return validateInParallel(out, in, request.threads, request.dataFolder);
}

}  // namespace qevcli
