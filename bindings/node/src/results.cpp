#include "results.h"

#include <cstring>

#include "addon_data.h"
#include "texts.h"

namespace qevnode {

namespace {

napi_value number(napi_env env, long value) {
  napi_value out = nullptr;
  // Codes, flags and record keys all fit in 32 bits.
  check(env, napi_create_int32(env, static_cast<int32_t>(value), &out));
  return out;
}

template <size_t N>
napi_value field(napi_env env, const char (&f)[N]) {
  return fieldText(env, f, N);
}

}  // namespace

namespace {

// A trimmed field, or the given string when its bytes are the same.
napi_value answerText(napi_env env, const char *f, size_t width, const GivenText &given) {
  const std::string_view t = trimmedField(f, width);
  // Only an ASCII text is the same string both ways: one with a lone
  // surrogate reads as U+FFFD's bytes.
  if (given.value && given.length == t.size() && std::memcmp(given.bytes, t.data(), t.size()) == 0 &&
      isAscii(t.data(), t.size()))
    return given.value;
  return makeText(env, t.data(), t.size());
}

// The country names most answers carry go as numbers that index.js turns
// back into the names: 0 none, 1 United Kingdom, 2 Ireland.
napi_value countryOf(napi_env env, const char *country) {
  if (!country[0]) return number(env, 0);
  if (std::strcmp(country, "United Kingdom") == 0) return number(env, 1);
  if (std::strcmp(country, "Ireland") == 0) return number(env, 2);
  return makeText(env, country, strnlen(country, QEV_TEXT_SIZE));
}

}  // namespace

napi_value accountObject(napi_env env, const AccountCall &c, const GivenText &sortCodeIn,
                         const GivenText &accountNoIn) {
  const napi_value args[] = {
      number(env, c.result),
      answerText(env, c.sortCode, sizeof c.sortCode, sortCodeIn),
      answerText(env, c.accountNo, sizeof c.accountNo, accountNoIn),
      field(env, c.iban),
      countryOf(env, c.country),
      number(env, c.needRollNumber),
      number(env, c.accountType),
      number(env, c.flags),
  };
  return callShaper(env, addonData(env).accountResult, sizeof args / sizeof args[0], args);
}

napi_value cardObject(napi_env env, long result) {
  const char *name = result > 0 ? CardText(result) : "";
  const napi_value args[] = {number(env, result), makeText(env, name, std::strlen(name))};
  return callShaper(env, addonData(env).cardResult, 2, args);
}

napi_value branchSummary(napi_env env, const BankRec &b) {
  const napi_value args[] = {
      number(env, b.RecNo),
      field(env, b.SortCode),
      field(env, b.SubBranchSuffix),
      field(env, b.BankBIC),
      field(env, b.BranchBIC),
      field(env, b.ShortBranchTitle),
      field(env, b.BranchName),
      field(env, b.OwnerBankShortName),
      field(env, b.Town),
      field(env, b.Postcode),
      field(env, b.CountryIndicator),
  };
  return callShaper(env, addonData(env).branchSummary, sizeof args / sizeof args[0], args);
}

}  // namespace qevnode
