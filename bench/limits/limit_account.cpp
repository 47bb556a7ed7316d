// The validation limits: an account validated from its sort code's compact
// row (no branch record read), the weight rows of its interval prepared in
// the table, the IBAN's check number in two 64-bit remainders; a foreign
// IBAN checked against its country found by its two letters; a card's range
// found by a binary search of elementary intervals, today's month kept
// until the clock passes its end; batch lines parsed, validated and
// formatted into one buffer a thread.
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

#include "limits.h"
#include "qevbank_vocabulary.h"

namespace qevlimit {

namespace {

using std::string_view;

// Plain ASCII comparisons, so the locale plays no part and an accented byte is neither digit nor
// letter.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Strips blanks only, not tabs. The result points into the caller's buffer and lasts no longer
// than that does.
string_view trim(string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Meaningful only for '0' to '9'; callers test the character first where it matters.
int digit(char c) { return c - '0'; }

// A substitute sort code: six digits, zeros in front.
void padded6(int32_t v, char *dest) {
  // Fills from the last place backwards, so 1234 becomes 001234. No terminator is written.
  for (int i = 6; i-- > 0;) {
    dest[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// The rows of the weight table at or after row `from` that cover `code`.
int32_t nextRow(const LimitData &d, int32_t code, uint32_t from) {
  if (code < 0 || code >= static_cast<int32_t>(kCodes)) return -1;
  const int32_t *s = d.intervalStart;
  // upper_bound finds the first interval starting after the code, and the one before it holds the
  // code. This needs the first interval to start no higher than the lowest code.
  const uint32_t i = static_cast<uint32_t>(std::upper_bound(s, s + d.intervalCount, code) - s - 1);
  // Interval i owns the slice from intervalListAt[i] up to intervalListAt[i + 1]. Its rows must be
  // in ascending order for the first hit to be the next row.
  for (uint32_t k = d.intervalListAt[i]; k < d.intervalListAt[i + 1]; ++k)
    if (d.intervalRows[k] >= from) return static_cast<int32_t>(d.intervalRows[k]);
  return -1;
}
// Takes the interval already stored with the sort code, which saves the binary search of nextRow.
// An empty slice gives -1, as there.
int32_t firstRowOf(const LimitData &d, uint16_t interval) {
  const uint32_t k = d.intervalListAt[interval];
  return k < d.intervalListAt[interval + 1] ? static_cast<int32_t>(d.intervalRows[k]) : -1;
}

// Expects six digits and checks none of them; "089999" gives 89999.
int32_t codeOf(const char sc[6]) {
  int32_t v = 0;
  for (int i = 0; i < 6; ++i) v = v * 10 + digit(sc[i]);
  return v;
}

// The remainder of the weighted digits under the row's algorithm.
int remainder(int algorithm, int exception, const char sc[6], const char acc[8], const int32_t w[14]) {
  int32_t values[14];
  // Weights 0 to 5 belong to the sort code and 6 to 13 to the account number.
  for (int i = 0; i < 6; ++i) values[i] = digit(sc[i]) * w[i];
  for (int i = 0; i < 8; ++i) values[6 + i] = digit(acc[i]) * w[6 + i];
  int32_t total = 0;
  // Algorithm 2 adds the digits of each product, the other two add the products whole: 9 times 2
  // adds 1 + 8 = 9 here, and 18 there.
  if (algorithm == 2) {
    for (int32_t v : values) {
      if (v <= 9) {
        total += v;
      } else {
        while (v >= 100) v /= 10;
        total += v / 10 + v % 10;
      }
    }
    // Exception 1 adds its constant before the division: a total of 33 becomes 60 and leaves 0, a
    // pass.
    if (exception == 1) total += 27;
    return total % 10;
  }
  for (int32_t v : values) total += v;
  // Under modulus 11 the result can be 10, which is no single digit; the exceptions that compare
  // it with one digit deal with that themselves.
  return algorithm == 0 ? total % 10 : total % 11;
}

// Replacement weights for exception 2, in the same order as a table row. The second set ignores
// the sort code and the first two account digits.
constexpr int32_t kWeights2[14] = {0, 0, 1, 2, 5, 3, 6, 4, 8, 7, 10, 9, 3, 1};
constexpr int32_t kWeights2Nine[14] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 10, 9, 3, 1};

// The account checks, exception rules and all: the verdict of the checks
// (0 pass, -14 fail).
long runChecks(const LimitData &d, int32_t row, long flags, char sc[6], char acc[8]) {
  // retVal is the latest check's outcome and retValHold the first one's, with 0 a pass, 1 a
  // failure and -1 nothing held yet. An account with two rows passes only if both end at 0.
  int retVal = 1, retValHold = -1;
  long funcReturn = 0;
  bool retry = false;
  while (row >= 0) {
    const WeightRow &wr = d.weightRows[row];
    int algorithm = wr.algorithm;
    const int exception = wr.exception;
    // Rows numbered 20 and up take part only when the sort code's kinds are not exactly 1.
    // Otherwise they keep their number, miss the test for 2 or less below and leave retVal as it
    // was.
    if (flags != 1 && algorithm >= 20) algorithm -= 20;
    // A copy, because the exceptions below change weights and the table is shared by all threads.
    int32_t w[14];
    std::memcpy(w, wr.weights, sizeof w);
    // Marks a failure that a pass on a later row does not undo, unless that row's exception is one
    // of those that end the checks.
    auto decisive = [&]() {
      funcReturn = -14;
      retVal = retValHold = 1;
    };
    if (algorithm <= 2) {
      int r = 0;
      bool done = false;
      if (exception == 2 && algorithm == 1 && acc[0] != '0')
        std::memcpy(w, acc[6] != '9' ? kWeights2 : kWeights2Nine, sizeof w);
      // Clears the weights of the sort code and the first two account digits, so only the last six
      // digits count.
      if (exception == 7 && algorithm == 1 && acc[6] == '9') std::fill(w, w + 8, 0);
      if (exception == 10 && algorithm == 1 && (acc[0] == '0' || acc[0] == '9') && acc[1] == '9' && acc[6] == '9')
        std::fill(w, w + 8, 0);
      // Exceptions 8 and 9 overwrite sc itself, so the search for the next row also goes by the
      // replaced code.
      if (exception == 8 && algorithm == 0) std::memcpy(sc, "090126", 6);
      if (exception == 9 && algorithm == 1) std::memcpy(sc, "309634", 6);
      // The second check is not made for these numbers and counts as passed; the first check's
      // outcome still stands in retValHold.
      if (exception == 3 && algorithm == 2 && (acc[2] == '6' || acc[2] == '9')) {
        retVal = 0;
        done = true;
      }
      // True only on the second try of an exception 14 row, after the number as given has failed.
      // The last digit must be 0, 1 or 9; it is dropped and a zero put in front, so 12345671 is
      // tried again as 01234567.
      if (!done && exception == 14 && algorithm == 1 && retValHold != -1) {
        if (acc[7] != '0' && acc[7] != '1' && acc[7] != '9') {
          decisive();
          done = true;
        } else {
          std::memmove(acc + 1, acc, 7);
          acc[0] = '0';
        }
      }
      if (!done) {
        r = remainder(algorithm, exception, sc, acc, w);
        const int m = algorithm == 0 ? 10 : 11;
        if (exception == 4 && algorithm == 1) {
          // The remainder must equal the last two digits read as one number: 7 needs an account
          // number ending in 07.
          if (r == digit(acc[6]) * 10 + digit(acc[7]))
            retVal = 0;
          else
            decisive();
        } else if (exception == 5 && algorithm == 1) {
          // The first check of exception 5 tests the seventh digit: remainder 1 cannot pass, 0
          // needs a 0, and any other r needs 11 - r, so 4 needs a 7.
          if (r == 1)
            decisive();
          else if (r == 0)
            acc[6] == '0' ? void(retVal = 0) : decisive();
          else
            retVal = 11 - r == digit(acc[6]) ? 0 : 1;
        } else if (exception == 5 && algorithm == 2) {
          // The second check of exception 5 tests the eighth digit the same way against 10:
          // remainder 3 needs a 7.
          if ((r == 0 && acc[7] == '0') || (r != 0 && 10 - r == digit(acc[7])))
            retVal = 0;
          else
            decisive();
        } else if (exception == 20 && algorithm <= 1) {
          // From here on the remainder is compared with one check digit whose place depends on the
          // exception. A remainder of 10 is taken as 0.
          retVal = (r == 10 ? 0 : r) == digit(acc[6]) ? 0 : 1;
        } else if (exception == 21 || exception == 25) {
          retVal = (r == 10 ? 0 : r) == digit(acc[7]) ? 0 : 1;
        } else if (exception == 22 || exception == 26) {
          // Here the check digit is the modulus less the remainder: under modulus 11 a remainder
          // of 3 needs an 8. Remainder 1 fails under either modulus.
          retVal = r != 1 && (r == 0 ? 0 : m - r) == digit(acc[7]) ? 0 : 1;
        } else if (exception == 23) {
          retVal = (r == 10 ? 0 : r) == digit(acc[1]) ? 0 : 1;
        } else if (exception == 24) {
          retVal = (r == 10 ? 0 : r) == digit(acc[0]) ? 0 : 1;
        } else {
          // The ordinary rule: the weighted total must divide evenly.
          retVal = r == 0 ? 0 : 1;
        }
      }
    }
    // A pass ends the checks under these (12 and 13 too: of their pair of
    // rows either may pass, as the published cases have it).
    if (retVal == 0 && (exception == 2 || exception == 9 || exception == 10 || exception == 11 || exception == 12 ||
                        exception == 13 || exception == 14 || exception == 20 || exception == 21 || exception == 22)) {
      // Clears any failure an earlier row left, a decisive one included, so one pass under these
      // exceptions is enough.
      funcReturn = retValHold = retVal = 0;
      break;
    }
    // Exception 14 failed on the number as given: hold that outcome and run the same row once
    // more. The retry flag stops a third round.
    if (retValHold == -1 && exception == 14 && !retry) {
      retValHold = retVal;
      retry = true;
      continue;
    }
    retry = false;
    // The first try's failure no longer counts, so the verdict now rests on the retry's retVal.
    if (exception == 14) retValHold = 0;
    // Searching from the row after this one makes each step move forward, and the loop ends when
    // the interval has no further row.
    row = nextRow(d, codeOf(sc), static_cast<uint32_t>(row) + 1);
    if (retValHold == -1) retValHold = retVal;
  }
  if (funcReturn != 0) return funcReturn;
  return retVal == 0 && retValHold == 0 ? 0 : -14;
}

// Compares exactly eight characters and ignores case, so neither side needs a terminator.
bool listedAmong(const Society &s, const char acc[8]) {
  for (const auto &l : s.listed) {
    bool same = true;
    for (int i = 0; i < 8 && same; ++i) same = upper(l[i]) == upper(acc[i]);
    if (same) return true;
  }
  return false;
}

// The digits of an IBAN's remainder, 16 at a time in 64 bits.
struct Mod97 {
  // After a reduction r is at most 96, and sixteen more digits keep it under 97 * 10^16, well
  // inside 64 bits. Dividing once per sixteen digits saves most of the divisions.
  uint64_t r = 0;
  int pending = 0;
  void digit(unsigned d) {
    r = r * 10 + d;
    if (++pending == 16) r %= 97, pending = 0;
  }
  void character(char c) {
    if (c >= '0' && c <= '9') {
      digit(static_cast<unsigned>(c - '0'));
    } else {
      // A letter counts as two digits, A as 10 to Z as 35: 'G' feeds in 1 and then 6. The caller
      // must pass nothing but digits and letters.
      const unsigned v = static_cast<unsigned>(upper(c) - 55);
      digit(v / 10);
      digit(v % 10);
    }
  }
  unsigned value() { return static_cast<unsigned>(r % 97); }
};

// dest needs room for the text and one byte more.
void putText(char *dest, string_view s) {
  std::memcpy(dest, s.data(), s.size());
  dest[s.size()] = '\0';
}

// ValidateAcc2 and, with `iban`, the IBAN of ValidateAcc3 (no IBAN
// supplied); a batch line shows no IBAN and needs none.
void validateUk(const LimitData &d, AccountAnswer *a, bool iban = true) {
  long flags = a->flags;
  bool noRoll = false;
  // 64 on top of the kind asked for switches off the society's roll number rules: 65 means kind 1
  // without them.
  if (flags >= 64) flags -= 64, noRoll = true;
  a->type = a->need = 0;
  // The full lengths are kept as well as the trimmed views, because the write-back blanks what is
  // left of the caller's text.
  const size_t scLen = strnlen(a->sortCode, 255), accLen = strnlen(a->accountNo, 255);
  string_view scIn = trim(string_view(a->sortCode, std::min<size_t>(scLen, 8)));
  string_view accIn = trim(string_view(a->accountNo, std::min<size_t>(accLen, 12)));
  if (!trim(string_view(a->roll, strnlen(a->roll, 20))).empty()) {
    a->result = kUnsupported;
    return;
  }
  char sc[6];
  // Accepts 08-99-99 and 08 99 99; a mix of the two separators is refused.
  if (scIn.size() == 8 && ((scIn[2] == '-' && scIn[5] == '-') || (scIn[2] == ' ' && scIn[5] == ' '))) {
    const char six[6] = {scIn[0], scIn[1], scIn[3], scIn[4], scIn[6], scIn[7]};
    std::memcpy(sc, six, 6);
  } else if (scIn.size() == 6) {
    std::memcpy(sc, scIn.data(), 6);
  } else {
    a->flags = flags, a->result = -13;
    return;
  }
  for (char c : sc)
    if (!isDigit(c)) {
      a->flags = flags, a->result = -13;
      return;
    }
  const int32_t code = codeOf(sc);
  // One slot per possible code, so this is a single load. A slot holds the row's index plus one,
  // which leaves 0 to mean no such sort code.
  const uint32_t slot = d.codeSlot[code];
  // (A six-digit text that is no sort code could still match another step
  // of the search's cascade; none does in the generated directories.)
  if (!slot) {
    a->flags = flags, a->result = -2;
    return;
  }
  const CodeRow &row = d.codeRows[slot - 1];
  // kinds is a bit set, 1 and 2, and a caller asking for one kind needs its bit. Flags of 0 take
  // the code whichever it has.
  if ((flags == 1 && !(row.kinds & 1)) || (flags == 2 && !(row.kinds & 2))) {
    a->flags = flags, a->result = -2;
    return;
  }
  // A code of both kinds carries two sets of details; the first is used unless kind 2 was asked
  // for.
  const bool first = row.kinds == 3 && flags != 2;
  const int form = first ? row.formFirst : row.formLast;
  const uint16_t ibanBank = first ? row.ibanBankFirst : row.ibanBankLast;
  const long kinds = row.kinds;
  const Society *society = !noRoll && row.society >= 0 ? &d.societies[row.society] : nullptr;

  // The account number's form.
  char accBuf[16];
  size_t n = accIn.size();
  std::memcpy(accBuf, accIn.data(), n);
  // Moves the last eight characters to the front, so n must be 8 or more.
  auto keepLast8 = [&]() {
    std::memmove(accBuf, accBuf + n - 8, 8);
    n = 8;
  };
  // Form 1 with a hyphen: 01-12345678 gives type 1 and account 12345678.
  if (n == 11) {
    if (form != 1 || accBuf[2] != '-') {
      a->flags = kinds, a->result = -14;
      return;
    }
    a->type = digit(accBuf[1]);
    keepLast8();
  }
  if (n == 10) {
    if (form == 1) {
      a->type = digit(accBuf[1]);
      // Without the hyphen, 0112345678 splits the same way.
      keepLast8();
    } else if (form == 2) {
      static const char *const kSuffix[] = {"00", "50", "51", "53", "54", "55", "56", "57", "80"};
      static const int kType[] = {0, 1, 7, 2, 8, 3, 6, 5, 6};
      int found = -1;
      for (int i = 0; i < 9; ++i)
        if (accBuf[8] == kSuffix[i][0] && accBuf[9] == kSuffix[i][1]) found = i;
      if (found < 0) {
        a->flags = kinds, a->result = -14;
        return;
      }
      // Form 2 has its suffix at the end: 1234567850 is account 12345678 of type 1. Cutting n to 8
      // drops the suffix.
      a->type = kType[found];
      n = 8;
    }
  }
  if (n == 9) {
    if (form == 1) {
      a->type = digit(accBuf[0]);
      keepLast8();
    } else if (form == 3) {
      // Form 3 puts the extra digit in the sort code: 089999 with 312345678 becomes 089993 with
      // 12345678. The weight rows are therefore looked up again further down when sc no longer
      // matches the code first found.
      sc[5] = accBuf[0];
      keepLast8();
    }
  }
  // Short numbers are filled with zeros in front: 1234567 becomes 01234567.
  if (n == 6 || n == 7) {
    const size_t pad = 8 - n;
    std::memmove(accBuf + pad, accBuf, n);
    std::memset(accBuf, '0', pad);
    n = 8;
  }
  // Catches every length no rule above has brought to eight, such as ten characters where the form
  // is neither 1 nor 2.
  if (n != 8) {
    a->flags = kinds, a->result = -14;
    return;
  }
  char acc[8];
  for (int i = 0; i < 8; ++i) {
    char c = accBuf[i];
    c = c == 'I' ? '1' : c == 'O' ? '0' : c;
    if (!isDigit(c)) {
      a->flags = kinds, a->result = -14;
      return;
    }
    acc[i] = c;
  }
  // Write-back.
  std::memcpy(a->sortCode, sc, 6);
  // Blanks the rest of the old text, so 08-99-99 comes back as 089999 and two spaces, its length
  // unchanged.
  for (size_t i = 6; i < 8 && i < scLen; ++i) a->sortCode[i] = ' ';
  std::memcpy(a->accountNo, acc, 8);
  for (size_t i = 8; i < 12 && i < accLen; ++i) a->accountNo[i] = ' ';
  // The eight digits have just overwritten the terminator of a shorter text, so it is set again.
  if (accLen < 8) a->accountNo[8] = '\0';
  a->flags = kinds;

  // The weight-table rows and the checks.
  const int32_t rowAt = std::memcmp(sc, "908932", 6) == 0 ? nextRow(d, 990601, 0)
                        : codeOf(sc) == code                 ? firstRowOf(d, row.interval)
                                                             : nextRow(d, codeOf(sc), 0);
  const int exception = rowAt >= 0 ? d.weightRows[rowAt].exception : 0;
  long result;
  bool checked = false;
  // With weight rows the 0 is provisional until runChecks. Without them a society's list decides
  // if there is one, and otherwise the result is 1, cannot be tested. Sort code 908991 is kept
  // from the weight check here.
  if (rowAt >= 0 && std::memcmp(sc, "908991", 6) != 0) {
    checked = true;
    result = 0;
  } else if (society && society->rollType != -1 && society->lists) {
    result = listedAmong(*society, acc) ? 0 : -14;
  } else {
    result = 1;
  }
  // Exception 6 passes such a number outright, for example 41234577: first digit 4 to 8, last two
  // digits equal. Neither the weights nor the society's rules are consulted.
  if (exception == 6 && acc[0] >= '4' && acc[0] <= '8' && acc[6] == acc[7]) {
    result = 0;
  } else {
    if (checked) {
      const int32_t v = codeOf(sc);
      // The list must be sorted by `from`. The replacement goes into sc after the write-back, so
      // the checks use it while the caller still sees the code as given.
      const Substitution *s = std::lower_bound(d.substitutions, d.substitutions + d.substitutionCount, v,
                                               [](const Substitution &x, int32_t k) { return x.from < k; });
      if (s != d.substitutions + d.substitutionCount && s->from == v) padded6(s->to, sc);
      result = runChecks(d, rowAt, kinds, sc, acc);
    }
    // A society that needs a roll number for this account answers -21 whatever the checks above
    // found, a failure included.
    if (society && society->rollType != -1 && (!society->lists || listedAmong(*society, acc))) {
      a->need = 1;
      a->result = -21;
      return;
    }
  }
  a->result = result;
  // Results 0 and 1 both get an IBAN; a batch line stops here.
  if ((result != 0 && result != 1) || !iban) return;

  // The IBAN.
  const bool irish = kinds == 2;
  putText(a->country, irish ? "Ireland" : "United Kingdom");
  // Without a bank code the country is still filled in and the IBAN stays empty.
  if (ibanBank == kNoIbanBank) return;
  const IbanBank &bank = d.ibanBanks[ibanBank];
  const char *cc = irish ? "IE" : "GB";
  Mod97 m;
  for (size_t i = 0; i < bank.len; ++i) m.character(bank.code[i]);
  // Taken from the written-back fields and not from sc and acc, which the substitution and the
  // exceptions may have changed by now.
  for (int i = 0; i < 6; ++i) m.digit(static_cast<unsigned>(digit(a->sortCode[i])));
  for (int i = 0; i < 8; ++i) m.digit(static_cast<unsigned>(digit(a->accountNo[i])));
  m.character(cc[0]);
  m.character(cc[1]);
  // The country letters and two zeros stand in for the first four characters at the end, as the
  // IBAN standard works out its check number.
  m.digit(0);
  m.digit(0);
  // The remainder is 0 to 96, so the check number is 2 to 98 and fits two digits.
  const unsigned check = 98 - m.value();
  char *p = a->iban;
  *p++ = cc[0], *p++ = cc[1], *p++ = static_cast<char>('0' + check / 10), *p++ = static_cast<char>('0' + check % 10);
  *p++ = ' ';
  std::memcpy(p, bank.code, bank.len), p += bank.len;
  *p++ = ' ';
  // The groups straddle the sort code and the account: 089999 and 66374958 are written as 0899
  // 9966 3749 58.
  std::memcpy(p, a->sortCode, 4), p += 4;
  *p++ = ' ';
  *p++ = a->sortCode[4], *p++ = a->sortCode[5], *p++ = a->accountNo[0], *p++ = a->accountNo[1];
  *p++ = ' ';
  std::memcpy(p, a->accountNo + 2, 4), p += 4;
  *p++ = ' ';
  *p++ = a->accountNo[6], *p++ = a->accountNo[7];
  *p = '\0';
}


// A foreign IBAN: its check number, country, pattern and parts.
void validateIban(const LimitData &d, AccountAnswer *a) {
  char compact[QEV_TEXT_SIZE];
  size_t n = 0;
  const size_t len = strnlen(a->iban, 255);
  Mod97 m;
  // The check number over the characters from the fifth on, then the first
  // four, spaces skipped.
  for (size_t i = 0; i < len; ++i) {
    const char c = a->iban[i];
    if (c == ' ') continue;
    if (!isDigit(c) && !isLetter(c)) {
      a->result = kUnsupported;
      return;
    }
    compact[n++] = c;
    if (n > 4) m.character(c);
  }
  // The country letters and check digits come last in the sum, though first in the text.
  for (size_t i = 0; i < 4 && i < n; ++i) m.character(compact[i]);
  // A correct IBAN leaves exactly 1.
  if (m.value() != 1) {
    a->result = -22;
    return;
  }
  const int c0 = upper(compact[0]) - 'A', c1 = upper(compact[1]) - 'A';
  // The two letters index a 26 by 26 table: DE is 3 * 26 + 4 = 82. A negative entry means the
  // country is not in the data.
  const int32_t at = d.hasIban && c0 >= 0 && c0 < 26 && c1 >= 0 && c1 < 26 ? d.ibanCountryOf[c0 * 26 + c1] : -1;
  if (at < 0) {
    a->result = -23;
    return;
  }
  const IbanCountry &c = d.ibanCountries[at];
  if ((upper(c.code[0]) == 'G' && upper(c.code[1]) == 'B') || (upper(c.code[0]) == 'I' && upper(c.code[1]) == 'E')) {
    a->result = kUnsupported;  // the account's own validation: validateUk
    return;
  }
  // The length and the first four characters are tested here, so the walk over the country's
  // format starts at character 4.
  bool ok = n == c.ibanLen && isLetter(compact[0]) && isLetter(compact[1]) && isDigit(compact[2]) && isDigit(compact[3]);
  size_t p = 4;
  for (size_t f = 0; f < c.formats && ok; ++f)
    for (size_t k = 0; k < c.lens[f] && ok; ++k, ++p) {
      if (p >= n) {
        ok = false;
        break;
      }
      const char ch = compact[p];
      // Type 0 takes letters and digits, 1 capitals only, 2 digits only, and any other type
      // accepts the character.
      ok = c.types[f] == 0 ? isDigit(ch) || isLetter(ch) : c.types[f] == 1 ? ch >= 'A' && ch <= 'Z'
                                                          : c.types[f] == 2 ? isDigit(ch)
                                                                            : true;
    }
  // The formats must use up the IBAN exactly, with no character left over.
  if (!ok || p != n) {
    a->result = -22;
    return;
  }
  auto part = [&](uint8_t start, uint8_t plen, size_t most) {
    // Positions count from 0 in the IBAN without spaces. 0 can mean "no such part" because the
    // country code always stands there.
    return start == 0 ? string_view() : string_view(compact + start, std::min<size_t>(std::min<size_t>(plen, most), n - start));
  };
  const string_view sortPart = part(c.sortStart, c.sortLen, 8), accountPart = part(c.accountStart, c.accountLen, 12),
                    typePart = part(c.typeStart, c.typeLen, 255);
  if (!(a->sortCode[0] == ' ' || a->sortCode[0] == '\0') || !(a->accountNo[0] == ' ' || a->accountNo[0] == '\0')) {
    a->result = kUnsupported;  // the agreement with given parts: not timed
    return;
  }
  // Blank first, then copy, so a part shorter than the field is padded with spaces.
  std::memset(a->sortCode, ' ', 8);
  std::memcpy(a->sortCode, sortPart.data(), sortPart.size());
  std::memset(a->accountNo, ' ', 12);
  std::memcpy(a->accountNo, accountPart.data(), accountPart.size());
  a->accountNo[12] = '\0';
  a->sortCode[8] = '\0';
  char *out = a->iban;
  // Rewrites the IBAN in groups of four from the compact copy, whatever spacing it came with.
  for (size_t i = 0; i < n; ++i) {
    if (i && i % 4 == 0) *out++ = ' ';
    *out++ = compact[i];
  }
  *out = '\0';
  long type = 0;
  // Characters other than digits are skipped, and a missing part gives type 0.
  for (char ch : typePart) type = isDigit(ch) ? type * 10 + digit(ch) : type;
  a->type = type;
  const string_view name = d.text(c.name);
  putText(a->country, name);
  a->need = 0;
  a->roll[0] = '\0';
  a->result = 0;
}

}  // namespace

// The iban field chooses the path, and validateUk writes its own IBAN into that field. A caller
// reusing an answer for another account must empty it first.
void validateAccount(const LimitData &d, AccountAnswer *a) {
  if (a->iban[0] != '\0')
    validateIban(d, a);
  else
    validateUk(d, a);
}

// ---- Cards -----------------------------------------------------------------------

namespace {

// Today's two-digit year and month, kept until the month ends.
struct Today {
  // Zero lies in the past, so a thread's first call always works out the month.
  time_t until = 0;
  int year = 0, month = 0;
};
// One copy a thread, so no lock is needed and each thread refreshes its own.
thread_local Today today;

void refresh() {
  struct timespec now;
  // The coarse clock is cheaper to read, and its error of a few milliseconds matters only at the
  // turn of a month.
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  if (now.tv_sec < today.until) return;
  struct tm t;
  localtime_r(&now.tv_sec, &t);
  today.year = t.tm_year + 1900 - 2000;
  today.month = t.tm_mon + 1;
  struct tm next = {};
  next.tm_year = t.tm_mon == 11 ? t.tm_year + 1 : t.tm_year;
  next.tm_mon = (t.tm_mon + 1) % 12;
  next.tm_mday = 1;
  next.tm_isdst = -1;
  // Midnight local time on the first of next month; December rolls into January of the next year.
  // With tm_isdst at -1, mktime settles summer time itself.
  today.until = mktime(&next);
}

bool allDigits(string_view s) {
  for (char c : s)
    if (!isDigit(c)) return false;
  // An empty text counts as all digits, so the caller tests the month for emptiness separately.
  return true;
}

}  // namespace

long validateCard(const LimitData &d, long revision, const char *number, const char *expiry) {
  if (!d.hasCards) return -4;
  // Null is read as an empty text. At most 30 characters of the number and 5 of the expiry are
  // looked at, which keeps the digits within their buffer.
  const string_view cn = trim(string_view(number ? number : "", number ? strnlen(number, 30) : 0));
  const string_view ex = trim(string_view(expiry ? expiry : "", expiry ? strnlen(expiry, 5) : 0));
  // A missing expiry is no error and skips all the date tests.
  if (!ex.empty()) {
    const size_t slash = ex.find('/');
    if (slash == string_view::npos) return -15;
    const string_view mm = trim(ex.substr(0, slash)), yy = trim(ex.substr(slash + 1));
    if (mm.empty() || !allDigits(mm) || !allDigits(yy)) return -15;
    int month = 0, year = 0;
    for (char c : mm) month = month * 10 + digit(c);
    for (char c : yy) year = year * 10 + digit(c);
    if (month < 1 || month > 12 || year > 99) return -15;
    refresh();
    if (year < today.year) return -16;
    // The order decides the code: a past year is -16, more than five years ahead is -15, and an
    // earlier month of this year is -16. A card is still good in its expiry month.
    if (year > today.year + 5) return -15;
    if (year == today.year && month < today.month) return -16;
  }
  char digits[32];
  size_t n = 0;
  for (char c : cn)
    if (c != ' ') digits[n++] = c;
  // The first six characters as a number (digits up to the first other).
  int32_t bin = 0;
  for (size_t i = 0; i < n && i < 6 && isDigit(digits[i]); ++i) bin = bin * 10 + digit(digits[i]);
  if (n > 0 && (digits[0] == '-' || digits[0] == '+')) return kUnsupported;
  // Revision 130 skips the check digit and the length, and answers from the range alone.
  if (revision != 130) {
    bool luhn = true;
    int sum = 0;
    for (size_t i = 0; i < n && luhn; ++i) {
      if (!isDigit(digits[i])) {
        luhn = false;
        break;
      }
      int v = digit(digits[i]);
      // Every second digit is doubled, counting from the one before the last: 4111111111111111
      // gives 8 + 7 * 2 + 8 * 1 = 30, which passes.
      if ((n - i) % 2 == 0) v = v * 2 > 9 ? v * 2 - 9 : v * 2;
      sum += v;
    }
    // Numbers beginning 564193 are let through with a wrong check digit.
    if ((!luhn || sum % 10 != 0) && bin != 564193) return -18;
  }
  const int32_t *s = d.cardStart;
  // i counts the intervals that start at or below bin, so the one holding it is i - 1, and 0 means
  // it lies below them all. A group of -1 marks a gap between ranges.
  const size_t i = static_cast<size_t>(std::upper_bound(s, s + d.cardIntervals, bin) - s);
  const int32_t g = i == 0 ? -1 : d.cardGroupOf[i - 1];
  if (g < 0) return -20;
  const CardGroup &group = d.cardGroups[g];
  if (revision == 130) return group.type;
  // A listed length of 0 accepts any length.
  for (int k = 0; k < group.lengthCount; ++k)
    if (group.lengths[k] == 0 || group.lengths[k] == static_cast<int32_t>(n)) return group.type;
  return -18;
}

// ---- Batch -------------------------------------------------------------------------

namespace {

// The client's message column for an account result, read once.
const char *messageOf(long code) {
  // The static is filled once, even with several threads calling. Code c sits at c + 64, so -14 is
  // at 50; codes outside -64 to 63 are looked up on each call.
  static const char *const *texts = [] {
    static const char *t[128];
    for (long c = -64; c < 64; ++c) t[c + 64] = qev_result_message(QEV_CALL_ACCOUNT, c);
    return t;
  }();
  return code >= -64 && code < 64 ? texts[code + 64] : qev_result_message(QEV_CALL_ACCOUNT, code);
}

// The reason column for the results a batch of well-formed six- and
// eight-digit lines without roll numbers can give; nullptr for any other (the limit does not
// cover it).
const char *reasonOf(long code, string_view sortCode, string_view accountNo) {
  static const char *const unknown = qev_reason_at(QEV_REASON_SORT_CODE_UNKNOWN)->name;
  static const char *const check = qev_reason_at(QEV_REASON_ACCOUNT_NO_CHECK)->name;
  static const char *const roll = qev_reason_at(QEV_REASON_ROLL_NUMBER_REQUIRED)->name;
  if (code == QEV_OK || code == QEV_CANNOT_TEST) return "";
  if (code == -2) return unknown;
  if (code == -21) return roll;  // a batch line gives no roll number
  // The check is named as the reason only when both numbers came out well formed, since -14 is
  // also given for an account number of the wrong shape.
  if (code == -14 && sortCode.size() == 6 && accountNo.size() == 8 &&
      accountNo.find_first_not_of("0123456789") == string_view::npos)
    return check;
  return nullptr;
}

void appendNumber(std::string *out, long v) {
  char t[24];
  size_t n = 0;
  // Negating as unsigned keeps the lowest long from overflowing.
  unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  // Runs at least once, so 0 is written as "0". The digits come out last first and are appended in
  // reverse.
  do {
    t[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) t[n++] = '-';
  while (n) out->push_back(t[--n]);
}

void appendField(std::string *out, string_view s) {
  // Only a field with a comma, quote or line break is quoted, and quotes inside are doubled: a"b
  // becomes "a""b".
  if (s.find_first_of(",\"\r\n") == string_view::npos) {
    out->append(s.data(), s.size());
    return;
  }
  out->push_back('"');
  for (char c : s) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

}  // namespace

bool batchLines(const LimitData &d, const char *begin, const char *end, long first, std::string *out) {
  AccountAnswer a;
  long number = first;
  for (const char *p = begin; p < end; ++number) {
    const char *eol = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    // The last line may lack its line end.
    if (!eol) eol = end;
    const char *comma = static_cast<const char *>(std::memchr(p, ',', static_cast<size_t>(eol - p)));
    // Takes only two plain, non-empty fields with one comma between them. Blank lines, quotes, a
    // carriage return at the end or text too long for the fields stop the part.
    if (!comma || comma == p || comma + 1 == eol || std::memchr(comma + 1, ',', static_cast<size_t>(eol - comma - 1)) ||
        std::memchr(p, '"', static_cast<size_t>(eol - p)) || eol[-1] == '\r' || comma - p > 254 || eol - comma > 255)
      return false;
    std::memcpy(a.sortCode, p, static_cast<size_t>(comma - p));
    a.sortCode[comma - p] = '\0';
    std::memcpy(a.accountNo, comma + 1, static_cast<size_t>(eol - comma - 1));
    a.accountNo[eol - comma - 1] = '\0';
    // The answer is reused from line to line, so what the last line left in it is cleared.
    a.roll[0] = a.iban[0] = '\0';
    a.flags = 0;
    validateUk(d, &a, false);
    if (a.result == kUnsupported) return false;
    appendNumber(out, number);
    out->push_back(',');
    appendNumber(out, a.result);
    out->push_back(',');
    // The write-back pads with blanks, which are trimmed off again for the output.
    appendField(out, trim(a.sortCode));
    out->push_back(',');
    appendField(out, trim(a.accountNo));
    out->push_back(',');
    appendField(out, messageOf(a.result));
    out->push_back(',');
    const char *reason = reasonOf(a.result, trim(a.sortCode), trim(a.accountNo));
    // By now part of the line is in `out`, so after a false return its contents are not to be
    // used.
    if (!reason) return false;
    appendField(out, reason);
    out->push_back('\n');
    p = eol + 1;
  }
  return true;
}

bool batch(const LimitData &d, const char *begin, const char *end, int threads, std::string *out) {
  out->assign("line,result,normalised_sort_code,normalised_account_no,message,reason\n");
  threads = std::max(1, threads);
  // Cut the input at line ends, count the lines before each part.
  std::vector<const char *> cuts = {begin};
  for (int t = 1; t < threads; ++t) {
    const char *at = begin + (end - begin) * t / threads;
    // A long line can carry the previous cut past this thread's share; starting no earlier keeps
    // the cuts in order, and a part may then be empty.
    at = std::max(at, cuts.back());
    const char *eol = static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    // Each cut falls just after a line end, so no line is split between threads. For four threads
    // and 1000 bytes the searches start at 250, 500 and 750.
    cuts.push_back(eol ? eol + 1 : end);
  }
  cuts.push_back(end);
  // Lines are numbered from 1 across the whole input, so each part needs the count of line ends
  // before it.
  std::vector<long> firstLine(threads, 1);
  for (int t = 1; t < threads; ++t)
    firstLine[t] = firstLine[t - 1] + std::count(cuts[t - 1], cuts[t], '\n');
  std::vector<std::string> parts(threads);
  // char and not bool: vector<bool> packs its flags into shared bytes, and threads setting
  // neighbouring ones would race.
  std::vector<char> ok(threads, 0);
  // Fills the static message and reason texts before the workers start, so none of them waits on
  // another for it.
  messageOf(0);
  reasonOf(-2, {}, {});
  auto run = [&](int t) {
    parts[t].reserve(static_cast<size_t>(cuts[t + 1] - cuts[t]) * 4);
    ok[t] = batchLines(d, cuts[t], cuts[t + 1], firstLine[t], &parts[t]);
  };
  if (threads == 1) {
    run(0);
  } else {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(run, t);
    for (std::thread &w : workers) w.join();
  }
  // Joined in input order, however the threads finished. On a false return `out` may already hold
  // the heading and earlier parts.
  for (int t = 0; t < threads; ++t) {
    if (!ok[t]) return false;
    out->append(parts[t]);
  }
  return true;
}

}  // namespace qevlimit
