// The module: the native session class, the vocabulary and the engine's
// texts, per environment (the main thread and every worker load it afresh).
#include <napi.h>

#include <string>

#include "addon_data.h"
#include "batch.h"
#include "branch_fields.h"
#include "guard.h"
#include "qevbank_session.h"
#include "qevbank_vocabulary.h"
#include "session.h"
#include "texts.h"

namespace qevnode {

namespace {

// Reads argument i as a result code for the text lookups. A missing argument arrives as undefined
// and is refused like any other non-number.
long codeArgument(const Napi::CallbackInfo &info, size_t i) {
  const Napi::Value v = info[i];
  if (!v.IsNumber()) throwTypeError(info.Env(), "the code must be a number");
  // The range is tested on the double, before the cast, because converting a double that long
  // cannot hold is undefined, and long has only 32 bits on some platforms. The test is written
  // negated so that NaN, for which both comparisons are false, also takes the early return.
  const double d = v.As<Napi::Number>().DoubleValue();
  // Out-of-range numbers name no code: the texts of unknown codes are given.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) return 0x7fffffff;
  // The cast drops the fraction towards zero: 12.9 looks up code 12 and -0.5 looks up code 0.
  return static_cast<long>(d);
}

// The length is found by scanning for the NUL, so t must be a terminated, non-null string.
Napi::Value text(const Napi::CallbackInfo &info, const char *t) {
  return Napi::Value(info.Env(), makeText(info.Env(), t, std::char_traits<char>::length(t)));
}

napi_value resultText(const Napi::CallbackInfo &info) { return text(info, ResultText(codeArgument(info, 0))); }
napi_value cardText(const Napi::CallbackInfo &info) { return text(info, CardText(codeArgument(info, 0))); }

// Properties are set in list order, and JavaScript enumerates such string keys in the order they
// were added.
Napi::Object plain(Napi::Env env, std::initializer_list<std::pair<const char *, Napi::Value>> members) {
  Napi::Object o = Napi::Object::New(env);
  for (const auto &[name, value] : members) o.Set(name, value);
  return o;
}

// The library's vocabulary and descriptor as plain data, for index.js to
// build its names, messages and reasons from: { results, reasons,
// cardTypes, rollNumberStatus, branchRegion, answerFields, fields }.
napi_value vocabulary(const Napi::CallbackInfo &info) {
  // Indexed below by a field's record number without a bounds check, so the order and count of
  // these names must follow the library's record numbering.
  static const char *const kRecords[] = {"BankRec", "BACSRec", "CHAPSRec", "CCCCRec", "FPSRec"};
  const Napi::Env env = info.Env();
  auto str = [&](const char *s) { return Napi::String::New(env, s); };
  auto num = [&](double d) { return Napi::Number::New(env, d); };
  Napi::Array results = Napi::Array::New(env);
  // The array position is just the library's index. The code travels as a member, since codes can
  // be negative and could not serve as array indices.
  for (size_t i = 0; i < qev_result_count(); ++i) {
    const qev_result_info *r = qev_result_at(i);
    results.Set(static_cast<uint32_t>(i), plain(env, {{"code", num(static_cast<double>(r->code))}, {"name", str(r->name)},
                                                      {"message", str(r->message)}, {"calls", num(r->calls)},
                                                      {"success", Napi::Boolean::New(env, r->success != 0)}}));
  }
  Napi::Array reasons = Napi::Array::New(env);
  for (size_t i = 0; i < qev_reason_count(); ++i) {
    const qev_reason *r = qev_reason_at(i);
    reasons.Set(static_cast<uint32_t>(i), plain(env, {{"id", num(r->id)}, {"name", str(r->name)},
                                                      {"input", str(r->input)}, {"message", str(r->message)}}));
  }
  Napi::Array cards = Napi::Array::New(env);
  for (size_t i = 0; i < qev_card_type_count(); ++i) {
    const qev_card_type_info *t = qev_card_type_at(i);
    cards.Set(static_cast<uint32_t>(i), plain(env, {{"code", num(static_cast<double>(t->code))}, {"name", str(t->name)},
                                                    {"text", str(t->text)}}));
  }
  Napi::Object status = Napi::Object::New(env);
  // An object rather than an array because -1 is a key too. The keys are the numbers as text, "-1"
  // to "2", and a JavaScript lookup by number finds them since property keys are converted to
  // strings.
  for (const long need : {-1L, 0L, 1L, 2L}) status.Set(std::to_string(need), str(qev_roll_number_status(need)));
  Napi::Object region = Napi::Object::New(env);
  // There is no entry for 0, so looking that up gives undefined.
  for (const long flags : {1L, 2L, 3L}) region.Set(std::to_string(flags), str(qev_branch_region(flags)));
  Napi::Array answers = Napi::Array::New(env);
  for (size_t i = 0; i < qev_answer_field_count(); ++i) {
    const qev_answer_field *f = qev_answer_field_at(i);
    answers.Set(static_cast<uint32_t>(i),
                plain(env, {{"answer", str(f->answer == QEV_ANSWER_ACCOUNT ? "account" : "card")},
                            {"name", str(camelCase(f->name).c_str())}}));
  }
  Napi::Array fields = Napi::Array::New(env);
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    // Field names pass through the same camelCase that groups() in branch_fields.cpp uses, so a
    // name listed here is the property key on a branch object. Column, record and member keep the
    // library's spelling.
    fields.Set(static_cast<uint32_t>(i),
               plain(env, {{"group", str(camelCase(f->group_name).c_str())}, {"name", str(camelCase(f->name).c_str())},
                           {"column", str(f->column)}, {"record", str(kRecords[f->record])}, {"member", str(f->member)},
                           {"width", num(static_cast<double>(f->width))}, {"kind", str(f->kind_name)}}));
  }
  return plain(env, {{"results", results},
                     {"reasons", reasons},
                     {"cardTypes", cards},
                     {"rollNumberStatus", status},
                     {"branchRegion", region},
                     {"answerFields", answers},
                     {"fields", fields}});
}

napi_value version(const Napi::CallbackInfo &info) { return Napi::String::New(info.Env(), qev_version()); }

// setUpdatePublicKey(text): the engine's result (0, or -29 for a text that is
// no public key); keys are process-wide and add up.
napi_value setUpdatePublicKey(const Napi::CallbackInfo &info) {
  // The buffer's room and the limit handed to readText both derive from 1024; change them
  // together.
  char key[textRoom(1024)];
  readText(info.Env(), info[0], "key", key, 1024);
  return Napi::Number::New(info.Env(), static_cast<double>(SetUpdatePublicKey(key)));
}

// applyUpdate(folder, rollBack): installs the folder's "update.tmp" as
// qev_apply_update2 does, and gives its result code.
napi_value applyUpdate(const Napi::CallbackInfo &info) {
  char dir[textRoom(QEV_DATA_DIR_SIZE)];
  readText(info.Env(), info[0], "folder", dir, QEV_DATA_DIR_SIZE - 2, false);
  // Nothing is coerced here: undefined, 0 and 1 are all refused, so the caller has to state the
  // choice with true or false.
  if (!info[1].IsBoolean()) throwTypeError(info.Env(), "rollBack must be a boolean");
  const long rollBack = info[1].As<Napi::Boolean>().Value() ? 1 : 0;
  // An engine refusal comes back as a number for index.js to judge, whereas a bad argument has
  // already thrown above.
  return Napi::Number::New(info.Env(), static_cast<double>(qev_apply_update2(dir, rollBack)));
}

// Fetches a required function from the setup options. A class passes the test too, being a
// function in JavaScript, and a missing property reads as undefined and throws. The persistent
// reference keeps the function alive after setup has returned and its handles are gone.
Napi::FunctionReference functionOption(const Napi::Object &options, const char *name) {
  const Napi::Value f = options.Get(name);
  if (!f.IsFunction()) throwTypeError(options.Env(), std::string("setup: ") + name + " must be a function");
  return Napi::Persistent(f.As<Napi::Function>());
}

// index.js hands over its QevError class and the functions that shape the
// answers, once per environment.
napi_value setup(const Napi::CallbackInfo &info) {
  if (!info[0].IsObject()) throwTypeError(info.Env(), "setup takes an object");
  const Napi::Object options = info[0].As<Napi::Object>();
  AddonData &data = addonData(info.Env());
  // Until these are stored, callShaper throws and throwQevError falls back to a plain Error. They
  // are stored one at a time, so if cardResult is refused the first two are already in place. A
  // repeated setup replaces the earlier references.
  data.errorClass = functionOption(options, "QevError");
  data.accountResult = functionOption(options, "accountResult");
  data.cardResult = functionOption(options, "cardResult");
  return info.Env().Undefined();
}

// A module function whose body runs under guard.
template <napi_value (*Body)(const Napi::CallbackInfo &)>
Napi::Value guarded(const Napi::CallbackInfo &info) {
  // Body is a template argument, so each entry point becomes a plain function of its own and needs
  // no callback data. When guard has raised an exception it returns null, which makes an empty
  // Value here; JavaScript then sees the pending exception, not a result.
  return Napi::Value(info.Env(), guard(info.Env(), [&] { return Body(info); }));
}

Napi::Object init(Napi::Env env, Napi::Object exports) {
  // Must come before createAccountSlots, which stores its array in the instance data set here.
  createAddonData(env);
  exports.Set("NativeSession", Session::define(env));
  // This is the same memory that accountAnswer writes, so index.js sees new numbers in this array
  // without another call.
  exports.Set("accountSlots", Napi::Value(env, createAccountSlots(env)));
  exports.Set("setup", Napi::Function::New(env, guarded<setup>, "setup"));
  exports.Set("vocabulary", Napi::Function::New(env, guarded<vocabulary>, "vocabulary"));
  exports.Set("resultText", Napi::Function::New(env, guarded<resultText>, "resultText"));
  exports.Set("cardText", Napi::Function::New(env, guarded<cardText>, "cardText"));
  exports.Set("validateBatch", Napi::Function::New(env, guarded<validateBatch>, "validateBatch"));
  exports.Set("version", Napi::Function::New(env, guarded<version>, "version"));
  exports.Set("setUpdatePublicKey", Napi::Function::New(env, guarded<setUpdatePublicKey>, "setUpdatePublicKey"));
  exports.Set("applyUpdate", Napi::Function::New(env, guarded<applyUpdate>, "applyUpdate"));
  return exports;
}

}  // namespace

}  // namespace qevnode

// Forwards from file scope, where the registration macro is used, to the init kept inside the
// unnamed namespace.
static Napi::Object initModule(Napi::Env env, Napi::Object exports) { return qevnode::init(env, exports); }

NODE_API_MODULE(qevbank, initModule)
