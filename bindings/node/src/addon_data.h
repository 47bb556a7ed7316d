// What the addon keeps per JavaScript environment (the main thread and each
// worker have their own): what index.js hands over at load, the QevError
// class, the functions that shape the answers (JavaScript builds small
// objects faster than Node-API sets properties) and the slots through which
// most account answers hand their numbers over without a call into
// JavaScript.
#ifndef QEV_NODE_ADDON_DATA_H
#define QEV_NODE_ADDON_DATA_H

#include <napi.h>

#include <cstdint>
#include <string>

namespace qevnode {

struct AddonData {
  Napi::FunctionReference errorClass;     // new QevError(message, code)
  Napi::FunctionReference accountResult;  // (result, sortCode, accountNo, iban, country,
                                          //  needRollNumber, accountType, flags, reason id)
  Napi::FunctionReference cardResult;     // (result, reason id)
  // The numbers of the last account answer given as its IBAN (results.h),
  // in an Int32Array index.js reads: kAccountSlotCount of them.
  Napi::ObjectReference accountSlotArray;
  int32_t *accountSlots = nullptr;
};

// The account answer's numbers in accountSlots, in this order.
enum AccountSlot { kSlotResult, kSlotCountry, kSlotNeedRollNumber, kSlotAccountType, kSlotFlags, kSlotReason,
                   kAccountSlotCount };

// Makes the environment's Int32Array of account numbers (once, at module
// load), for index.js to read.
napi_value createAccountSlots(napi_env env);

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
