// The forms of sort codes and account numbers the flow accepts, and the
// account-number conventions of the banks that carry extra digits.
#include <cstring>

#include "../text/chars.h"
#include "../text/primitives.h"
#include "account.h"
#include "account_rules.h"

namespace qev {

namespace {

// Keeps the last eight characters of a text of `len` characters.
void keepLast8(char *accNo, size_t len) {
  // The ranges overlap when `len` is below 16, hence memmove; `len` must be at least 8 or the
  // source would start before the buffer.
  std::memmove(accNo, accNo + (len - 8), 8);
  accNo[8] = '\0';
}

// Shifts the text right to make room for the zeros. The length is capped so that text, zeros and
// terminator stay within kAccountTextSize.
void putInFront(char *accNo, const char *zeros) {
  const size_t z = std::strlen(zeros);
  const size_t len = strnlen(accNo, kAccountTextSize - 1 - z);
  std::memmove(accNo + z, accNo, len);
  std::memcpy(accNo, zeros, z);
  accNo[len + z] = '\0';
}

bool usesSortCodeDigit(long bankCode, long branchSortCode) {
  for (long bank : kSortCodeDigitBanks)
    if (bankCode == bank) return true;
  return branchSortCode >= kSortCodeDigitBranchFrom && branchSortCode <= kSortCodeDigitBranchTo;
}

}  // namespace

// Accepts six digits, plain or in pairs split by two hyphens or two spaces, so "12-34-56" and "12
// 34 56" both give "123456". `out` is written only on success; a null text counts as empty and
// fails.
bool sortCodeDigits(const char *text, size_t chars, char out[7]) {
  // The trimmed text: [from, n) of its first `chars` characters.
  size_t n = 0;
  if (text)
    while (n < chars && n < kAccountTextSize - 1 && text[n]) ++n;
  size_t from = 0;
  while (from < n && text[from] == ' ') ++from;
  while (n > from && text[n - 1] == ' ') --n;
  const char *t = text + from;
  const size_t len = n - from;
  char six[6];
  if (len == 8 && ((t[2] == '-' && t[5] == '-') || (t[2] == ' ' && t[5] == ' '))) {
    const char digits[6] = {t[0], t[1], t[3], t[4], t[6], t[7]};
    std::memcpy(six, digits, 6);
  } else if (len == 6) {
    std::memcpy(six, t, 6);
  } else {
    return false;
  }
  for (size_t i = 0; i < 6; ++i)
    if (!isDigit(six[i])) return false;
  std::memcpy(out, six, 6);
  out[6] = '\0';
  return true;
}

// Tests the banks in the same order as normaliseAccount, so the type-digit bank wins even for a
// branch in the sort-code-digit range.
AccountForm accountFormOf(long bankCode, long branchSortCode) {
  if (bankCode == kTypeDigitBank) return AccountForm::TypeDigit;
  const bool digit = usesSortCodeDigit(bankCode, branchSortCode);
  if (bankCode == kTypeSuffixBank) return digit ? AccountForm::TypeSuffixSortCodeDigit : AccountForm::TypeSuffix;
  return digit ? AccountForm::SortCodeDigit : AccountForm::Plain;
}

// The inverse of accountFormOf: picks a bank code and branch that it maps back to `form`. Branch 0
// lies outside the special range, so only the combined form needs a branch set.
void accountFormStandIn(AccountForm form, long *bankCode, long *branchSortCode) {
  *branchSortCode = 0;
  switch (form) {
    case AccountForm::TypeDigit: *bankCode = kTypeDigitBank; break;
    case AccountForm::TypeSuffix: *bankCode = kTypeSuffixBank; break;
    case AccountForm::SortCodeDigit: *bankCode = kSortCodeDigitBanks[0]; break;
    case AccountForm::TypeSuffixSortCodeDigit:
      *bankCode = kTypeSuffixBank;
      *branchSortCode = kSortCodeDigitBranchFrom;
      break;
    default: *bankCode = 0; break;
  }
}

// Returns -1 for an unknown suffix, because 0 is itself a valid type ("00").
long bank21AccountType(char a, char b) {
  static const struct {
    char suffix[3];
    long type;
  } kSuffixes[] = {{"00", 0}, {"50", 1}, {"51", 7}, {"53", 2}, {"54", 8},
                   {"55", 3}, {"56", 6}, {"57", 5}, {"80", 6}};
  for (const auto &s : kSuffixes)
    if (s.suffix[0] == a && s.suffix[1] == b) return s.type;
  return -1;
}

// Each longer form is cut to eight characters, and a length no bank rule reduces fails the final
// length test. The type is left alone when the number carries none, so the caller must preset it.
long normaliseAccount(char *accNo, char *fromSortCode, long bankCode, long branchSortCode,
                      long *typeOfAccountCode) {
  size_t len = strnlen(accNo, kAccountTextSize - 1);
  if (len == 11) {
    // For example, "07-12345678" gives type 7 and account 12345678.
    if (bankCode != kTypeDigitBank || accNo[2] != '-') return QEV_ERR_ACCOUNT;
    *typeOfAccountCode = static_cast<long>(byteOf(accNo[1])) - '0';
    keepLast8(accNo, len);
    len = 8;
  }
  if (len == 10) {
    if (bankCode == kTypeDigitBank) {
      *typeOfAccountCode = static_cast<long>(byteOf(accNo[1])) - '0';
      keepLast8(accNo, len);
      len = 8;
    } else if (bankCode == kTypeSuffixBank) {
      const long type = bank21AccountType(accNo[8], accNo[9]);
      if (type < 0) return QEV_ERR_ACCOUNT;
      *typeOfAccountCode = type;
      accNo[8] = '\0';
      len = 8;
    }
  }
  if (len == 9) {
    if (bankCode == kTypeDigitBank) {
      *typeOfAccountCode = static_cast<long>(byteOf(accNo[0])) - '0';
      keepLast8(accNo, len);
      len = 8;
    } else if (usesSortCodeDigit(bankCode, branchSortCode)) {
      // Must be read before keepLast8 overwrites it. Sort code 123456 with account 912345678
      // becomes 123459 and 12345678; validateAcc2 detects the change by comparing with its saved
      // copy.
      fromSortCode[5] = accNo[0];
      keepLast8(accNo, len);
      len = 8;
    }
  }
  if (len == 6) {
    putInFront(accNo, "00");
    len = 8;
  } else if (len == 7) {
    putInFront(accNo, "0");
    len = 8;
  }
  if (len != 8) return QEV_ERR_ACCOUNT;
  for (size_t i = 0; i < 8; ++i) {
    if (accNo[i] == 'I') accNo[i] = '1';
    if (accNo[i] == 'O') accNo[i] = '0';
    if (!isDigit(accNo[i])) return QEV_ERR_ACCOUNT;
  }
  return QEV_OK;
}

}  // namespace qev
