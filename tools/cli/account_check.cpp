#include "account_check.h"

#include <algorithm>
#include <cstring>

#include "qevbank_vocabulary.h"

namespace qevcli {

namespace {

// Copies `text`, trimmed as qev_trim_input trims, into `dest`: up to its
// first NUL, cut to fit, terminated.
template <size_t N>
void put(char (&dest)[N], std::string_view text) {
  if (text.empty()) {  // a field not given: no call to make
    dest[0] = '\0';
    return;
  }
  const char *p = text.data();
  size_t n = qev_trim_input(&p, text.size());
  n = std::min(n, N - 1);
  // A field is a few characters: copied a byte at a time, up to a NUL.
  size_t i = 0;
  for (; i < n && p[i]; ++i) dest[i] = p[i];
  dest[i] = '\0';
}

}  // namespace

void validateOne(const AccountTexts &t, qev_session *session, Validation *v) {
  put(v->sortCode, t.sortCode);
  put(v->accountNo, t.accountNo);
  put(v->rollNumber, t.rollNumber);
  put(v->iban, t.iban);
  v->country[0] = '\0';
  v->flags = t.flags;
  v->type = 0;
  v->needRoll = 0;
  v->ibanOnly = t.ibanOnly;
  if (t.ibanOnly && !v->iban[0]) {
    v->result = QEV_ERR_IBAN;
    return;
  }
  v->result = qev_validate_account(session, &v->flags, v->sortCode, v->accountNo, &v->type, v->rollNumber,
                                   &v->needRoll, v->iban, v->country);
}

AccountTexts textsOf(const AccountRequest &r) {
  AccountTexts t;
  t.sortCode = r.sortCode;
  t.accountNo = r.accountNo;
  t.rollNumber = r.rollNumber;
  t.iban = r.iban;
  t.flags = r.ukOnly ? QEV_ACC_UK : r.irishOnly ? QEV_ACC_IRISH : 0;
  return t;
}

std::string_view spacesTrimmed(const char *s) {
  if (!*s) return {};
  size_t b = 0, e = std::strlen(s);
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string_view(s + b, e - b);
}

}  // namespace qevcli
