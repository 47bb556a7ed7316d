// ISO 7064 modulus 97-10 over texts of any length, in pieces that keep every
// step within 32 bits.
#include <cstdio>
#include <cstring>

#include "../text/chars.h"
#include "../text/digit_words.h"
#include "iban.h"
#include "table_cache.h"

namespace qev {

namespace {

constexpr long kModulus = 97;
constexpr size_t kFirstPiece = 9;  // digits of the first piece
constexpr size_t kNextPiece = 7;   // digits appended to the remainder for each further piece
// A letter stands for its value from A = 10 to Z = 35: its code less this.
constexpr int kLetterValueOffset = 'A' - 10;

// The pieces as written: the remainder so far as text, the next piece
// appended, the whole read as atol reads it.  Only texts with characters
// other than digits need this.
long piecewiseAsText(const char *pInput) {
  char running[24];
  size_t taken = strnlen(pInput, kFirstPiece);
  std::memcpy(running, pInput, taken);
  running[taken] = '\0';
  const char *rest = pInput + taken;
  for (;;) {
    const long remainder = static_cast<long>(leadingNumber(running) % kModulus);
    const int n = std::snprintf(running, sizeof running, "%ld", remainder);
    if (*rest == '\0') return remainder;
    taken = strnlen(rest, kNextPiece);
    std::memcpy(running + n, rest, taken);
    running[static_cast<size_t>(n) + taken] = '\0';
    rest += taken;
  }
}

}  // namespace

long calcMod97(const char *pInput) {
  if (!pInput || !*pInput) return 0;
  // For decimal digits the pieces give the remainder of the whole number;
  // seven digits at a time keep it within 64 bits.
  uint64_t r = 0;
  const char *p = pInput;
  while (*p) {
    uint64_t piece = 0, scale = 1;
    for (int i = 0; i < 7 && *p; ++i, ++p) {
      if (!isDigit(*p)) return piecewiseAsText(pInput);
      piece = piece * 10 + static_cast<uint64_t>(*p - '0');
      scale *= 10;
    }
    r = (r * scale + piece) % kModulus;
  }
  return static_cast<long>(r);
}

namespace {

// What each byte adds to the rearranged IBAN: a digit its value, a letter
// (either case) its value from A = 10 to Z = 35, a space nothing; any other
// byte stops the streamed sum.
constexpr uint8_t kSpaceByte = 0xFE;
constexpr uint8_t kOtherByte = 0xFF;
struct ByteValues {
  uint8_t of[256];
  constexpr ByteValues() : of() {
    for (int c = 0; c < 256; ++c) of[c] = kOtherByte;
    of[static_cast<unsigned char>(' ')] = kSpaceByte;
    for (int d = 0; d < 10; ++d) of['0' + d] = static_cast<uint8_t>(d);
    for (int l = 0; l < 26; ++l) {
      of['A' + l] = static_cast<uint8_t>(10 + l);
      of['a' + l] = static_cast<uint8_t>(10 + l);
    }
  }
};
constexpr ByteValues kByteValues;

// The remainder of the rearranged IBAN when it holds only spaces, digits
// and letters (the digits of a letter are then always two); -1 otherwise.
long streamedChecksum(const char *iban, size_t len) {
  // r is reduced only when it grows large: r * 100 + 35 stays within 64 bits.
  constexpr uint64_t kReduceAbove = 100000000000000000ull;
  uint64_t r = 0;
  auto add = [&](char c) {
    const uint8_t v = kByteValues.of[byteOf(c)];
    if (v < 10) r = r * 10 + v;
    else if (v < 36) r = r * 100 + v;
    else return v == kSpaceByte;
    if (r >= kReduceAbove) r %= kModulus;
    return true;
  };
  for (size_t i = 4; i < len; ++i)
    if (!add(iban[i])) return -1;
  for (size_t i = 0; i < 4 && i < len; ++i)
    if (!add(iban[i])) return -1;
  return static_cast<long>(r % kModulus);
}

}  // namespace

namespace {

// For the check of a compact IBAN: each byte's value plus one (a digit 1 to
// 10, a letter of either case 11 to 36), 0 for any other byte; and the
// remainders of the powers of ten, for the place of each character's digits
// counted from the right.
struct CompactTables {
  uint8_t valuePlusOne[256];
  uint8_t powerOfTen[2 * kIbanTextMax + 2];
  constexpr CompactTables() : valuePlusOne(), powerOfTen() {
    for (int d = 0; d < 10; ++d) valuePlusOne['0' + d] = static_cast<uint8_t>(d + 1);
    for (int l = 0; l < 26; ++l) {
      valuePlusOne['A' + l] = static_cast<uint8_t>(11 + l);
      valuePlusOne['a' + l] = static_cast<uint8_t>(11 + l);
    }
    int p = 1;
    for (int k = 0; k < 2 * kIbanTextMax + 2; ++k, p = p * 10 % kModulus) powerOfTen[k] = static_cast<uint8_t>(p);
  }
};
constexpr CompactTables kCompact;

}  // namespace

long compactIbanChecksum(const char *compact, size_t length, size_t front) {
  if (length > static_cast<size_t>(kIbanTextMax)) return -1;
  if (front > length) front = length;
  // The rearranged text read from its right end, in pieces: each piece's
  // number (its characters' values written one after the other) is added at
  // the place of its last digit.  The front characters come last in the
  // text; the rest goes eight digits at a time where they are all digits,
  // otherwise seven characters at most (fourteen digits) at a time.  The
  // pieces of 255 characters at most sum within 64 bits.
  uint64_t sum = 0;
  uint32_t place = 0, leastValue = 0xFF;
  auto addPiece = [&](const char *from, const char *to) {
    uint64_t value = 0;
    uint32_t digits = 0;
    for (; from < to; ++from) {
      const uint32_t e = kCompact.valuePlusOne[byteOf(*from)];
      leastValue = e < leastValue ? e : leastValue;
      const bool letter = e > 10;
      value = value * (letter ? 100 : 10) + (e - 1);
      digits += 1 + letter;
    }
    sum += value * kCompact.powerOfTen[place];  // below 10^16
    place += digits;
  };
  addPiece(compact, compact + front);
  size_t end = length;
  while (end > front) {
    if (end >= front + 8) {
      const uint64_t w = wordAt(compact + end - 8);
      if (eightDigits(w)) {
        sum += eightDigitsValue(w) * kCompact.powerOfTen[place];  // below 10^10
        place += 8;
        end -= 8;
        continue;
      }
    }
    const size_t piece = end - front < 7 ? end - front : 7;
    addPiece(compact + end - piece, compact + end);
    end -= piece;
  }
  return leastValue == 0 ? -1 : static_cast<long>(sum % kModulus);
}

long builtIbanChecksum(const char country[2], const char *bankCode, const char sortCode[6], const char accountNo[8]) {
  // The rearranged IBAN: bank code, sort code, account, country, "00".
  uint64_t r = 0;
  for (size_t i = 0; bankCode[i]; ++i) {
    const uint8_t v = kByteValues.of[byteOf(bankCode[i])];
    if (i >= 4 || v >= 36) return -1;
    r = v < 10 ? r * 10 + v : r * 100 + v;  // below 10^8
  }
  auto digits = [&r](const char *d, int n) {
    uint64_t value = 0, scale = 1;
    for (int i = 0; i < n; ++i) {
      if (!isDigit(d[i])) return false;
      value = value * 10 + static_cast<uint64_t>(d[i] - '0');
      scale *= 10;
    }
    r = (r % kModulus * scale + value) % kModulus;
    return true;
  };
  if (!digits(sortCode, 6) || !digits(accountNo, 8)) return -1;
  for (int i = 0; i < 2; ++i) {
    const uint8_t v = kByteValues.of[byteOf(country[i])];
    if (v < 10 || v >= 36) return -1;
    r = r * 100 + v;
  }
  return static_cast<long>(r * 100 % kModulus);
}

long calcIBANChecksum(const char *iban) {
  if (!iban) iban = "";
  const size_t len = strnlen(iban, kIbanTextMax);
  const long streamed = streamedChecksum(iban, len);
  if (streamed >= 0) return streamed;
  // Other characters: the digit text as written, each character c as the
  // decimal form of (upper-case c) - 55, which may carry a minus sign.
  char digits[kIbanTextMax * 3 + 1];
  size_t out = 0;
  auto append = [&](char c) {
    if (c == ' ') return;
    if (isDigit(c)) {
      digits[out++] = c;
      return;
    }
    const int value = static_cast<int>(byteOf(toUpperChar(c))) - kLetterValueOffset;
    out += static_cast<size_t>(std::snprintf(digits + out, sizeof digits - out, "%d", value));
  };
  for (size_t i = 4; i < len; ++i) append(iban[i]);
  for (size_t i = 0; i < 4 && i < len; ++i) append(iban[i]);
  digits[out] = '\0';
  return calcMod97(digits);
}

}  // namespace qev
