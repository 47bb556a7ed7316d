/*
 * Puts one engine session behind a JavaScript object. Each method gets the session through live(),
 * reads its arguments into local buffers, calls the engine and shapes the answer as JavaScript
 * values, with guarded() around the whole body. Searches and jumps move a current branch inside
 * the engine session, and the bank and branch records are then read from that position into
 * presented_, which each later answer overwrites. Closing releases the helper sessions and the
 * engine session, after which live() throws.
 */
#include "session.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "addon_data.h"
#include "arguments.h"
#include "guard.h"
#include "qevbank_vocabulary.h"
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

// The flags of an account validation: 1 UK only, 2 Irish only, plus 64 to
// switch roll numbers off (qevbank.h).
long accountFlags(napi_env env, napi_value options) {
  // The upper bound is the largest value a 32-bit long holds, so the flags fit where long is that
  // narrow; flags left out are 0.
  return readInteger(env, optionValue(env, options, "flags"), "options.flags", 0, 0x7fffffff, 0);
}

// A method's body under guard (guard.h).
template <typename F>
Napi::Value guarded(const Napi::CallbackInfo &info, F &&body) {
  return Napi::Value(info.Env(), guard(info.Env(), [&]() -> napi_value { return body(); }));
}

}  // namespace

Napi::Function Session::define(Napi::Env env) {
  return DefineClass(env, "NativeSession",
                     {
                         InstanceMethod<&Session::validateAccount>("validateAccount"),
                         InstanceMethod<&Session::validateIban>("validateIban"),
                         InstanceMethod<&Session::validateCard>("validateCard"),
                         InstanceMethod<&Session::search>("search"),
                         InstanceMethod<&Session::branch>("branch"),
                         InstanceMethod<&Session::redirects>("redirects"),
                         InstanceMethod<&Session::close>("close"),
                     });
}

Session::Session(const Napi::CallbackInfo &info) : Napi::ObjectWrap<Session>(info) {
  // Blanks the records as text. RecNo is a number, which the space bytes would leave at a
  // meaningless value, so it is set to 0 afterwards.
  std::memset(&presented_, ' ', sizeof presented_);
  presented_.bank.RecNo = 0;
  char dir[textRoom(kDataDirMax)];
  readText(info.Env(), info[0], "dataDir", dir, kDataDirMax, false);
  // Preset so that a null session has a code to report even if qev_open leaves rc untouched.
  long rc = QEV_ERR_OPENING_FILES;
  session_ = qev_open(dir, &rc);
  if (!session_) throwQevError(info.Env(), rc, dir);
  // The helpers of a batch open the same folder even after a chdir.
  if (char *real = realpath(dir, nullptr)) {
    // realpath allocates the resolved name with malloc, hence the free once setFolder has taken
    // it.
    helpers_.setFolder(real);
    std::free(real);
  } else {
    // When the path cannot be resolved the helpers get the name as given, so a relative one then
    // depends on the current folder.
    helpers_.setFolder(dir);
  }
}

Session::~Session() {
  helpers_.closeAll();
  // After close() session_ is already null, so the same engine session is not closed a second
  // time.
  qev_close(session_);
}

qev_session *Session::live(napi_env env) const {
  if (!session_) throwQevError(env, QEV_ERR_OPENING_FILES, "the session is closed");
  return session_;
}

