// The engine state: what a caller's calls work on (its search, cursors and
// current record), the data set it reads and the options in force, and the
// operation frame, the first steps of every engine operation that reads the
// data set.
//
// Every engine function is handed the state it works for (a session's, or
// the process-wide state of the functions of qevbank.h) and finds there the
// data set to read (`set`), the engine options in force and, for the
// process-wide state, the frame that loads its data set on first use.
#ifndef QEV_CORE_ENGINE_STATE_H
#define QEV_CORE_ENGINE_STATE_H

#include "../format/records.h"
#include "qevbank.h"

/* The engine options a caller's calls run with: the exported option
 * variables for the specified functions, zeros for a session. */
typedef struct qevEngineOptions {
  long testNumbers;
  long returnValid;
  long noRollValidation;
} qevEngineOptions;

/* Where a free-text scan through the search index stands: the records from
 * `from` (where it last asked) up to, not including, `upTo` that the index
 * says the scan must test, ascending, from records[at] on
 * (engine/search/search_index.cpp keeps it). */
enum { QEV_FREE_TEXT_WINDOW = 128 };
typedef struct qevFreeTextCursor {
  unsigned long long serial;     /* of the snapshot whose index named them; 0: none */
  unsigned long long generation; /* of the prepared free text they are for */
  long from, upTo;
  unsigned int count, at;
  unsigned int records[QEV_FREE_TEXT_WINDOW];
} qevFreeTextCursor;

/* The engine state: the current search, its cursors and the current record
 * in stored form.  The specified functions share one, process-wide, which
 * works on the registry; each session has its own, which works on the
 * session's snapshot.  Every engine function is handed the state it works
 * for. */
typedef struct tlsType {
  CrushRec crushed;
  CrushRec2 crushed2;
  SearchRec lookupData;
  /* The mark the match filter gave lookupData when it last prepared its
   * values from it (0: none).  Every write of lookupData sets it to 0
   * (qev::markRequestWritten), so an unchanged mark proves an unchanged
   * request. */
  unsigned long long requestSerial;
  long lastRecPos;
  long pcodeStartIndex, pcodeEndIndex;
  short pCodeRecs;
  long pCodeCurrent;
  long branchStartIndex, branchEndIndex;
  short branchRecs;
  long branchCurrent;
  long bankStartIndex, bankEndIndex;
  short bankRecs;
  long bankCurrent;
  long townStartIndex, townEndIndex;
  short townRecs;
  long townCurrent;
  long STDStartIndex, STDEndIndex;
  short STDRecs;
  long STDCurrent;
  long BICStartIndex, BICEndIndex;
  short BICRecs;
  long BICCurrent;
  long RedirectEndIndex;
  char endRedirectSort[2];
  long sortCurrent;
  long fileIndex;
  long pCodeLookup;
  long returnPos;
  long indexType;
  long flags;
  long noIndex;
  long firstOnly;
  char lastSortCode[8];
  char datasetName[255];
  long curDataset;
  unsigned long datasetId;
  long resumeAtCursor; /* 1: the match filter spent its budget; the next step examines lastRecPos first */
  /* A branch record left current by a validation but not decoded yet: its
   * number (0: none) and the data set it is read from.  crushed and
   * crushed2 receive it before anything else reads them (pending_record.h). */
  long pendingRecord;
  const datasetType *pendingSet;
  qevFreeTextCursor freeTextCursor;
  /* The data set the state works on now (null: none is open), kept by the
   * state's owner: a session's snapshot, or the registry slot (or the data
   * set a search began on) of the process-wide state. */
  const datasetType *set;
  qevEngineOptions options;
  /* What a call that reads the data set runs first (see frame.h): the
   * process-wide state's loads its data set; null for a session, whose data
   * set was chosen when the call began. */
  long (*frame)(struct tlsType *S, int kind);
} tlsType;

namespace qev {

enum class Request : int {
  New,         // first search step, account or card validation
  Continuing,  // next search step, redirects
  Jump,        // a jump: continuing, but it starts from the newest data set
};

// The data set S works on; null when it has none open.
inline const datasetType *currentDataset(const tlsType *S) {
  return S && S->set && S->set->bacsHandle ? S->set : nullptr;
}

// To follow every write of S->lookupData: the match filter's values
// prepared from it before no longer stand for it.
inline void markRequestWritten(tlsType *S) { S->requestSerial = 0; }

// Runs the frame of S for a request of this kind: 0, or -4 while no data
// set can be opened.  The process-wide state's frame loads the default data
// set when it is not loaded or the last load failed, and for a new request
// points the state back at it; a session's data set was chosen when its
// call began.
inline long operationFrame(tlsType *S, Request kind) {
  if (S->frame) return S->frame(S, static_cast<int>(kind));
  return currentDataset(S) ? QEV_OK : QEV_ERR_OPENING_FILES;
}

}  // namespace qev

#endif
