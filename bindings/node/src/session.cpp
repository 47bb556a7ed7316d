#include "session.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "addon_data.h"
#include "arguments.h"
#include "results.h"
#include "search_request.h"
#include "texts.h"

namespace qevnode {

namespace {

// The longest data folder name read; the engine refuses one over its own
// limit (254 bytes with the closing "/") with -4.
constexpr size_t kDataDirMax = 4096;
// A search returns at most this many branches, by default kDefaultLimit.
constexpr long kMaxLimit = 1000000;
constexpr long kDefaultLimit = 100;
// Steps a search may take without a result (each examines 1,001 candidates)
// before it counts as finished: more than any data set needs.
constexpr long kMaxIdleSteps = 100000;
// Redirect targets of one sort code, at most.
constexpr int kMaxRedirects = 1000;

// Out of memory inside a call becomes a JavaScript error rather than an
// exception that Node-API cannot carry.
template <typename F>
Napi::Value guarded(const Napi::CallbackInfo &info, F &&body) {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    throw Napi::Error::New(info.Env(), "out of memory");
  }
}

void clearAccountCall(AccountCall *c) {
  c->flags = 0;
  c->sortCode[0] = c->accountNo[0] = c->rollNumber[0] = c->iban[0] = c->country[0] = '\0';
  c->accountType = c->needRollNumber = 0;
  c->result = 0;
}

// The flags of an account validation: 1 UK only, 2 Irish only, plus 64 to
// switch roll numbers off (qevbank.h).
long accountFlags(napi_env env, napi_value options) {
  return readInteger(env, optionValue(env, options, "flags"), "options.flags", 0, 0x7fffffff, 0);
}

void runAccount(qev_session *s, AccountCall *c) {
  c->result = qev_validate_account(s, &c->flags, c->sortCode, c->accountNo, &c->accountType, c->rollNumber,
                                   &c->needRollNumber, c->iban, c->country);
}

}  // namespace

Napi::Function Session::define(Napi::Env env) {
  return DefineClass(env, "Session",
                     {
                         InstanceMethod<&Session::validateAccount>("validateAccount"),
                         InstanceMethod<&Session::validateIban>("validateIban"),
                         InstanceMethod<&Session::validateCard>("validateCard"),
                         InstanceMethod<&Session::search>("search"),
                         InstanceMethod<&Session::branch>("branch"),
                         InstanceMethod<&Session::redirects>("redirects"),
                         InstanceMethod<&Session::close>("close"),
                         InstanceAccessor<&Session::closed>("closed"),
                     });
}

Session::Session(const Napi::CallbackInfo &info) : Napi::ObjectWrap<Session>(info) {
  std::memset(&presented_, ' ', sizeof presented_);
  presented_.bank.RecNo = 0;
  char dir[textRoom(kDataDirMax)];
  readText(info.Env(), info[0], "dataDir", dir, kDataDirMax);
  long rc = QEV_ERR_OPENING_FILES;
  session_ = qev_open(dir, &rc);
  if (!session_) throwQevError(info.Env(), rc, dir);
  // The helpers of a batch open the same folder even after a chdir.
  if (char *real = realpath(dir, nullptr)) {
    helpers_.setFolder(real);
    std::free(real);
  } else {
    helpers_.setFolder(dir);
  }
}

Session::~Session() {
  helpers_.closeAll();
  qev_close(session_);
}

qev_session *Session::live(napi_env env) const {
  if (!session_) throwQevError(env, QEV_ERR_OPENING_FILES, "the session is closed");
  return session_;
}

Napi::Value Session::validateAccount(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> Napi::Value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    AccountCall c;
    clearAccountCall(&c);
    // The texts as given, for answers that keep them.
    char sortCode[textRoom(QEV_TEXT_MAX)], accountNo[textRoom(QEV_TEXT_MAX)];
    const GivenText sortCodeIn{info[0], sortCode, readText(env, info[0], "sortCode", sortCode, QEV_TEXT_MAX)};
    const GivenText accountNoIn{info[1], accountNo, readText(env, info[1], "accountNo", accountNo, QEV_TEXT_MAX)};
    std::memcpy(c.sortCode, sortCode, sortCodeIn.length + 1);
    std::memcpy(c.accountNo, accountNo, accountNoIn.length + 1);
    if (const napi_value options = optionsArgument(env, info[2], "options")) {
      readOptionalText(env, optionValue(env, options, "rollNumber"), "options.rollNumber", c.rollNumber,
                       QEV_TEXT_MAX);
      readOptionalText(env, optionValue(env, options, "iban"), "options.iban", c.iban, QEV_TEXT_MAX);
      trimSurroundingSpace(c.iban);
      c.flags = accountFlags(env, options);
    }
    runAccount(s, &c);
    return Napi::Value(env, accountObject(env, c, sortCodeIn, accountNoIn));
  });
}

