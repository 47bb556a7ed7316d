/*
 * Rewrites the sums of a batch in place on one standard error line. update() decides when a
 * drawing is due, and draw() records the sums it wrote. finish() compares the last sums with that
 * record and redraws only when they differ.
 */
#include "batch_progress.h"

#include <unistd.h>

#include <cstdio>

namespace qevcli {

namespace {

constexpr std::chrono::milliseconds kQuietStart{1000};  // a batch this short shows no progress
constexpr std::chrono::milliseconds kRedraw{250};

}  // namespace

std::string summaryText(const BatchCounts &c) {
  return std::to_string(c.lines) + " lines: " + std::to_string(c.valid) + " valid, " + std::to_string(c.invalid) +
         " invalid, " + std::to_string(c.malformed) + " malformed";
}

BatchProgress::BatchProgress(Mode mode)
    : mode_(mode), terminal_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {
  // From here on Auto implies a terminal; only Always writes to a pipe or a file.
  if (mode_ == Mode::Auto && !terminal_) mode_ = Mode::Never;
}

void BatchProgress::update(const BatchCounts &counts) {
  if (mode_ == Mode::Never) return;
  const auto now = std::chrono::steady_clock::now();
  if (mode_ == Mode::Auto && now - start_ < kQuietStart) return;
  // After a drawing at 1100 ms, a call at 1300 is dropped and one at 1350 draws.
  if (shown_ && now - drawn_ < kRedraw) return;
  drawn_ = now;
  draw(counts);
}

void BatchProgress::finish(const BatchCounts &counts) {
  if (mode_ == Mode::Never || (!shown_ && mode_ == Mode::Auto)) return;
  // These start at -1 lines, which no real count equals, so under Always a batch with no drawing
  // yet still gets one here.
  const BatchCounts &d = drawnCounts_;
  if (d.lines != counts.lines || d.valid != counts.valid || d.invalid != counts.invalid ||
      d.malformed != counts.malformed)
    draw(counts);
  std::fputs(terminal_ ? "\r\033[K" : "\n", stderr);
  std::fflush(stderr);
  mode_ = Mode::Never;
}

void BatchProgress::draw(const BatchCounts &c) {
  shown_ = true;
  drawnCounts_ = c;
  std::fprintf(stderr, "\rqevbank: %ld lines, %ld valid, %ld invalid, %ld malformed%s", c.lines, c.valid, c.invalid,
               c.malformed, terminal_ ? "\033[K" : "");
  std::fflush(stderr);
}

}  // namespace qevcli
