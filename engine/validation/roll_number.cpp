// Roll-number format rules, by the rule code of the society's row.
#include <cstring>

#include "../text/chars.h"
#include "building_society.h"

namespace qev {

namespace {

// Every character of str at offsets start..end passes `test`; the range is
// inside the text.
template <class Test>
long portion(const char *str, long start, long end, Test test) {
  // An empty range passes before the text is looked at, even when str is null. Rule 22 relies on
  // this: for an empty roll number it asks for digits 1 to 0.
  if (start > end) return 1;
  if (!str || start < 0) return 0;
  // Starts at offset 0 rather than at start, so a terminator lying before the range is met first
  // and nothing beyond it is read.
  for (long i = 0; i <= end; ++i) {
    if (str[i] == '\0') return 0;  // the range runs past the end of the text
    if (i >= start && !test(str[i])) return 0;
  }
  return 1;
}

// Pattern tests over positions counted from 1, as the rules are written.
struct Roll {
  const char *s;
  size_t len;
  bool digits(long from, long to) const { return isdigitPortion(s, from - 1, to - 1) != 0; }
  bool letters(long from, long to) const { return isalphaPortion(s, from - 1, to - 1) != 0; }
  // Unchecked: the rules compare the length before they come here, so pos stays within the text.
  char at(long pos) const { return s[pos - 1]; }
  bool is(long pos, char c) const { return at(pos) == c; }
  bool letterAt(long pos) const { return isLetter(at(pos)); }
  bool digitOrX(long pos) const { return isDigit(at(pos)) || at(pos) == 'X'; }
  bool allDigits(size_t n) const { return len == n && digits(1, static_cast<long>(n)); }
};

// The forms of rule 20.
bool rule20(const Roll &r) {
  switch (r.len) {
    case 10:
      return r.digits(1, 6) && r.is(7, '-') && r.digits(8, 10);
    case 15:
      return r.digits(1, 2) && r.is(3, '-') && r.digits(4, 9) && r.is(10, '-') && r.digits(11, 15);
    case 17:
      return r.digits(1, 3) && r.is(4, '-') && r.digits(5, 5) && r.is(6, '-') && r.digits(7, 14) &&
             r.is(15, '-') && r.digits(16, 17);
    default:
      return false;
  }
}

// Three letters, seven digits, three letters (13 characters).
bool lettersDigitsLetters13(const Roll &r) {
  return r.len == 13 && r.letters(1, 3) && r.digits(4, 10) && r.letters(11, 13);
}

// Rule 22: the number right-aligned in ten characters, leading zeros gone,
// written from the digits so that no value can overflow.
void rightAlignNumber(char *rollNo, size_t size) {
  const size_t len = std::strlen(rollNo);
  size_t lead = 0;
  while (lead + 1 < len && rollNo[lead] == '0') ++lead;
  char digits[16];
  size_t n = 0;
  if (len == 0) {
    digits[n++] = '0';
  } else {
    for (size_t i = lead; i < len && n < 10; ++i) digits[n++] = rollNo[i];
  }
  // With 00123, lead is 2 and n is 3, so 123 lands at offsets 7 to 9 behind seven spaces. Empty
  // text becomes nine spaces and a 0.
  char out[16];
  std::memset(out, ' ', 10);
  std::memcpy(out + 10 - n, digits, n);
  out[10] = '\0';
  // A buffer of 11 bytes or more takes all ten characters; a smaller one takes the first size - 1.
  // A size of 0 would wrap here, so callers must exclude it.
  const size_t keep = size > 10 ? 10 : size - 1;
  std::memcpy(rollNo, out, keep);
  rollNo[keep] = '\0';
}

bool check(char *rollNo, unsigned rule, size_t size) {
  // r points into the caller's buffer and keeps the length measured here, so a case that changes
  // the text must set r.len again before testing it.
  Roll r{rollNo, std::strlen(rollNo)};
  switch (rule) {
    case 2:
      return r.len == 12 && std::strchr("ADHKRWX", r.at(1)) && r.at(1) != '\0' && r.digits(2, 9) &&
             r.letters(10, 12);
    case 3:
    case 16:
      return r.allDigits(8);
    case 4:
    case 28:
      return r.allDigits(10);
    case 5:
      return r.allDigits(11);
    case 6:
      return r.len == 12 && r.digits(1, 3) && r.letterAt(4) && (r.letterAt(5) || r.is(5, ' ')) &&
             r.digits(6, 11) && r.letterAt(12);
    case 7:
      return r.len == 11 && r.digits(1, 3) && r.letterAt(4) && (r.letterAt(5) || r.is(5, ' ')) &&
             r.digits(6, 11);
    case 9:
      return r.allDigits(8) || r.allDigits(9);
    case 10:
      return r.allDigits(16);
    case 11:
      if (r.len == 10) return r.digits(1, 9) && r.digitOrX(10);
      return r.len == 11 && r.digits(1, 9) && r.is(10, 'X') && r.digits(11, 11);
    case 12:
      return r.len == 10 && r.digits(1, 9) && r.digitOrX(10);
    case 13:
      return r.allDigits(6) || r.allDigits(9);
    case 14:
      return r.allDigits(9);
    case 15:
      if (r.len == 12) return r.letters(1, 2) && r.digits(3, 9) && r.letters(10, 12);
      return lettersDigitsLetters13(r);
    case 17:
    case 26:
      return lettersDigitsLetters13(r);
    case 18:
      return r.allDigits(10) && (r.is(1, '2') || r.is(1, '5'));
    case 19:
      if (rule20(r)) return true;
      if (r.len == 13) return r.digits(1, 4) && r.is(5, '/') && r.digits(6, 13);
      return r.len == 14 && r.digits(1, 4) && r.is(5, '/') && r.digits(6, 14);
    case 20:
      return rule20(r);
    case 21:
      if (r.len == 9) return r.digits(1, 9);
      return r.len == 13 && r.letters(11, 13) &&
             ((r.letters(1, 3) && r.digits(4, 10)) || (r.letterAt(1) && r.digits(3, 10)));
    case 22:
      // The digits are tested before anything is written, so a rejected text stays as it was. An
      // empty text passes and becomes a right-aligned 0.
      if (r.len > 10 || !r.digits(1, static_cast<long>(r.len))) return false;
      rightAlignNumber(rollNo, size);
      return true;
    case 23:
      // A trailing -01 is cut from the caller's text, turning 12345678-01 into 12345678. The cut
      // stays even when the eight characters left are not all digits.
      if (r.len == 11 && std::strcmp(rollNo + 8, "-01") == 0) {
        rollNo[8] = '\0';
        r.len = 8;
      }
      return r.allDigits(8);
    case 24:
      if (r.len == 12) return r.digits(1, 4) && r.is(5, '-') && r.digits(6, 10) && r.is(11, '-') && r.digitOrX(12);
      return r.len == 10 && r.digits(1, 9) && r.digitOrX(10);
    case 25:
      if (r.len == 8 && size >= 2) {
        // "0" in front, cut to the buffer.
        const size_t keep = size > 9 ? 9 : size - 1;
        // Source and target overlap, hence memmove. With a buffer of 10 bytes or more, 12345678
        // becomes 012345678; with 9, keep is 8 and the length test below fails. The shift precedes
        // the digit test, so rejected text is changed too.
        std::memmove(rollNo + 1, rollNo, keep - 1);
        rollNo[0] = '0';
        rollNo[keep] = '\0';
        r.len = keep;
      }
      return r.allDigits(9);
    default:  // 0, 1, 8, 27 and codes outside 2-28: any roll number
      return true;
  }
}

}  // namespace

long isalphaPortion(const char *str, long start, long end) { return portion(str, start, end, isLetter); }

long isdigitPortion(const char *str, long start, long end) { return portion(str, start, end, isDigit); }

// Returns 1 when the text fits the rule, otherwise 0. Rules 22, 23 and 25 may rewrite rollNo in
// place, so it must be writable and rollNoSize must count the whole buffer, terminator included.
long ValidateRollNumber(char *rollNo, ValidationBuildingRec validationRecord, size_t rollNoSize) {
  if (!rollNo || rollNoSize == 0) {
    // A missing buffer is judged as empty text, in a scratch array because rule 22 writes to it.
    // Rule 22 and the default case accept it; the other rules need a longer text.
    char empty[16] = "";
    return check(empty, validationRecord.rollNumber, sizeof empty) ? 1 : 0;
  }
  return check(rollNo, validationRecord.rollNumber, rollNoSize) ? 1 : 0;
}

}  // namespace qev
