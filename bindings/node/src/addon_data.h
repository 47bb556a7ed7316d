// What the addon keeps per JavaScript environment (the main thread and each
// worker have their own): what index.js hands over at load, the QevError
// class and the functions that shape the answers (JavaScript builds small
// objects faster than Node-API sets properties).
#ifndef QEV_NODE_ADDON_DATA_H
#define QEV_NODE_ADDON_DATA_H

#include <napi.h>

#include <string>

namespace qevnode {

struct AddonData {
  Napi::FunctionReference errorClass;     // new QevError(message, code)
  Napi::FunctionReference accountResult;  // (result, sortCode, accountNo, iban, country,
                                          //  needRollNumber, accountType, flags, reason id)
  Napi::FunctionReference cardResult;     // (result, reason id)
};

// Makes the environment's data (once, at module load).
AddonData &createAddonData(Napi::Env env);
AddonData &addonData(napi_env env);

// Calls a shaping function of index.js with `argc` arguments; throws when
// index.js has not set it up.
napi_value callShaper(napi_env env, const Napi::FunctionReference &shaper, size_t argc, const napi_value *argv);

// Throws a QevError (an Error with a code when index.js has not set the
// class) with the engine result `code` and the message "<text> (<code>)",
// `detail` after it.
[[noreturn]] void throwQevError(napi_env env, long code, const std::string &detail = "");

// Throws the C++ exception that carries a JavaScript TypeError.
[[noreturn]] void throwTypeError(napi_env env, const std::string &message);

}  // namespace qevnode

#endif
