// The sums of a batch as it runs: a progress line on standard error, and the
// summary at its end.
#ifndef QEVCLI_BATCH_PROGRESS_H
#define QEVCLI_BATCH_PROGRESS_H

#include <chrono>
#include <string>

namespace qevcli {

struct BatchCounts {
  long lines, valid, invalid, malformed;  // lines: answered, the header not included
};

// "7 lines: 4 valid, 3 invalid, 0 malformed"
std::string summaryText(const BatchCounts &counts);

// The progress line: shown when standard error is a terminal and the batch
// has run for a second (or from the start when asked for), redrawn at most
// four times a second, and cleared (on a terminal) or ended with a line
// break (elsewhere) before the summary.
class BatchProgress {
 public:
  enum class Mode { Auto, Always, Never };
  explicit BatchProgress(Mode mode);

  // The sums so far.
  void update(const BatchCounts &counts);
  // The last sums, before the summary or a complaint; the line goes.
  void finish(const BatchCounts &counts);

 private:
  void draw(const BatchCounts &counts);

  Mode mode_;
  bool terminal_;
  bool shown_ = false;
  BatchCounts drawnCounts_{-1, 0, 0, 0};
  std::chrono::steady_clock::time_point start_, drawn_;
};

}  // namespace qevcli

#endif
