// The wildcard comparison of the match filter.
//
// * at the front or back of the pattern leaves that end open; an interior *
// stands for the shortest run of subject characters that brings the next
// pattern character into line; ? is any one character, # one digit, and a
// trailing ^ the end of the subject.  An open front is tried by shifting the
// subject left one character at a time, up to its first space.
#include <cstring>

#include "../text/chars.h"
#include "search.h"

namespace qev {

namespace {

// Room for a 255-character subject, its "^" and the padding to a pattern of
// 255 characters.
constexpr size_t kLikeBuffer = 520;

struct Text {
  char s[kLikeBuffer];
  size_t n = 0;

  void set(const char *src) {
    const size_t len = src ? strnlen(src, 255) : 0;
    size_t a = 0, b = len;
    while (a < b && src[a] == ' ') ++a;
    while (b > a && src[b - 1] == ' ') --b;
    n = b - a;
    if (n) std::memcpy(s, src + a, n);
    s[n] = '\0';
  }
  void append(char c) {
    if (n + 1 < kLikeBuffer) {
      s[n++] = c;
      s[n] = '\0';
    }
  }
  void erase(size_t at) {
    std::memmove(s + at, s + at + 1, n - at);  // the terminator moves too
    --n;
  }
};

// The subject with its surrounding spaces removed, as a span.
void trimmedSpan(const Text &t, const char **p, size_t *len) {
  size_t a = 0, b = t.n;
  while (a < b && t.s[a] == ' ') ++a;
  while (b > a && t.s[b - 1] == ' ') --b;
  *p = t.s + a;
  *len = b - a;
}

enum class Form { Prefix, Contains, EndsWith };

int likeWild(const char *pattern, const char *subject);

// Surrounding spaces of the first 255 characters.
void span(const char *src, const char **p, size_t *len) {
  const size_t n = src ? strnlen(src, 255) : 0;
  size_t a = 0, b = n;
  while (a < b && src[a] == ' ') ++a;
  while (b > a && src[b - 1] == ' ') --b;
  *p = src ? src + a : "";
  *len = b - a;
}

bool hasWildcard(const char *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '*' || p[i] == '?' || p[i] == '#' || p[i] == '^') return true;
  return false;
}

}  // namespace

int likeComp(const char *pattern, const char *subject) {
  // A pattern without wildcards is a prefix of the trimmed subject (the
  // padding spaces can never equal the pattern's last character).
  const char *p, *s;
  size_t pn, sn;
  span(pattern, &p, &pn);
  if (!hasWildcard(p, pn)) {
    if (pn == 0) return 1;
    span(subject, &s, &sn);
    return sn >= pn && std::memcmp(s, p, pn) == 0 ? 1 : 0;
  }
  return likeWild(pattern, subject);
}

void compileLike(const char *pattern, LikePattern *p) {
  p->raw = pattern;
  span(pattern, &p->text, &p->len);
  p->plain = !hasWildcard(p->text, p->len);
}

int likeMatch(const LikePattern &p, const char *subject) {
  if (!p.plain) return likeComp(p.raw, subject);
  if (p.len == 0) return 1;
  if (!subject) return 0;
  const char *s = subject;
  while (*s == ' ') ++s;
  if (*s != p.text[0]) return 0;
  // Only the first 255 characters of the subject count.
  return std::strncmp(s, p.text, p.len) == 0 && static_cast<size_t>(s - subject) + p.len <= 255 ? 1 : 0;
}

namespace {

int likeWild(const char *pattern, const char *subject) {
  Text P, S;
  P.set(pattern);
  S.set(subject);
  if (P.n == 0) return 1;

  if (P.s[P.n - 1] == '^') S.append('^');
  while (S.n < P.n) S.append(' ');

  bool unanchored = false, openEnd = false;
  if (P.s[0] == '*') {
    unanchored = true;
    P.erase(0);
  }
  if (P.n > 0 && P.s[P.n - 1] == '*') {
    openEnd = true;
    P.s[--P.n] = '\0';
  }
  const Form form = !unanchored ? Form::Prefix : openEnd ? Form::Contains : Form::EndsWith;

  // Interior stars line the subject up with the pattern.
  for (size_t k = 0; k < P.n; ++k) {
    if (P.s[k] != '*') continue;
    while (S.n <= k) S.append(' ');
    S.s[k] = '*';
    while (k + 1 + 1 < S.n && P.s[k + 1] != '*' && S.s[k + 1] != P.s[k + 1]) S.erase(k + 1);
  }

  Text S0 = S;
  for (;;) {
    bool possible = true;
    for (size_t i = 0; i < P.n; ++i) {
      if (P.s[i] == '?') {
        if (i < S.n)
          S.s[i] = '?';
        else
          possible = false;
      } else if (P.s[i] == '#') {
        if (i >= S.n || !isDigit(S.s[i])) return 0;
        S.s[i] = '#';
      }
    }
    if (possible) {
      if (form == Form::Prefix) {
        if (S.n >= P.n && std::memcmp(S.s, P.s, P.n) == 0) return 1;
      } else {
        const char *t;
        size_t len;
        trimmedSpan(S, &t, &len);
        if (len >= P.n) {
          if (form == Form::EndsWith) {
            if (std::memcmp(t + len - P.n, P.s, P.n) == 0) return 1;
          } else {
            for (size_t off = 0; off + P.n <= len; ++off)
              if (std::memcmp(t + off, P.s, P.n) == 0) return 1;
          }
        }
      }
    }
    if (form == Form::Prefix) return 0;
    // Shift the subject one place left, a space coming in at the end.
    std::memmove(S0.s, S0.s + 1, S0.n - 1);
    S0.s[S0.n - 1] = ' ';
    S = S0;
    if (S.n == 0 || S.s[0] == ' ') return 0;
  }
}

}  // namespace

}  // namespace qev
