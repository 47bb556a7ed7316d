// The engine's run-time switches.  Each accelerator gives the same answers
// as the plain way it stands in for, only faster, and each is on unless
// switched off.  Switching one off runs the plain way, which is how the
// tests and benchmarks compare the two.  This is internal to the engine:
// nothing here is exported from libqevbank.so, and no caller of the
// library can reach it.  Set a switch while no other thread calls the
// engine.
#ifndef QEV_TUNING_H
#define QEV_TUNING_H

#include <atomic>

namespace qev {

struct Tuning {
  // The search index beside a data set ("bacsx.qev"), for free text.
  std::atomic<bool> searchIndex{true};
  // Directory rows (and the keys of a postcode row) searched by bisection
  // wherever their order allows, rather than walked.
  std::atomic<bool> directoryBisection{true};
  // Postcode and dialling-code candidates that cannot match passed over in
  // jumps, rather than tested one by one.
  std::atomic<bool> postcodeJumps{true};
  // A lookup string classified once, its values and index keys built once
  // per request and each step of its cascade reached directly; stored
  // numbers compared as numbers, never as their texts; a dialling-code key
  // that no row can match proved so without walking the directory.
  std::atomic<bool> lookupPlan{true};
  // True sends every account validation through the search itself, the
  // path that the direct walk of a sort code's branches stands in for.
  std::atomic<bool> validateBySearch{false};
};

extern Tuning tuning;

inline bool switchedOn(const std::atomic<bool> &s) { return s.load(std::memory_order_relaxed); }

}  // namespace qev

#endif