Napi::Value Session::validateAccount(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> napi_value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    AccountCall c;
    clearAccountCall(&c);
    // The texts as given, for answers that keep them: only a text that was
    // taken whole can come back as the very string given.
    size_t wholeSortCode = 0, wholeAccountNo = 0;
    const size_t sortCodeLength = readText(env, info[0], "sortCode", c.sortCode, QEV_TEXT_MAX, true, &wholeSortCode);
    const size_t accountNoLength =
        readText(env, info[1], "accountNo", c.accountNo, QEV_TEXT_MAX, true, &wholeAccountNo);
    // The validation writes its results over the buffers in `c`, so the texts as read are kept
    // apart for comparing with the answer. The extra byte copied is the terminator.
    char sortCode[QEV_TEXT_MAX + 8], accountNo[QEV_TEXT_MAX + 8];
    std::memcpy(sortCode, c.sortCode, sortCodeLength + 1);
    std::memcpy(accountNo, c.accountNo, accountNoLength + 1);
    // A null value marks a text that trimming changed. "12-34-56" with one space before it has 9
    // bytes whole and 8 after trimming, so its original string is not offered for reuse; without
    // the space both lengths are 8 and it is.
    const GivenText given[2] = {
        {wholeSortCode == sortCodeLength ? napi_value(info[0]) : nullptr, sortCode, sortCodeLength},
        {wholeAccountNo == accountNoLength ? napi_value(info[1]) : nullptr, accountNo, accountNoLength}};
    if (const napi_value options = optionsArgument(env, info[2], "options")) {
      readOptionalText(env, optionValue(env, options, "rollNumber"), "options.rollNumber", c.rollNumber,
                       QEV_TEXT_MAX);
      readOptionalText(env, optionValue(env, options, "iban"), "options.iban", c.iban, QEV_TEXT_MAX);
      c.flags = accountFlags(env, options);
    }
    runAccount(s, &c);
    return accountAnswer(env, c, given[0], given[1]);
  });
}

Napi::Value Session::validateIban(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> napi_value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    AccountCall c;
    clearAccountCall(&c);
    // Must be set before runAccount, which then refuses an empty IBAN as an IBAN instead of
    // judging the empty sort code.
    c.ibanOnly = true;
    readText(env, info[0], "iban", c.iban, QEV_TEXT_MAX);
    if (const napi_value options = optionsArgument(env, info[1], "options")) {
      readOptionalText(env, optionValue(env, options, "rollNumber"), "options.rollNumber", c.rollNumber,
                       QEV_TEXT_MAX);
      c.flags = accountFlags(env, options);
    }
    runAccount(s, &c);
    // No given texts are passed, since the caller supplied neither a sort code nor an account
    // number that could be handed back.
    return accountObject(env, c);
  });
}

Napi::Value Session::validateCard(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> napi_value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    char number[textRoom(QEV_TEXT_MAX)], expiry[textRoom(QEV_TEXT_MAX)];
    readText(env, info[0], "number", number, QEV_TEXT_MAX);
    readOptionalText(env, info[1], "expiry", expiry, QEV_TEXT_MAX);
    const napi_value options = optionsArgument(env, info[2], "options");
    // Without options the test stops at the null value, so no property is read and the number
    // tests stay on.
    const bool noNumberTests =
        options && readBoolean(env, optionValue(env, options, "noNumberTests"), "options.noNumberTests");
    const long revision = noNumberTests ? QEV_CARD_REVISION_NO_NUMBER_TESTS : 2;
    const long result = qev_validate_card(s, revision, number, expiry);
    // The reason is worked out from the result together with the same two texts, so both buffers
    // must still be alive here.
    return cardObject(env, result, qev_card_reason(result, number, expiry)->id);
  });
}

Napi::Value Session::search(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> napi_value {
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
    // QEV_OK means a branch was found, QEV_SEARCH_MORE that a step ended without one. The idle
    // count restarts at each branch, so the cap limits consecutive empty steps, not the whole
    // search: 100,000 steps of 1,001 candidates are 100,100,000 candidates. Reaching it returns
    // what was found so far, without an error.
    while ((result == QEV_OK || result == QEV_SEARCH_MORE) && idle < kMaxIdleSteps) {
      if (result == QEV_OK) {
        idle = 0;
        // The bank record belongs to the session's current branch, so it is read before
        // qev_search_next moves on.
        qev_bank_record(s, &presented_.bank);
        check(env, napi_set_element(env, out, found, branchSummary(env, presented_)));
        // The limit is at least 1, so testing after the increment is enough: with a limit of 1 the
        // first branch ends the loop and no further step is taken.
        if (++found == static_cast<uint32_t>(limit)) break;
      } else {
        ++idle;
      }
      result = qev_search_next(s);
    }
    // Only these two results are errors to the caller. Any other ending, such as no match, gives
    // the array as it stands, possibly empty.
    if (result == QEV_ERR_OPENING_FILES || result == QEV_ERR_LOOKUP_STAR) throwQevError(env, result);
    return out;
  });
}

