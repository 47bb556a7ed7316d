/*
 * Keeps one AddonData per environment as Node-API instance data and turns C++ failures into
 * JavaScript errors. createAddonData has to run before anything here that looks the data up,
 * because addonData dereferences the instance pointer unchecked. createAccountSlots and
 * throwQevError both go through that lookup, while callShaper is handed the reference to call.
 */
#include "addon_data.h"

#include "qevbank.h"
#include "texts.h"

namespace qevnode {

AddonData &createAddonData(Napi::Env env) {
  auto *data = new AddonData();
  env.SetInstanceData(data);  // deleted when the environment ends
  return *data;
}

napi_value createAccountSlots(napi_env env) {
  Napi::ArrayBuffer buffer = Napi::ArrayBuffer::New(env, kAccountSlotCount * sizeof(int32_t));
  const Napi::Int32Array slots = Napi::Int32Array::New(env, kAccountSlotCount, buffer, 0);
  AddonData &data = addonData(env);
  // This raw pointer aims into the buffer's own memory. The persistent reference taken next keeps
  // the array, and with it the buffer, from being collected; without it the pointer would dangle.
  data.accountSlots = static_cast<int32_t *>(buffer.Data());
  data.accountSlotArray = Napi::Persistent(static_cast<Napi::Object>(slots));
  return slots;
}

AddonData &addonData(napi_env env) { return *Napi::Env(env).GetInstanceData<AddonData>(); }

napi_value callShaper(napi_env env, const Napi::FunctionReference &shaper, size_t argc, const napi_value *argv) {
  if (shaper.IsEmpty()) throw Napi::Error::New(env, "qevbank: the addon was loaded without index.js");
  napi_value undefined = nullptr, out = nullptr;
  check(env, napi_get_undefined(env, &undefined));
  check(env, napi_call_function(env, undefined, shaper.Value(), argc, argv, &out));
  return out;
}

void throwQevError(napi_env env, long code, const std::string &detail) {
  std::string message = std::string(ResultText(code)) + " (" + std::to_string(code) + ")";
  if (!detail.empty()) message += ": " + detail;
  const Napi::Env e(env);
  const AddonData &data = addonData(env);
  if (data.errorClass.IsEmpty()) {
    Napi::Error error = Napi::Error::New(e, message);
    error.Set("code", Napi::Number::New(e, static_cast<double>(code)));
    throw error;
  }
  const Napi::Object error =
      data.errorClass.New({Napi::String::New(e, message), Napi::Number::New(e, static_cast<double>(code))});
  // Wraps the object built by errorClass, so JavaScript catches that very instance.
  throw Napi::Error(e, error);
}

void throwTypeError(napi_env env, const std::string &message) { throw Napi::TypeError::New(env, message); }

}  // namespace qevnode
