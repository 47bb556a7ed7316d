/*
 * Turns raw request text into usable values by recasing names, cutting padding, decoding queries
 * and checking UTF-8. parseQuery splits the query first, then passes each name and value to
 * percentDecode, which does not check that the decoded bytes are UTF-8. validUtf8 is a separate
 * pass that advances by the lengths utf8SequenceLength returns. fieldText returns a view into the
 * caller's buffer, which must outlive it.
 */
#include "text_input.h"

#include <cstring>

#include "qevbank_vocabulary.h"

namespace qevserver {

std::string camelCase(std::string_view snake) {
  std::string out;
  out.reserve(snake.size());
  bool up = false;
  for (char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    // Any character after "_" uses up the flag, so "a_1b" gives "a1b", not "a1B".
    out += up && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    up = false;
  }
  return out;
}

std::string_view trimmedInput(std::string_view text) {
  const char *p = text.data();
  const size_t n = qev_trim_input(&p, text.size());
  return std::string_view(p, n);
}

std::string_view fieldText(const char *field, size_t width) {
  size_t n = strnlen(field, width), b = 0;
  while (b < n && field[b] == ' ') ++b;
  while (n > b && field[n - 1] == ' ') --n;
  return std::string_view(field + b, n - b);
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool percentDecode(std::string_view in, bool plusIsSpace, std::string *out) {
  out->clear();
  out->reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '%') {
      // In "a%4", i is 1 and 3 >= 3 refuses the escape before in[i + 2] is read past the end.
      if (i + 2 >= in.size()) return false;
      const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out->push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out->push_back(' ');
    } else {
      out->push_back(c);
    }
  }
  return true;
}

bool parseQuery(std::string_view query, QueryParams *out, std::string *bad) {
  out->clear();
  size_t start = 0;
  // A trailing "&" leaves start equal to the size, giving one last empty part; the next start is
  // past the size and ends the loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view part = query.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    std::string name, value;
    // Decoding after the split keeps an escaped "&" or "=" (%26, %3D) as data. Without "=", eq is
    // npos, so the whole part is the name and the value stays empty.
    if (!percentDecode(part.substr(0, eq), true, &name)) {
      *bad = std::string(part.substr(0, eq));
      return false;
    }
    if (eq != std::string_view::npos && !percentDecode(part.substr(eq + 1), true, &value)) {
      *bad = name;
      return false;
    }
    out->emplace_back(std::move(name), std::move(value));
  }
  return true;
}

size_t utf8SequenceLength(const unsigned char *in, size_t left) {
  const unsigned char b = in[0];
  // Checks k against left before reading, so a sequence cut short yields 0; in[0] is read
  // unchecked, so left must be at least 1.
  auto cont = [&](size_t k) { return k < left && (in[k] & 0xC0) == 0x80; };
  if (b < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b == 0xE0 && in[1] < 0xA0) return 0;   // overlong
    if (b == 0xED && in[1] >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b == 0xF0 && in[1] < 0x90) return 0;  // overlong
    if (b == 0xF4 && in[1] > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

bool validUtf8(std::string_view s) {
  const auto *in = reinterpret_cast<const unsigned char *>(s.data());
  for (size_t i = 0; i < s.size();) {
    const size_t len = utf8SequenceLength(in + i, s.size() - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace qevserver
