// The facade lock of the native methods.
#include "facade.h"

namespace qevjni {

std::recursive_mutex &facadeMutex() {
  // Constructed on first use, which C++ makes thread-safe.
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace qevjni