napi_value Session::presentBranch(napi_env env, qev_session *s) {
  // Reads whatever branch the session stands on, so a search or jump must have returned QEV_OK
  // just before.
  qev_present_branch(s, &presented_);
  return branchObject(env, presented_);
}

// branch(recordKey) or branch(sortCode): a number is a record key, a string
// a sort code (its first branch).  null when there is no such branch.
Napi::Value Session::branch(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> napi_value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    const napi_valuetype type = typeOf(env, info[0]);
    // Stays in force when a string is not a sort code, so such a text answers null rather than
    // throwing.
    long result = QEV_ERR_NO_MATCH;
    if (type == napi_string) {
      char text[textRoom(QEV_TEXT_MAX)], six[7];
      const size_t n = readText(env, info[0], "sortCode", text, QEV_TEXT_MAX);
      if (qev_sort_code_digits(text, n, six)) {
        SearchRec request;
        std::memset(&request, 0, sizeof request);
        // Copies the six digits without their terminator; the rest of the zeroed request leaves
        // the other fields empty.
        std::memcpy(request.sortCode, six, 6);
        long flags = 0;
        result = qev_search_first(s, &request, &flags);
        // Steps past empty results until the first branch or the end. If the idle cap is reached,
        // the result is still QEV_SEARCH_MORE and the answer is null.
        for (long idle = 0; result == QEV_SEARCH_MORE && idle < kMaxIdleSteps; ++idle) result = qev_search_next(s);
      }
    } else {
      if (type != napi_number) throwTypeError(env, "branch() takes a record key (a number) or a sort code (a string)");
      // The range is symmetric, from -2147483647 to 2147483647, so negative keys reach the engine
      // too. The default of 0 plays no part, the value being known to be a number.
      result = qev_jump(s, readInteger(env, info[0], "recordKey", -0x7fffffffL, 0x7fffffffL, 0));
    }
    if (result == QEV_ERR_OPENING_FILES) throwQevError(env, result);
    if (result != QEV_OK) return info.Env().Null();
    return presentBranch(env, s);
  });
}

Napi::Value Session::redirects(const Napi::CallbackInfo &info) {
  return guarded(info, [&]() -> napi_value {
    const napi_env env = info.Env();
    qev_session *s = live(env);
    char sortCode[textRoom(QEV_TEXT_MAX)];
    readText(env, info[0], "sortCode", sortCode, QEV_TEXT_MAX);
    char target[QEV_TEXT_SIZE] = {};
    long result = qev_first_redirect(s, sortCode, target);
    // On the first call no match means that the text is not a sort code, which is an error; a sort
    // code without redirects gives an empty array.
    if (result == QEV_ERR_NO_MATCH) throwQevError(env, result, std::string("not a sort code: ") + sortCode);
    napi_value out = nullptr;
    check(env, napi_create_array(env, &out));
    // The count is both the array index and the bound, so a chain that does not end stops after
    // 1,000 targets.
    for (uint32_t n = 0; result == QEV_OK && n < kMaxRedirects; ++n) {
      check(env, napi_set_element(env, out, n, fieldText(env, target, 6)));
      // Cleared so that a shorter target cannot keep the tail of the one before it.
      std::memset(target, 0, sizeof target);
      result = qev_next_redirect(s, target);
    }
    if (result == QEV_ERR_OPENING_FILES) throwQevError(env, result);
    return out;
  });
}

Napi::Value Session::close(const Napi::CallbackInfo &info) {
  helpers_.closeAll();
  qev_close(session_);
  // Makes live() throw in later calls and leaves the destructor no session to close again.
  session_ = nullptr;
  return info.Env().Undefined();
}

}  // namespace qevnode
