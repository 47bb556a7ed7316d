#include "home_iban.h"

#include <cstdint>
#include <cstring>

#include "../text/digit_words.h"
#include "iban.h"

namespace qev {

namespace {

constexpr uint64_t kModulus = 97;
// The check number is this less the remainder of the IBAN with "00" as its
// check digits.
constexpr long kIbanCheckBase = 98;

// The value a character of the rearranged IBAN stands for: a digit itself,
// a capital letter 10 to 35; -1 for anything else.
int valueOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Eight decimal digits at p, as a number; false when one is not a digit.
bool eightDigitsAt(const char *p, uint64_t *out) {
  const uint64_t w = wordAt(p);
  if (!eightDigits(w)) return false;
  *out = eightDigitsValue(w);
  return true;
}

// The remainder of the rearranged IBAN (bank code, sort code, account,
// country, "00") from the parts' values, or -1 when a part is not of the
// usual form (capital letters and digits, decimal sort code and account):
// the caller then reads the built text.
long homeRemainder(const char country[2], const char *bankCode, const char *sortCode, const char *accountNo) {
  uint64_t r = 0;  // the bank code's digits: at most eight
  for (size_t i = 0; bankCode[i]; ++i) {
    const int v = valueOf(bankCode[i]);
    if (i >= 4 || v < 0) return -1;
    r = v < 10 ? r * 10 + static_cast<uint64_t>(v) : r * 100 + static_cast<uint64_t>(v);
  }
  // The sort code as the last six of eight digits.
  const char sort8[8] = {'0', '0', sortCode[0], sortCode[1], sortCode[2], sortCode[3], sortCode[4], sortCode[5]};
  uint64_t sort = 0, account = 0;
  if (!eightDigitsAt(sort8, &sort) || !eightDigitsAt(accountNo, &account)) return -1;
  const int c0 = valueOf(country[0]), c1 = valueOf(country[1]);
  if (c0 < 10 || c1 < 10) return -1;
  r = (r % kModulus * 100000000000000ull + sort * 100000000ull + account) % kModulus;
  r = (r * 1000000 + static_cast<uint64_t>(c0) * 10000 + static_cast<uint64_t>(c1) * 100) % kModulus;
  return static_cast<long>(r);
}

}  // namespace

void buildHomeIban(const char country[2], const char *bankCode, const char *sortCode, const char *accountNo,
                   char *iban) {
  // CC00 BBBB SSSS SSAA AAAA AA; the parts after the bank code in one piece.
  const size_t bank = strnlen(bankCode, 4);
  char built[32] = {country[0], country[1], '0', '0', ' '};
  std::memcpy(built + 5, bankCode, bank);
  const char tail[23] = {' ',          sortCode[0],  sortCode[1],  sortCode[2],  sortCode[3],  ' ',
                         sortCode[4],  sortCode[5],  accountNo[0], accountNo[1], ' ',          accountNo[2],
                         accountNo[3], accountNo[4], accountNo[5], ' ',          accountNo[6], accountNo[7]};
  std::memcpy(built + 5 + bank, tail, sizeof tail);  // its NUL too
  long sum = homeRemainder(country, bankCode, sortCode, accountNo);
  if (sum < 0) sum = calcIBANChecksum(built);
  const long c = kIbanCheckBase - sum;  // 2..98
  built[2] = static_cast<char>('0' + c / 10);
  built[3] = static_cast<char>('0' + c % 10);
  std::memcpy(iban, built, 5 + bank + 19);
}

}  // namespace qev
