// Account validation with IBANs: a supplied IBAN is checked against its
// country's format and the account it embeds; a valid UK or Irish account
// gets its IBAN built from the branch's bank code.
#include <cstdlib>
#include <cstring>

#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../text/chars.h"
#include "../text/primitives.h"
#include "account.h"
#include "home_iban.h"
#include "iban.h"
#include "sort_code_branches.h"

namespace qev {

namespace {

constexpr size_t kCallerText = 255;  // the callers' buffers hold 255 characters and a NUL
constexpr size_t kIbanSortChars = 8;
constexpr size_t kIbanAccountChars = 12;

// With testNumbers, the test branches' IBANs take the bank code of this
// text (its first four letters).
constexpr char kTestBankCode[] = "TESTB";

// Character classes of a country's format elements; any other value allows
// any character.
constexpr int kLetterOrDigitClass = 0;
constexpr int kCapitalLetterClass = 1;
constexpr int kDigitClass = 2;

// `len` characters of `compact` from `start`, at most `max` of them, into
// `out`; empty when start is 0 or the part lies outside the text.
void ibanPart(const char *compact, size_t compactLen, long start, long len, size_t max, char *out) {
  out[0] = '\0';
  if (start <= 0 || len <= 0 || static_cast<size_t>(start) >= compactLen) return;
  size_t n = static_cast<size_t>(len);
  if (n > compactLen - static_cast<size_t>(start)) n = compactLen - static_cast<size_t>(start);
  if (n > max) n = max;
  std::memcpy(out, compact + start, n);
  out[n] = '\0';
}

bool inClass(char c, int type) {
  switch (type) {
    case kLetterOrDigitClass: return isLetterOrDigit(c);
    case kCapitalLetterClass: return isUpperLetter(c);
    case kDigitClass: return isDigit(c);
    default: return true;
  }
}

// Check digits run from 02 to 98: 00, 01 and 99 give the remainder of 97,
// 98 and 02, so the modulus check alone lets them through, but no IBAN
// carries them.
bool possibleCheckDigits(char tens, char units) {
  return !(tens == '0' && (units == '0' || units == '1')) && !(tens == '9' && units == '9');
}

bool matchesFormat(const char *compact, size_t len, const ibanData &rec) {
  if (rec.ibanLen < 0 || len != static_cast<size_t>(rec.ibanLen) || len < 4) return false;
  if (!isLetter(compact[0]) || !isLetter(compact[1]) || !isDigit(compact[2]) || !isDigit(compact[3])) return false;
  if (!possibleCheckDigits(compact[2], compact[3])) return false;
  size_t pos = 4;
  const int formats = rec.formats < 0 ? 0 : (rec.formats > kMaxIbanFormats ? kMaxIbanFormats : rec.formats);
  for (int e = 0; e < formats; ++e) {
    const long n = rec.formatLen[e];
    if (n < 0 || pos + static_cast<size_t>(n) > len) return false;
    for (long i = 0; i < n; ++i)
      if (!inClass(compact[pos + static_cast<size_t>(i)], rec.formatType[e])) return false;
    pos += static_cast<size_t>(n);
  }
  return pos == len;
}

// The caller's text `chars` wide, trimmed, into out (kAccountTextSize).
void callerText(const char *text, size_t chars, char *out) {
  const size_t n = strnlen(text, chars);
  std::memcpy(out, text, n);
  out[n] = '\0';
  trim(out);
}

// The caller's sort code as the IBAN comparison reads it: the first 10
// characters, trimmed, an 8-character separated form reduced to six digits.
void callerSortCode(const char *sortCode, char *out) {
  callerText(sortCode, 10, out);
  if (std::strlen(out) == 8 && ((out[2] == '-' && out[5] == '-') || (out[2] == ' ' && out[5] == ' '))) {
    const char six[6] = {out[0], out[1], out[3], out[4], out[6], out[7]};
    std::memcpy(out, six, 6);
    out[6] = '\0';
  }
}

// `width` spaces over the start of dest with `part` over their start; a
// shorter text is ended after them.
void fillFromIban(char *dest, size_t width, const char *part) {
  const size_t had = strnlen(dest, width);
  std::memset(dest, ' ', width);
  std::memcpy(dest, part, strnlen(part, width));
  if (had < width) dest[width] = '\0';
}

void putText(char *dest, const char *text) {
  if (!dest) return;
  const size_t n = strnlen(text, kCallerText);
  std::memcpy(dest, text, n);
  dest[n] = '\0';
}

// A space among the second to fourth characters ("GB 82 WEST ..."): the
// paper form's grouping put in the wrong place.  The check digits are then
// read from the IBAN without its spaces, as they are everywhere after the
// fourth character; a leading space is the caller's to trim.
bool spaceInCountryAndCheck(const char *iban) {
  if (iban[0] == ' ') return false;
  for (size_t i = 1; i < 4 && iban[i]; ++i)
    if (iban[i] == ' ') return true;
  return false;
}

bool isHomeCountry(const char *code) {
  const char a = toUpperChar(code[0]), b = toUpperChar(code[1]);
  return (a == 'G' && b == 'B') || (a == 'I' && b == 'E');
}

}  // namespace

const char *ibanBankCodeOfName(const char *name) {
  static const struct {
    const char *name;
    const char *code;
  } kBanks[] = {
      {"BANK OF IRELAND", "BOFI"}, {"ALLIED IRISH", "AIBK"}, {"AIB BANK", "AIBK"},
      {"BNP PARIBAS", "BNPA"}, {"BANK OF SCOTLAND", "BOSI"}, {"CENTRAL BANK & FINANCIAL SERVICES", "IRCE"},
      {"FIRST TRUST", "FTBK"}, {"FIRST ACTIVE", "FBSI"}, {"NORTHERN BANK", "DABA"},
      {"NATIONAL IRISH BANK", "DABA"}, {"PERMANENT TSB", "IPBS"}, {"ULSTER BANK", "ULSB"},
  };
  if (!name) return nullptr;
  for (const auto &b : kBanks)
    if (std::strstr(name, b.name)) return b.code;
  return nullptr;
}

long validateAcc3(tlsType *S, long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                  char *rollNumber, long *needRollNumber, char *iban, char *countryName) {
  long localFlags = 0, localType = 0, localNeed = 0;
  if (!flags) flags = &localFlags;
  if (!typeOfAccountCode) typeOfAccountCode = &localType;
  if (!needRollNumber) needRollNumber = &localNeed;

  // A blocked engine is reported by the account check below, which then
  // tries the frame again.
  const bool framed = operationFrame(S, Request::New) == QEV_OK;

  if (iban && iban[0]) {
    char compact[kAccountTextSize];
    size_t len = 0;
    for (size_t i = 0; iban[i] && i < kCallerText; ++i)
      if (iban[i] != ' ') compact[len++] = iban[i];
    compact[len] = '\0';
    const char *checked = spaceInCountryAndCheck(iban) ? compact : iban;
    if (calcIBANChecksum(checked) != 1) return QEV_ERR_IBAN;
    ibanData rec;
    std::memset(&rec, 0, sizeof rec);
    if (findIbanRecord(checked, &rec, S) < 0) return QEV_ERR_IBAN_COUNTRY;
    if (!matchesFormat(compact, len, rec)) return QEV_ERR_IBAN;

    char sortPart[kAccountTextSize], accountPart[kAccountTextSize], typePart[kAccountTextSize];
    ibanPart(compact, len, rec.sortStart, rec.sortLen, kIbanSortChars, sortPart);
    ibanPart(compact, len, rec.accountStart, rec.accountLen, kIbanAccountChars, accountPart);
    ibanPart(compact, len, rec.typeStart, rec.typeLen, kAccountTextSize - 1, typePart);

    char given[kAccountTextSize];
    if (sortCode && sortCode[0] != ' ' && sortCode[0] && sortPart[0]) {
      callerSortCode(sortCode, given);
      if (!std::strstr(sortPart, given)) return QEV_ERR_IBAN_MISMATCH;
    }
    if (accountNo && accountNo[0] != ' ' && accountNo[0] && accountPart[0]) {
      callerText(accountNo, kIbanAccountChars, given);
      if (!std::strstr(accountPart, given)) return QEV_ERR_IBAN_MISMATCH;
    }
    if (sortCode && (!sortCode[0] || sortCode[0] == ' ')) fillFromIban(sortCode, kIbanSortChars, sortPart);
    if (accountNo && (!accountNo[0] || accountNo[0] == ' ')) fillFromIban(accountNo, kIbanAccountChars, accountPart);

    // Grouped in fours: at most 127 characters and 31 spaces.
    size_t out = 0;
    for (size_t i = 0; i < len && out + 2 < kCallerText; ++i) {
      if (i && i % 4 == 0) iban[out++] = ' ';
      iban[out++] = compact[i];
    }
    iban[out] = '\0';

    *typeOfAccountCode = typePart[0] ? std::atol(typePart) : 0;
    putText(countryName, rec.countryName);
    if (!isHomeCountry(rec.countryCode)) {
      *needRollNumber = 0;
      if (rollNumber) rollNumber[0] = '\0';
      return QEV_OK;
    }
  }

  CurrentBranch branch;
  const long result =
      validateAcc2(S, flags, sortCode, accountNo, typeOfAccountCode, rollNumber, needRollNumber, framed, &branch);
  if (result != QEV_OK && result != QEV_CANNOT_TEST) return result;

  const bool irish = *flags == QEV_ACC_IRISH;
  const char *country = irish ? "IE" : "GB";
  putText(countryName, irish ? "Ireland" : "United Kingdom");

  // The bank code: of the branch's BIC, or of its owner bank's name.
  char bankCode[5];
  if (S->options.testNumbers && S->returnPos >= kTestRecordKey) {
    std::memcpy(bankCode, kTestBankCode, 4);
    bankCode[4] = '\0';
  } else if (!currentIbanBank(branch, S, bankCode)) {
    return result;
  }
  if (!iban || !sortCode || !accountNo) return result;

  // sortCode and accountNo now start with their six and eight digits.
  buildHomeIban(country, bankCode, sortCode, accountNo, iban);
  return result;
}

}  // namespace qev
