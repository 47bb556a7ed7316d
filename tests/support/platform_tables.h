// Platform tables for the tests (engine/platform.h).  Each wraps the table in
// use when it is made, puts itself in place for its lifetime, and passes on
// whatever it does not change, so that they nest.  Only one of each kind is
// alive at a time, and none while other threads call the engine.  These are
// the tests' way to make the system behave differently for the engine
// (a failing disk, a killed install, a fixed date, failing reads).  The
// engine itself is the one that ships.
#ifndef QEV_TEST_PLATFORM_TABLES_H
#define QEV_TEST_PLATFORM_TABLES_H

#include "platform.h"

namespace qevtest {

// Counts the engine's changes to the file system and makes chosen ones fail
// with EIO.  A change is an open that may write or create, a write, a
// truncation, a sync (of a file or a folder), a rename, a removal, and the
// close of a file opened for writing.  The change numbered 1 is the first
// one after the table is made.
class PlatformFaults {
 public:
  PlatformFaults();
  ~PlatformFaults();
  PlatformFaults(const PlatformFaults &) = delete;
  PlatformFaults &operator=(const PlatformFaults &) = delete;

  // Change n fails and every other one works.
  void failAt(int n);
  // Every change from change n on fails but removals: a disk that stopped
  // taking writes, as a full one does, which still lets files go.
  void failFrom(int n);
  // From change n on, every operation fails, reads, locks and listings
  // among them, so that the folder stays exactly as a process killed just
  // before change n leaves it.  A descriptor or mapping is still released
  // when the engine lets it go, as the system does for a killed process.
  void stopAt(int n);
  // The changes asked for so far, failed ones included.
  int changes() const;
  // Whether the stop point was reached.
  bool stopped() const;
};

// Fixes the date the engine reads as today.
class FixedToday {
 public:
  explicit FixedToday(qev::LocalDate today);
  ~FixedToday();
  FixedToday(const FixedToday &) = delete;
  FixedToday &operator=(const FixedToday &) = delete;
};

// Counts the reads of the data files that the engine refuses (the corrupt
// data it meets).  With failAt n, it also watches every read of each data
// file opened while it is in place: the nth of them fails as a refused
// read does, and reads() counts them.
class ReadFaults {
 public:
  explicit ReadFaults(unsigned long failAt = 0);
  ~ReadFaults();
  ReadFaults(const ReadFaults &) = delete;
  ReadFaults &operator=(const ReadFaults &) = delete;

  unsigned long reads() const;
  unsigned long refused() const;
};

}  // namespace qevtest

#endif
