#include "account_check.h"

#include <cstdio>

namespace qevcli {

namespace {

Validation prepared(const AccountRequest &r) {
  Validation v{};
  std::snprintf(v.sortCode, sizeof v.sortCode, "%s", r.sortCode.c_str());
  std::snprintf(v.accountNo, sizeof v.accountNo, "%s", r.accountNo.c_str());
  std::snprintf(v.rollNumber, sizeof v.rollNumber, "%s", r.rollNumber.c_str());
  std::snprintf(v.iban, sizeof v.iban, "%s", r.iban.c_str());
  v.flags = r.ukOnly ? QEV_ACC_UK : r.irishOnly ? QEV_ACC_IRISH : 0;
  return v;
}

}  // namespace

Validation validateOne(const AccountRequest &r) {
  Validation v = prepared(r);
  v.result = ValidateAcc3(&v.flags, v.sortCode, v.accountNo, &v.type, v.rollNumber, &v.needRoll, v.iban, v.country);
  return v;
}

Validation validateOne(const AccountRequest &r, qev_session *session) {
  Validation v = prepared(r);
  v.result = qev_validate_account(session, &v.flags, v.sortCode, v.accountNo, &v.type, v.rollNumber, &v.needRoll,
                                  v.iban, v.country);
  return v;
}

const char *accountMessage(long code) {
  if (code == QEV_OK) return "Valid";
  if (code == QEV_CANNOT_TEST) return "Sort code exists; its accounts cannot be tested";
  return ResultText(code);
}

const char *needRollText(long need) {
  switch (need) {
    case -1: return "given but not used";
    case 1: return "required";
    case 2: return "used";
    default: return "not involved";
  }
}

std::string trimmed(const char *s) {
  std::string t(s);
  const size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

nlohmann::json accountJson(const AccountRequest &r, const Validation &v, const char *message) {
  return {{"input", {{"sortCode", r.sortCode}, {"accountNo", r.accountNo}, {"rollNumber", r.rollNumber}}},
          {"result", v.result},
          {"valid", v.result == QEV_OK},
          {"message", message},
          {"sortCode", trimmed(v.sortCode)},
          {"accountNo", trimmed(v.accountNo)},
          {"accountType", v.type},
          {"rollNumber", needRollText(v.needRoll)},
          {"iban", trimmed(v.iban)},
          {"country", trimmed(v.country)}};
}

}  // namespace qevcli
