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
  // The comparison keys of the records read where the search index keeps
  // them, and a plain free text tested by their ids, rather than each key
  // built from its record.
  std::atomic<bool> keptCandidateTexts{true};
  // A free-text scan's merged postings kept in its cursor from one step to
  // the next, rather than merged again from the index at every step.
  std::atomic<bool> freeTextWindow{true};
  // A lookup string classified once, its values and index keys built once
  // per request and each step of its cascade reached directly; stored
  // numbers compared as numbers, never as their texts; a dialling-code key
  // that no row can match proved so without walking the directory.
  std::atomic<bool> lookupPlan{true};
  // True sends every account validation through the search itself, the
  // path that the direct walk of a sort code's branches stands in for.
  std::atomic<bool> validateBySearch{false};
  // A validation's sort code answered from its row in the search index
  // (its kinds of branch, bank codes, building society and weight row),
  // rather than by walking the branch records.
  std::atomic<bool> validationRows{true};
  // Presented texts copied from what the search index carries for a
  // record, rather than decoded and put in display capitals (it needs
  // searchIndex on too).
  std::atomic<bool> presentFromIndex{true};
  // A new request of the process-wide state whose frame would change
  // nothing but the options skips the frame's other steps.
  std::atomic<bool> frameShortcut{true};
  // A card's range found by a binary search of the table's elementary
  // intervals, rather than by a scan of its ranges in file order.
  std::atomic<bool> cardIntervals{true};
  // A supplied IBAN checked against the country rows kept laid out by
  // position, its check number taken over its compact form, rather than
  // against the row read from the file with the text's own check number.
  std::atomic<bool> ibanRows{true};
  // The match filter trusts the values it prepared from a state's request
  // while the state's mark shows the request unwritten since, rather than
  // comparing the whole request with the one it prepared them from.
  std::atomic<bool> requestSerial{true};
  // An account's weight-table remainders taken over its 14 digits in one
  // pass (a digit's double-alternate value from a table), rather than the
  // weighted values built first and then summed, whenever every character
  // checked is a decimal digit.
  std::atomic<bool> digitRemainders{true};
  // A weight-table row's weights copied from the form the snapshot keeps
  // ready for the checks, rather than widened from the decoded row each
  // time.
  std::atomic<bool> readyWeights{true};
};

extern Tuning tuning;

inline bool switchedOn(const std::atomic<bool> &s) { return s.load(std::memory_order_relaxed); }

}  // namespace qev

#endif
