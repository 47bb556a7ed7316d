// Every entry point of the addon runs its body under guard(): an engine or
// argument refusal is a JavaScript exception, and nothing C++ ever leaves a
// callback.  When the environment is stopping (a worker terminated in the
// middle of a call), Node-API calls fail without an exception to throw; the
// call then ends quietly instead of raising an error nobody can receive.
#ifndef QEV_NODE_GUARD_H
#define QEV_NODE_GUARD_H

#include <napi.h>

#include <new>

namespace qevnode {

// Thrown by check() when a Node-API call failed because the environment is
// stopping: there is no JavaScript left to hand an error to.
struct EnvironmentStopping {};

template <typename F>
napi_value guard(napi_env env, F &&body) {
  try {
    return body();
  } catch (const EnvironmentStopping &) {
    return nullptr;
  } catch (const Napi::Error &e) {
    // Throwing fails only in a stopping environment: nothing to tell then.
    try {
      e.ThrowAsJavaScriptException();
    } catch (...) {
    }
    return nullptr;
  } catch (const std::bad_alloc &) {
    napi_throw_error(env, nullptr, "qevbank: out of memory");
    return nullptr;
  } catch (...) {
    napi_throw_error(env, nullptr, "qevbank: unexpected failure");
    return nullptr;
  }
}

}  // namespace qevnode

#endif