Napi::Value Session::validateIban(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> Napi::Value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    AccountCall c;
    clearAccountCall(&c);
    readText(env, info[0], "iban", c.iban, QEV_TEXT_MAX);
    trimSurroundingSpace(c.iban);
    if (const napi_value options = optionsArgument(env, info[1], "options")) {
      readOptionalText(env, optionValue(env, options, "rollNumber"), "options.rollNumber", c.rollNumber,
                       QEV_TEXT_MAX);
      c.flags = accountFlags(env, options);
    }
    runAccount(s, &c);
    return Napi::Value(env, accountObject(env, c));
  });
}

Napi::Value Session::validateCard(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> Napi::Value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    char number[textRoom(QEV_TEXT_MAX)], expiry[textRoom(QEV_TEXT_MAX)];
    readText(env, info[0], "number", number, QEV_TEXT_MAX);
    readOptionalText(env, info[1], "expiry", expiry, QEV_TEXT_MAX);
    const napi_value options = optionsArgument(env, info[2], "options");
    const bool noNumberTests =
        options && readBoolean(env, optionValue(env, options, "noNumberTests"), "options.noNumberTests");
    const long revision = noNumberTests ? QEV_CARD_REVISION_NO_NUMBER_TESTS : 2;
    return Napi::Value(env, cardObject(env, qev_validate_card(s, revision, number, expiry)));
  });
}

Napi::Value Session::search(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> Napi::Value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    SearchRec request;
    readSearchRequest(env, info[0], &request);
    const napi_value options = optionsArgument(env, info[1], "options");
    const long limit = readInteger(env, optionValue(env, options, "limit"), "options.limit", 1, kMaxLimit,
                                   kDefaultLimit);
    long flags = readInteger(env, optionValue(env, options, "flags"), "options.flags", 0, 0x7fffffff, 0);
    napi_value out = nullptr;
    check(env, napi_create_array(env, &out));
    uint32_t found = 0;
    long idle = 0;
    long result = qev_search_first(s, &request, &flags);
    while ((result == QEV_OK || result == QEV_SEARCH_MORE) && idle < kMaxIdleSteps) {
      if (result == QEV_OK) {
        idle = 0;
        qev_bank_record(s, &presented_.bank);
        check(env, napi_set_element(env, out, found, branchSummary(env, presented_.bank)));
        if (++found == static_cast<uint32_t>(limit)) break;
      } else {
        ++idle;
      }
      result = qev_search_next(s);
    }
    if (result == QEV_ERR_OPENING_FILES || result == QEV_ERR_LOOKUP_STAR) throwQevError(env, result);
    return Napi::Value(env, out);
  });
}

Napi::Value Session::branch(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> Napi::Value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    if (typeOf(env, info[0]) == napi_undefined) throwTypeError(env, "recordKey must be an integer");
    const long key = readInteger(env, info[0], "recordKey", -0x7fffffffL, 0x7fffffffL, 0);
    const long result = qev_jump(s, key);
    if (result == QEV_ERR_NO_MATCH) return info.Env().Null();
    if (result < 0) throwQevError(env, result);
    qev_bank_record(s, &presented_.bank);
    qev_bacs_record(s, &presented_.bacs);
    qev_chaps_record(s, &presented_.chaps);
    qev_cccc_record(s, &presented_.cccc);
    qev_fps_record(s, &presented_.fps);
    return Napi::Value(env, branchObject(env, presented_));
  });
}

Napi::Value Session::redirects(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> Napi::Value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    char sortCode[textRoom(QEV_TEXT_MAX)];
    readText(env, info[0], "sortCode", sortCode, QEV_TEXT_MAX);
    char target[QEV_TEXT_SIZE] = {};
    long result = qev_first_redirect(s, sortCode, target);
    if (result == QEV_ERR_NO_MATCH) throwQevError(env, result, std::string("not a sort code: ") + sortCode);
    napi_value out = nullptr;
    check(env, napi_create_array(env, &out));
    for (uint32_t n = 0; result == QEV_OK && n < kMaxRedirects; ++n) {
      check(env, napi_set_element(env, out, n, fieldText(env, target, 6)));
      std::memset(target, 0, sizeof target);
      result = qev_next_redirect(s, target);
    }
    if (result == QEV_ERR_OPENING_FILES) throwQevError(env, result);
    return Napi::Value(env, out);
  });
}

Napi::Value Session::close(const Napi::CallbackInfo &info) {
  helpers_.closeAll();
  qev_close(session_);
  session_ = nullptr;
  return info.Env().Undefined();
}

Napi::Value Session::closed(const Napi::CallbackInfo &info) { return Napi::Boolean::New(info.Env(), !session_); }

}  // namespace qevnode
