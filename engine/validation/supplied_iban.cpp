// A supplied IBAN, the first part of ValidateAcc3: its check digits, its
// country's row, length and pattern, the agreement of its embedded parts
// with the caller's sort code and account number, and the texts written
// back.
//
// With the country table kept in the snapshot the check number is taken
// over the compact form as it is made and the pattern is checked position
// by position against the row's laid-out classes; otherwise (and with the
// switch tuning.ibanRows off) the text's own check number, the file's row
// and the row's elements one after the other.  Both give the same answers.
#include <cstdlib>
#include <cstring>

#include "../text/chars.h"
#include "../text/primitives.h"
#include "../tuning.h"
#include "account.h"
#include "iban.h"

namespace qev {

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kLittleEndian = true;
#else
constexpr bool kLittleEndian = false;
#endif

constexpr size_t kCallerText = 255;  // the callers' buffers hold 255 characters and a NUL
constexpr size_t kIbanSortChars = 8;
constexpr size_t kIbanAccountChars = 12;

// Character classes of a country's format elements; any other value allows
// any character.
constexpr int kLetterOrDigitClass = 0;
constexpr int kCapitalLetterClass = 1;
constexpr int kDigitClass = 2;

// A part of the compact form: `n` characters from `at`; n is 0 when it is
// empty.
struct Part {
  size_t at = 0, n = 0;
};

// `len` characters of the compact form from `start`, at most `max` of
// them; empty when start is 0 or the part lies outside the text.
Part ibanPart(size_t compactLen, long start, long len, size_t max) {
  Part p;
  if (start <= 0 || len <= 0 || static_cast<size_t>(start) >= compactLen) return p;
  p.at = static_cast<size_t>(start);
  p.n = static_cast<size_t>(len);
  if (p.n > compactLen - p.at) p.n = compactLen - p.at;
  if (p.n > max) p.n = max;
  return p;
}

// Whether the caller's text, as the comparison reads it, occurs within the
// part.
bool occursIn(const char *compact, Part part, const char *given) {
  char text[kAccountTextSize];
  std::memcpy(text, compact + part.at, part.n);
  text[part.n] = '\0';
  return std::strstr(text, given) != nullptr;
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

bool countryAndCheckDigits(const char *compact) {
  return isLetter(compact[0]) && isLetter(compact[1]) && isDigit(compact[2]) && isDigit(compact[3]) &&
         possibleCheckDigits(compact[2], compact[3]);
}

bool matchesFormat(const char *compact, size_t len, const ibanData &rec) {
  if (rec.ibanLen < 0 || len != static_cast<size_t>(rec.ibanLen) || len < 4) return false;
  if (!countryAndCheckDigits(compact)) return false;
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

// The high bit of each byte of w that is below 128 and from lo to hi.
uint64_t bytesWithin(uint64_t w, unsigned lo, unsigned hi) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t low = w & ~kHigh;  // no sum below carries out of its byte
  return (low + (0x80 - lo) * kOnes) & ~(low + (0x7F - hi) * kOnes) & ~w & kHigh;
}

// matchesFormat over a laid-out row, a word of the compact form at a time
// (`compact` holds the row's words: its bytes after `len` are of no
// matter).
bool matchesRow(const char *compact, size_t len, const IbanCountryRow &row) {
  if (!row.formatFits || len != static_cast<size_t>(row.data.ibanLen) || !countryAndCheckDigits(compact)) return false;
  uint64_t refused = 0;
  for (int i = 0; i < row.words; ++i) {
    uint64_t w;
    std::memcpy(&w, compact + 8 * i, 8);
    const IbanFormatWord &f = row.format[i];
    const uint64_t digits = bytesWithin(w, '0', '9');
    refused |= f.onlyDigits & ~digits;
    // Most words hold digits only; the others ask for the letters too.
    if (f.onlyCapitals) refused |= f.onlyCapitals & ~bytesWithin(w, 'A', 'Z');
    if (f.onlyLettersOrDigits) refused |= f.onlyLettersOrDigits & ~(digits | bytesWithin(w | 0x2020202020202020ull, 'a', 'z'));
  }
  return refused == 0;
}

// The caller's text `chars` wide, trimmed, into out (kAccountTextSize).
void callerText(const char *text, size_t chars, char *out) {
  const size_t n = strnlen(text, chars);
  std::memcpy(out, text, n);
  out[n] = '\0';
  trim(out);
}

// The caller's sort code as the IBAN comparison reads it: the first 10
// characters, trimmed, an 8-character form with "-" or space separators at
// the third and sixth characters reduced to six digits.
void callerSortCode(const char *sortCode, char *out) {
  callerText(sortCode, 10, out);
  if (std::strlen(out) == 8 && ((out[2] == '-' && out[5] == '-') || (out[2] == ' ' && out[5] == ' '))) {
    const char six[6] = {out[0], out[1], out[3], out[4], out[6], out[7]};
    std::memcpy(out, six, 6);
    out[6] = '\0';
  }
}

// `width` spaces over the start of dest, which is empty or begins with a
// space, with the part (at most width characters) over their start; a
// shorter text is ended after them.
// (`compact` holds at least `width` characters from the part's start.)
void fillFromIban(char *dest, size_t width, const char *compact, Part part) {
  const size_t had = dest[0] ? strnlen(dest, width) : 0;
  if (kLittleEndian && (width == 8 || width == 12)) {
    // Eight (and four) bytes at a time, those after the part made spaces.
    auto blend = [](uint64_t w, size_t keep) {
      const uint64_t kept = keep >= 8 ? ~0ull : (uint64_t{1} << (8 * keep)) - 1;
      return (w & kept) | (0x2020202020202020ull & ~kept);
    };
    uint64_t w;
    std::memcpy(&w, compact + part.at, 8);
    w = blend(w, part.n);
    std::memcpy(dest, &w, 8);
    if (width == 12) {
      uint32_t tail;
      std::memcpy(&tail, compact + part.at + 8, 4);
      const uint32_t t = static_cast<uint32_t>(blend(tail, part.n > 8 ? part.n - 8 : 0));
      std::memcpy(dest + 8, &t, 4);
    }
  } else {
    std::memset(dest, ' ', width);
    std::memcpy(dest, compact + part.at, part.n);
  }
  if (had < width) dest[width] = '\0';
}

// Whether one of the four bytes of w is a space.
bool spaceAmong(uint32_t w) {
  const uint32_t x = w ^ 0x20202020u;  // a space becomes a zero byte
  return ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
}

// The first `n` characters of `text` without their spaces into `compact`;
// their number.  Groups of four characters without a space, each followed
// by at most one space (the usual forms, grouped or not), go a word at a
// time.
size_t compactForm(const char *text, size_t n, char *compact) {
  size_t len = 0, i = 0;
  while (i + 4 <= n) {
    uint32_t w;
    std::memcpy(&w, text + i, 4);
    if (spaceAmong(w)) break;
    std::memcpy(compact + len, &w, 4);
    len += 4;
    i += 4;
    if (i < n && text[i] == ' ') ++i;
  }
  for (; i < n; ++i) {
    compact[len] = text[i];
    len += text[i] != ' ';
  }
  return len;
}

// The compact form in groups of four separated by single spaces, over the
// caller's text.
void writeGrouped(const char *compact, size_t len, char *iban) {
  size_t out = 0, i = 0;
  for (; i + 4 < len; i += 4, out += 5) {
    std::memcpy(iban + out, compact + i, 4);
    iban[out + 4] = ' ';
  }
  for (; i < len; ++i) iban[out++] = compact[i];
  iban[out] = '\0';
}

// A space among the second to fourth characters ("GB 82 WEST ..."): the
// paper form's grouping put in the wrong place.  The check digits are then
// read from the IBAN without its spaces, as they are everywhere after the
// fourth character; a leading space is the caller's to trim.
bool spaceInCountryAndCheck(const char *iban) {
  if (iban[0] == ' ' || !iban[0]) return false;
  return iban[1] == ' ' || (iban[1] && (iban[2] == ' ' || (iban[2] && iban[3] == ' ')));
}

bool isHomeCountry(const char *code) {
  const char a = toUpperChar(code[0]), b = toUpperChar(code[1]);
  return (a == 'G' && b == 'B') || (a == 'I' && b == 'E');
}

// The row of the IBAN's country: from the kept table, or as read from the
// file.
struct FoundRow {
  const ibanData *data = nullptr;
  const IbanCountryRow *laidOut = nullptr;  // with the kept table
  size_t nameLength = 0;
  bool home = false;
};

}  // namespace

long checkSuppliedIban(const tlsType *S, char *sortCode, char *accountNo, long *typeOfAccountCode, char *rollNumber,
                       long *needRollNumber, char *iban, char *countryName, bool *answered) {
  *answered = false;
  const size_t textLength = strnlen(iban, kCallerText);
  char compact[kAccountTextSize + 8];  // and a word of zeros after it
  const size_t len = compactForm(iban, textLength, compact);
  std::memset(compact + len, 0, 8);
  const bool fromCompact = spaceInCountryAndCheck(iban);
  const char *checked = fromCompact ? compact : iban;

  const IbanCountries *kept = switchedOn(tuning.ibanRows) ? keptIbanCountries(S) : nullptr;
  FoundRow row;
  ibanData scratch;
  if (kept) {
    // The text read from the compact form: the characters the check moves
    // to the end are its first four, or those of the first four of the
    // text when that begins with a space.
    size_t front = len < 4 ? len : 4;
    if (!fromCompact && iban[0] == ' ') {
      front = 0;
      for (size_t i = 0; i < 4 && i < textLength; ++i) front += iban[i] != ' ';
    }
    long sum = compactIbanChecksum(compact, len, front);
    if (sum < 0) sum = calcIBANChecksum(checked);
    if (sum != 1) return QEV_ERR_IBAN;
    const IbanCountryRow *r = keptIbanCountry(kept, checked[0], checked[1]);
    if (!r) return QEV_ERR_IBAN_COUNTRY;
    if (!matchesRow(compact, len, *r)) return QEV_ERR_IBAN;
    row.data = &r->data;
    row.laidOut = r;
    row.nameLength = r->nameLength;
    row.home = r->home;
  } else {
    if (calcIBANChecksum(checked) != 1) return QEV_ERR_IBAN;
    std::memset(&scratch, 0, sizeof scratch);
    if (findIbanRecord(checked, &scratch, S) < 0) return QEV_ERR_IBAN_COUNTRY;
    if (!matchesFormat(compact, len, scratch)) return QEV_ERR_IBAN;
    row.data = &scratch;
    row.nameLength = strnlen(scratch.countryName, kCallerText);
    row.home = isHomeCountry(scratch.countryCode);
  }
  const ibanData &rec = *row.data;

  const Part sortPart = ibanPart(len, rec.sortStart, rec.sortLen, kIbanSortChars);
  const Part accountPart = ibanPart(len, rec.accountStart, rec.accountLen, kIbanAccountChars);

  char given[kAccountTextSize];
  if (sortCode && sortCode[0] != ' ' && sortCode[0] && sortPart.n) {
    callerSortCode(sortCode, given);
    if (!occursIn(compact, sortPart, given)) return QEV_ERR_IBAN_MISMATCH;
  }
  if (accountNo && accountNo[0] != ' ' && accountNo[0] && accountPart.n) {
    callerText(accountNo, kIbanAccountChars, given);
    if (!occursIn(compact, accountPart, given)) return QEV_ERR_IBAN_MISMATCH;
  }
  if (sortCode && (!sortCode[0] || sortCode[0] == ' ')) fillFromIban(sortCode, kIbanSortChars, compact, sortPart);
  if (accountNo && (!accountNo[0] || accountNo[0] == ' ')) fillFromIban(accountNo, kIbanAccountChars, compact, accountPart);

  // The pattern held, so the text is the row's length, at most 127
  // characters: with 31 spaces it fits the caller's buffer.
  writeGrouped(compact, len, iban);

  const Part typePart = ibanPart(len, rec.typeStart, rec.typeLen, kAccountTextSize - 1);
  if (typePart.n) {
    char type[kAccountTextSize];
    std::memcpy(type, compact + typePart.at, typePart.n);
    type[typePart.n] = '\0';
    *typeOfAccountCode = std::atol(type);
  } else {
    *typeOfAccountCode = 0;
  }
  if (countryName) {
    std::memcpy(countryName, rec.countryName, row.nameLength);
    countryName[row.nameLength] = '\0';
  }
  if (row.home) return QEV_OK;  // the account's own validation follows
  *needRollNumber = 0;
  if (rollNumber) rollNumber[0] = '\0';
  *answered = true;
  return QEV_OK;
}

}  // namespace qev
