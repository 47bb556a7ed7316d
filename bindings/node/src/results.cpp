/*
 * Runs one account validation and shapes its answer for JavaScript. An AccountCall carries the
 * whole exchange: clearAccountCall empties it, the caller fills in the inputs, and runAccount lets
 * the engine write the answer over them and adds a reason id. accountAnswer takes the short way,
 * with numbers in the shared slots and the IBAN as return value, when the given texts and a
 * country number say the rest; otherwise it falls back to accountObject. runAccount touches no
 * JavaScript value, so batch threads can use it.
 */
#include "results.h"

#include <cstring>

#include "addon_data.h"
#include "qevbank_vocabulary.h"
#include "texts.h"

namespace qevnode {

namespace {

napi_value number(napi_env env, long value) {
  napi_value out = nullptr;
  // Codes, flags and ids all fit in 32 bits.
  check(env, napi_create_int32(env, static_cast<int32_t>(value), &out));
  return out;
}

// Whether the answer text is the given string: only an ASCII text is the
// same string both ways (one with a lone surrogate reads as U+FFFD's bytes).
bool isGiven(std::string_view t, const GivenText &given) {
  // The lengths are compared first, so memcmp stays within both texts, and the ASCII scan runs
  // only on texts already found equal.
  return given.value && given.length == t.size() && std::memcmp(given.bytes, t.data(), t.size()) == 0 &&
         isAscii(t.data(), t.size());
}

// The country names most answers carry go as numbers that index.js turns
// back into the names: 0 none, 1 United Kingdom, 2 Ireland; -1 another.
int countryNumber(const char *country) {
  if (!country[0]) return 0;
  if (std::strcmp(country, "United Kingdom") == 0) return 1;
  if (std::strcmp(country, "Ireland") == 0) return 2;
  return -1;
}

napi_value countryOf(napi_env env, const char *country) {
  const int n = countryNumber(country);
  return n >= 0 ? number(env, n) : makeText(env, country, strnlen(country, QEV_TEXT_SIZE));
}

// A trimmed field, or the given string when its bytes are the same.
napi_value answerText(napi_env env, const char *f, size_t width, const GivenText &given) {
  const std::string_view t = trimmedField(f, width);
  return isGiven(t, given) ? given.value : makeText(env, t.data(), t.size());
}

}  // namespace

void clearAccountCall(AccountCall *c) {
  c->flags = 0;
  // Only the first byte of each text is reset, which makes it an empty C string; later bytes may
  // remain from the previous call.
  c->sortCode[0] = c->accountNo[0] = c->rollNumber[0] = c->iban[0] = c->country[0] = '\0';
  c->accountType = c->needRollNumber = 0;
  c->result = 0;
  c->reason = QEV_REASON_NONE;
  c->ibanOnly = false;
}

void runAccount(qev_session *s, AccountCall *c) {
  // An IBAN-only call with no IBAN gets its error here, without asking the engine to validate
  // empty fields.
  if (c->ibanOnly && !c->iban[0]) {
    c->result = QEV_ERR_IBAN;
  } else {
    c->result = qev_validate_account(s, &c->flags, c->sortCode, c->accountNo, &c->accountType, c->rollNumber,
                                     &c->needRollNumber, c->iban, c->country);
  }
  long length = 0;
  // Only an IBAN error needs the country lookup. length ends up as the country's length when one
  // is found, -1 when none matches, and 0 when the lookup failed otherwise or was not made.
  if (c->result == QEV_ERR_IBAN) {
    qev_iban_country_info country;
    const long found = qev_iban_country(s, c->iban, &country);
    length = found == QEV_OK ? country.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
  }
  // Null marks the sort code and account number as not part of an IBAN-only call, as distinct from
  // given but empty.
  c->reason = qev_account_reason(c->result, c->ibanOnly ? nullptr : c->sortCode, c->ibanOnly ? nullptr : c->accountNo,
                                 c->rollNumber, c->iban, length)
                  ->id;
}

napi_value accountObject(napi_env env, const AccountCall &c, const GivenText &sortCodeIn,
                         const GivenText &accountNoIn) {
  // The shaper takes these by position, so their order must stay that of accountResult's
  // parameters in AddonData.
  const napi_value args[] = {
      number(env, c.result),
      answerText(env, c.sortCode, sizeof c.sortCode, sortCodeIn),
      answerText(env, c.accountNo, sizeof c.accountNo, accountNoIn),
      makeText(env, trimmedField(c.iban, sizeof c.iban).data(), trimmedField(c.iban, sizeof c.iban).size()),
      countryOf(env, c.country),
      number(env, c.needRollNumber),
      number(env, c.accountType),
      number(env, c.flags),
      number(env, c.reason),
  };
  return callShaper(env, addonData(env).accountResult, sizeof args / sizeof args[0], args);
}

napi_value accountAnswer(napi_env env, const AccountCall &c, const GivenText &sortCodeIn,
                         const GivenText &accountNoIn) {
  const int country = countryNumber(c.country);
  // The slots have no room for texts, so a single changed one forces the full answer: "12-34-56"
  // given and "123456" answered differ in length and go to accountObject.
  if (country < 0 || !isGiven(trimmedField(c.sortCode, sizeof c.sortCode), sortCodeIn) ||
      !isGiven(trimmedField(c.accountNo, sizeof c.accountNo), accountNoIn))
    return accountObject(env, c, sortCodeIn, accountNoIn);
  int32_t *slots = addonData(env).accountSlots;
  if (!slots) throw Napi::Error::New(env, "qevbank: the addon was loaded without its account slots");
  // Codes, flags and ids all fit in 32 bits.
  slots[kSlotResult] = static_cast<int32_t>(c.result);
  // Here country is 0, 1 or 2, as -1 has already left above. The next answer overwrites the slots,
  // so index.js must read them before making another call.
  slots[kSlotCountry] = country;
  slots[kSlotNeedRollNumber] = static_cast<int32_t>(c.needRollNumber);
  slots[kSlotAccountType] = static_cast<int32_t>(c.accountType);
  slots[kSlotFlags] = static_cast<int32_t>(c.flags);
  slots[kSlotReason] = c.reason;
  const std::string_view iban = trimmedField(c.iban, sizeof c.iban);
  return makeText(env, iban.data(), iban.size());
}

napi_value cardObject(napi_env env, long result, int reason) {
  const napi_value args[] = {number(env, result), number(env, reason)};
  return callShaper(env, addonData(env).cardResult, 2, args);
}

}  // namespace qevnode
