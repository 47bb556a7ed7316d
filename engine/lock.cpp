#include "lock.h"

namespace qev {

namespace {
pthread_mutex_t makeRecursiveMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_t m;
  pthread_mutex_init(&m, &attr);
  pthread_mutexattr_destroy(&attr);
  return m;
}
}  // namespace

pthread_mutex_t *engineMutex() {
  // Initialised on first use, which C++ makes thread-safe.
  static pthread_mutex_t mutex = makeRecursiveMutex();
  return &mutex;
}

}  // namespace qev
