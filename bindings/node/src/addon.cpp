// The module: the Session class and the engine's texts, per environment (the
// main thread and every worker load it afresh).
#include <napi.h>

#include <string>

#include "addon_data.h"
#include "batch.h"
#include "qevbank.h"
#include "session.h"
#include "texts.h"

namespace qevnode {

namespace {

long codeArgument(const Napi::CallbackInfo &info) {
  const Napi::Value v = info[0];
  if (!v.IsNumber()) throwTypeError(info.Env(), "the code must be a number");
  const double d = v.As<Napi::Number>().DoubleValue();
  // Out-of-range numbers name no code: ResultText and CardText give their
  // text for unknown codes.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) return 0x7fffffff;
  return static_cast<long>(d);
}

Napi::Value resultText(const Napi::CallbackInfo &info) {
  const char *text = ResultText(codeArgument(info));
  return Napi::Value(info.Env(), makeText(info.Env(), text, std::char_traits<char>::length(text)));
}

Napi::Value cardText(const Napi::CallbackInfo &info) {
  const char *text = CardText(codeArgument(info));
  return Napi::Value(info.Env(), makeText(info.Env(), text, std::char_traits<char>::length(text)));
}

Napi::Value version(const Napi::CallbackInfo &info) { return Napi::String::New(info.Env(), qev_version()); }

Napi::FunctionReference functionOption(const Napi::Object &options, const char *name) {
  const Napi::Value f = options.Get(name);
  if (!f.IsFunction()) throwTypeError(options.Env(), std::string("setup: ") + name + " must be a function");
  return Napi::Persistent(f.As<Napi::Function>());
}

// index.js hands over its QevError class and the functions that shape the
// results, once per environment.
Napi::Value setup(const Napi::CallbackInfo &info) {
  if (!info[0].IsObject()) throwTypeError(info.Env(), "setup takes an object");
  const Napi::Object options = info[0].As<Napi::Object>();
  AddonData &data = addonData(info.Env());
  data.errorClass = functionOption(options, "QevError");
  data.accountResult = functionOption(options, "accountResult");
  data.cardResult = functionOption(options, "cardResult");
  data.branchSummary = functionOption(options, "branchSummary");
  return info.Env().Undefined();
}

Napi::Object init(Napi::Env env, Napi::Object exports) {
  createAddonData(env);
  exports.Set("Session", Session::define(env));
  exports.Set("setup", Napi::Function::New(env, setup, "setup"));
  exports.Set("resultText", Napi::Function::New(env, resultText, "resultText"));
  exports.Set("cardText", Napi::Function::New(env, cardText, "cardText"));
  exports.Set("validateBatch", Napi::Function::New(env, validateBatch, "validateBatch"));
  exports.Set("version", Napi::Function::New(env, version, "version"));
  return exports;
}

}  // namespace

}  // namespace qevnode

static Napi::Object initModule(Napi::Env env, Napi::Object exports) { return qevnode::init(env, exports); }

NODE_API_MODULE(qevbank, initModule)
