// Prefix comparisons of plain patterns with the decimal texts of numbers,
// done on the numbers: a text is a run of pieces (a literal character, a
// minus sign, the digits of a number zero-padded to a width), and the
// pattern is taken piece by piece.
#include "number_text.h"

namespace qev {

namespace {

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull,
                               10000000000000000000ull};

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// Digits of u (0 has one).
int digitCount(uint64_t u) {
  int d = 1;
  while (d < 20 && u >= kPow10[d]) ++d;
  return d;
}

uint64_t magnitude(long v) { return v < 0 ? 0ull - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// The pattern from `at` on, taken against the pieces of a text one by one.
struct Cursor {
  const char *p;
  size_t len;
  size_t at = 0;

  bool done() const { return at >= len; }

  bool literal(char c) {
    if (done()) return true;
    return p[at++] == c;
  }
  // The digits of u, zero-padded to `width` digits.
  bool digits(uint64_t u, int width) {
    if (done()) return true;
    const int count = digitCount(u);
    const int L = count > width ? count : width;
    const size_t left = len - at;
    const int m = left < static_cast<size_t>(L) ? static_cast<int>(left) : L;
    uint64_t want = 0;
    for (int i = 0; i < m; ++i) {
      const char c = p[at + static_cast<size_t>(i)];
      if (!isDigitChar(c)) return false;
      want = want * 10 + static_cast<uint64_t>(c - '0');
    }
    at += static_cast<size_t>(m);
    // The first m digits of the padded text are the number over 10^(L-m).
    const int drop = L - m;
    const uint64_t head = drop >= 20 ? 0 : u / kPow10[drop];
    return head == want;
  }
  // "%ld" of v.
  bool decimal(long v) {
    if (v < 0 && !literal('-')) return false;
    return digits(magnitude(v), 0);
  }
};

}  // namespace

void compileNumberPattern(const char *text, size_t len, NumberPattern *p) {
  p->text = text;
  p->len = len;
  p->possible = len > 0;
  for (size_t i = 0; i < len; ++i)
    if (!isDigitChar(text[i]) && text[i] != '-') p->possible = false;
  p->sixDigitRange = false;
  if (p->possible && len <= 6) {
    long value = 0;
    bool digitsOnly = true;
    for (size_t i = 0; i < len; ++i) {
      if (!isDigitChar(text[i])) digitsOnly = false;
      value = value * 10 + (text[i] - '0');
    }
    if (digitsOnly) {
      const long span = static_cast<long>(kPow10[6 - len]);
      p->sixDigitRange = true;
      p->lo = value * span;
      p->hi = p->lo + span;
    }
  }
}

bool decimalBeginsWith(const NumberPattern &p, long value, int width) {
  if (!p.possible) return p.len == 0;
  Cursor c{p.text, p.len};
  const bool negative = value < 0;
  if (negative && !c.literal('-')) return false;
  // A minus sign counts towards the width.
  const int w = negative ? width - 1 : width;
  if (!c.digits(magnitude(value), w > 0 ? (w < 22 ? w : 22) : 0)) return false;
  return c.done();
}

bool phoneBeginsWith(const NumberPattern &p, long stdCode, long phone) {
  if (!p.possible) return p.len == 0;
  Cursor c{p.text, p.len};
  if (stdCode > 0) {
    if (!c.literal('0') || !c.digits(magnitude(stdCode), 0)) return false;
  } else if (!c.digits(magnitude(stdCode), 0)) {  // -stdCode, the lowest long's too
    return false;
  }
  if (!c.decimal(phone)) return false;
  return c.done();
}

bool sameFirstSixCharacters(long a, long b) {
  if (a >= -99999 && a <= 999999 && b >= -99999 && b <= 999999) return a == b;
  // The digits among the first six characters of each text; a text shorter
  // than six characters ends within them and equals only itself.
  struct Head {
    bool negative, shorter;
    uint64_t digits;
  };
  auto head = [](long v) {
    const bool negative = v < 0;
    const uint64_t u = magnitude(v);
    const int count = digitCount(u);
    const int room = negative ? 5 : 6;
    if (count < room) return Head{negative, true, u};
    return Head{negative, false, u / kPow10[count - room]};
  };
  const Head x = head(a), y = head(b);
  if (x.shorter || y.shorter) return a == b;
  return x.negative == y.negative && x.digits == y.digits;
}

bool decimalTextValue(const char *text, size_t n, long *value) {
  if (n == 0 || n > 7) return false;
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  if (i == n || !isDigitChar(text[i])) return false;
  if (text[i] == '0' && (n - i > 1 || negative)) return false;  // no leading zero, no "-0"
  long v = 0;
  for (; i < n; ++i) {
    if (!isDigitChar(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace qev
