// The engine lock: one process-wide recursive mutex.  Every exported function
// and native method holds it for its whole run, so each call is atomic; the
// data-file lock points of the engine fall inside it.
#ifndef QEV_LOCK_H
#define QEV_LOCK_H

#include <pthread.h>

namespace qev {

pthread_mutex_t *engineMutex();

// Holds the engine lock for the lifetime of the object.
class EngineLock {
 public:
  EngineLock() : mutex_(engineMutex()) { pthread_mutex_lock(mutex_); }
  ~EngineLock() { pthread_mutex_unlock(mutex_); }
  EngineLock(const EngineLock &) = delete;
  EngineLock &operator=(const EngineLock &) = delete;

 private:
  pthread_mutex_t *mutex_;  // found once: the first use makes it
};

}  // namespace qev

#endif
