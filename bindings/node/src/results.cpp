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

napi_value accountObject(napi_env env, const AccountCall &c) {
  const napi_value args[] = {
      number(env, c.result),         field(env, c.sortCode),     field(env, c.accountNo), field(env, c.iban),
      field(env, c.country),         number(env, c.needRollNumber), number(env, c.accountType),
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
