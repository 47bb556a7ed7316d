/*
 * Runs one account validation on fixed-size text buffers and turns its outcome into words and
 * JSON. Both kinds of request end in the AccountTexts overloads, which fill a fresh Validation and
 * let the engine write its results into that same object. The caller then passes the Validation on
 * for display, with the message chosen separately from its result code.
 */
#include "account_check.h"

#include <algorithm>
#include <cstring>

namespace qevcli {

namespace {

// Copies `text` into `dest` as snprintf("%s") would: up to its first NUL,
// cut to fit.
template <size_t N>
void put(char (&dest)[N], std::string_view text) {
  // One place is kept back for the closing NUL, so a text of N characters or more loses its end
  // without any report.
  size_t n = std::min(text.size(), N - 1);
  if (n == 0) {  // an empty view may have no data at all
    dest[0] = '\0';
    return;
  }
  if (const void *nul = std::memchr(text.data(), '\0', n))
    n = static_cast<size_t>(static_cast<const char *>(nul) - text.data());
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

Validation prepared(const AccountTexts &t) {
  // The braces zero every field, so type, needRoll and country read as 0 or empty wherever the
  // engine writes nothing.
  Validation v{};
  put(v.sortCode, t.sortCode);
  put(v.accountNo, t.accountNo);
  put(v.rollNumber, t.rollNumber);
  put(v.iban, t.iban);
  v.flags = t.flags;
  return v;
}

AccountTexts textsOf(const AccountRequest &r) {
  // The texts are views into `r`, which must outlive them; the overloads below use them up within
  // one call.
  AccountTexts t;
  t.sortCode = r.sortCode;
  t.accountNo = r.accountNo;
  t.rollNumber = r.rollNumber;
  t.iban = r.iban;
  // With both options set, ukOnly wins.
  t.flags = r.ukOnly ? QEV_ACC_UK : r.irishOnly ? QEV_ACC_IRISH : 0;
  return t;
}

}  // namespace

Validation validateOne(const AccountTexts &t) {
  Validation v = prepared(t);
  v.result = ValidateAcc3(&v.flags, v.sortCode, v.accountNo, &v.type, v.rollNumber, &v.needRoll, v.iban, v.country);
  return v;
}

Validation validateOne(const AccountTexts &t, qev_session *session) {
  Validation v = prepared(t);
  v.result = qev_validate_account(session, &v.flags, v.sortCode, v.accountNo, &v.type, v.rollNumber, &v.needRoll,
                                  v.iban, v.country);
  return v;
}

Validation validateOne(const AccountRequest &r) { return validateOne(textsOf(r)); }

Validation validateOne(const AccountRequest &r, qev_session *session) { return validateOne(textsOf(r), session); }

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

std::string ibanAsGiven(std::string_view iban) {
  constexpr char kWhiteSpace[] = " \t\r\n\v\f";
  const size_t b = iban.find_first_not_of(kWhiteSpace);
  if (b == std::string_view::npos) return std::string(iban);  // for the engine to refuse
  // For " AB 12\n", b is 1 and the last kept character is at 5, so 5 characters remain: "AB 12".
  return std::string(iban.substr(b, iban.find_last_not_of(kWhiteSpace) - b + 1));
}

// The view points into `s` and lasts only as long as that buffer does.
std::string_view trimmedView(const char *s) {
  const std::string_view t(s);
  const size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

std::string trimmed(const char *s) { return std::string(trimmedView(s)); }

nlohmann::json accountJson(const AccountRequest &r, const Validation &v, const char *message) {
  // "rollNumber" inside "input" is the text given, while the outer one is the status in words.
  // "valid" is true for QEV_OK alone, so QEV_CANNOT_TEST gives false.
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
