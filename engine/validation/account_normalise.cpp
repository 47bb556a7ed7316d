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
  // The two ranges overlap, since the kept text moves by only one to three places for lengths 9 to
  // 11, so memcpy would not do here.
  std::memmove(accNo, accNo + (len - 8), 8);
  accNo[8] = '\0';
}

// Cuts the text where needed so that zeros, text and terminator together fit in kAccountTextSize
// bytes.
void putInFront(char *accNo, const char *zeros) {
  const size_t z = std::strlen(zeros);
  const size_t len = strnlen(accNo, kAccountTextSize - 1 - z);
  // The text moves first, because writing the zeros first would overwrite its leading digits.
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

bool sortCodeDigits(const char *text, size_t chars, char out[7]) {
  char buf[kAccountTextSize];
  // A null text counts as empty and fails the length test below; otherwise at most chars
  // characters are read, so text needs no terminator within them.
  const size_t n = text ? strnlen(text, chars < sizeof buf ? chars : sizeof buf - 1) : 0;
  if (n) std::memcpy(buf, text, n);
  buf[n] = '\0';
  trim(buf);
  size_t len = std::strlen(buf);
  // Both separators must be the same: "12-34-56" and "12 34 56" become "123456", while "12-34 56"
  // keeps length 8 and is refused.
  if (len == 8 && ((buf[2] == '-' && buf[5] == '-') || (buf[2] == ' ' && buf[5] == ' '))) {
    const char six[6] = {buf[0], buf[1], buf[3], buf[4], buf[6], buf[7]};
    std::memcpy(buf, six, 6);
    buf[6] = '\0';
    len = 6;
  }
  if (len != 6) return false;
  for (size_t i = 0; i < 6; ++i)
    if (!isDigit(buf[i])) return false;
  // The seventh byte is the terminator. out is written only on success.
  std::memcpy(out, buf, 7);
  return true;
}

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

// Rewrites accNo in place to eight digits. On an error accNo may already be shortened, padded or
// partly converted, so callers cannot count on the text they passed in.
long normaliseAccount(char *accNo, char *fromSortCode, long bankCode, long branchSortCode,
                      long *typeOfAccountCode) {
  size_t len = strnlen(accNo, kAccountTextSize - 1);
  if (len == 11) {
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
      // The suffix is read before the cut removes it: "1234567853" gives type 2 and account
      // "12345678".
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
      // Must come before keepLast8, which overwrites the first character.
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
  // Also refuses 9 and 10 characters when no bank rule above shortened them.
  if (len != 8) return QEV_ERR_ACCOUNT;
  for (size_t i = 0; i < 8; ++i) {
    if (accNo[i] == 'I') accNo[i] = '1';
    if (accNo[i] == 'O') accNo[i] = '0';
    if (!isDigit(accNo[i])) return QEV_ERR_ACCOUNT;
  }
  return QEV_OK;
}

}  // namespace qev
