// Crushed text, both ways: the writer's packText against a bit-by-bit
// reference packing (which texts it takes, and the bytes it writes), the
// engine's bitUncrush giving every packed text back as the writer promises
// (trimmed of spaces, upper-cased), and bitUncrush over arbitrary bytes
// against a reference decoding, in destination blocks of exactly the size
// qevbank.h documents.
//
// The input: a byte choosing a stored field's width and character limit (or,
// past the table, a width from the next byte), then the text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crush_writer.h"
#include "fuzz_support.h"
#include "qevbank.h"

namespace {

struct FieldShape {
  size_t width, maxChars;
};
// The crushed fields of a branch record, by width and limit.
const FieldShape kFields[] = {{6, 8},   {3, 3},   {21, 27}, {2, 2},   {1, 1},   {23, 30}, {27, 35},
                              {79, 105}, {15, 20}, {53, 70}, {49, 65}, {45, 60}};
constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];

[[noreturn]] void fail(const char *what, const std::string &text, const std::string &got, const std::string &want,
                       size_t width) {
  std::fprintf(stderr, "text_pack: %s (width %zu): \"%s\" gave \"%s\", expected \"%s\"\n", what, width, text.c_str(),
               got.c_str(), want.c_str());
  std::abort();
}

std::string hex(const std::vector<uint8_t> &b) {
  std::string s;
  char two[4];
  for (uint8_t c : b) {
    std::snprintf(two, sizeof two, "%02x", c);
    s += two;
  }
  return s;
}

// The text as stored: spaces off both ends, small letters in capitals.
std::string normalised(const std::string &text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  std::string s = text.substr(b, text.find_last_not_of(' ') - b + 1);
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Character i takes bits 6i to 6i+5 of the field read as one little-endian
// bit string, its code being the character less 32.
std::vector<uint8_t> referencePack(const std::string &s, size_t width) {
  std::vector<uint8_t> out(width, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned code = static_cast<unsigned char>(s[i]) - 32u;
    for (size_t k = 0; k < 6; ++k) {
      const size_t bit = 6 * i + k;
      if (bit / 8 < width && ((code >> k) & 1)) out[bit / 8] = static_cast<uint8_t>(out[bit / 8] | (1u << (bit % 8)));
    }
  }
  return out;
}

// Trailing 0x20 bytes are padding; the rest decodes four characters to three
// bytes, one group past the last whole one, and the text is trimmed.
std::string referenceUnpack(const std::vector<uint8_t> &src) {
  size_t len = src.size() > 255 ? 255 : src.size();
  while (len > 0 && src[len - 1] == 0x20) --len;
  const size_t chars = (len / 3 + 1) * 4;
  std::string s;
  for (size_t i = 0; i < chars; ++i) {
    unsigned code = 0;
    for (size_t k = 0; k < 6; ++k) {
      const size_t bit = 6 * i + k;
      if (bit / 8 < len && ((src[bit / 8] >> (bit % 8)) & 1)) code |= 1u << k;
    }
    s += static_cast<char>(code + 32);
  }
  return normalised(s);
}

// bitUncrush into a heap block of exactly the documented size, so that a
// write past it is seen.
std::string uncrushed(const std::vector<uint8_t> &src, long len) {
  const size_t n = len < 0 ? 0 : static_cast<size_t>(len > 255 ? 255 : len);
  std::vector<uint8_t> in(src);
  in.resize(n > in.size() ? n : in.size(), 0);
  char *source = static_cast<char *>(std::malloc(in.size() + 1));
  if (!in.empty()) std::memcpy(source, in.data(), in.size());
  const size_t room = (n / 3 + 1) * 4 + 1;
  char *dest = static_cast<char *>(std::malloc(room));
  std::memset(dest, 'X', room);
  bitUncrush(source, dest, len);
  if (!std::memchr(dest, '\0', room)) {
    std::fprintf(stderr, "text_pack: bitUncrush left its text unterminated\n");
    std::abort();
  }
  std::string out(dest);
  std::free(source);
  std::free(dest);
  return out;
}

bool storable(const std::string &s) {
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 95) return false;
  }
  return true;
}

void packThenUnpack(const std::string &text, size_t width, size_t maxChars) {
  const std::string want = normalised(text);
  if (qevbuild::crushNormalised(text) != want) fail("crushNormalised", text, qevbuild::crushNormalised(text), want, width);
  const size_t limit = maxChars < qevbuild::crushCapacity(width) ? maxChars : qevbuild::crushCapacity(width);
  const std::vector<uint8_t> ref = referencePack(want, width);
  const bool fits = want.size() <= limit && storable(want);
  const bool takes = fits && !(width > 0 && ref[width - 1] == 0x20);

  // A block of exactly `width` bytes (at least one, for malloc), marked.
  uint8_t *out = static_cast<uint8_t *>(std::malloc(width ? width : 1));
  std::memset(out, 0xEE, width ? width : 1);
  std::string error;
  const bool took = qevbuild::packText(text, width, maxChars, out, &error);
  const std::vector<uint8_t> packed(out, out + width);
  std::free(out);
  if (took != takes) fail(took ? "packText took a text it cannot store" : "packText refused a storable text", text,
                          took ? hex(packed) : error, takes ? hex(ref) : "a refusal", width);
  if (!took) {
    if (error.empty()) fail("packText refused without a reason", text, "", "", width);
    return;
  }
  if (packed != ref) fail("packText wrote other bytes", text, hex(packed), hex(ref), width);
  if (width <= 255) {
    const std::string back = uncrushed(packed, static_cast<long>(width));
    if (back != want) fail("pack then bitUncrush", text, back, want, width);
  }
}

void unpackArbitrary(const std::vector<uint8_t> &bytes, long len) {
  const size_t n = len < 0 ? 0 : static_cast<size_t>(len > 255 ? 255 : len);
  std::vector<uint8_t> src(bytes);
  src.resize(n, 0);
  const std::string got = uncrushed(src, len);
  const std::string want = referenceUnpack(src);
  if (got != want) fail("bitUncrush of arbitrary bytes", hex(src), got, want, n);
  // Within the field: the documented room, stored characters, no padding.
  if (got.size() > (n / 3 + 1) * 4 || !storable(got) || (!got.empty() && (got.front() == ' ' || got.back() == ' ')))
    fail("bitUncrush went outside the field", hex(src), got, "", n);
  // What it reads back is a text the writer stores as it reads: packing it
  // again (when it fits) gives it back.
  if (got.size() <= qevbuild::crushCapacity(n)) packThenUnpack(got, n, qevbuild::crushCapacity(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const uint8_t pick = in.u8();
  FieldShape shape;
  if (pick % (kFieldCount + 1) < kFieldCount) {
    shape = kFields[pick % (kFieldCount + 1)];
  } else {
    shape.width = in.u8();
    shape.maxChars = (pick & 0x80) ? qevbuild::crushCapacity(shape.width) : in.u8();
  }
  const std::vector<uint8_t> rest = in.rest();
  const std::string text(rest.begin(), rest.end());
  packThenUnpack(text, shape.width, shape.maxChars);
  // The same bytes as a stored field of this width, and of their own length
  // (which may claim more than 255, or be taken as negative).
  unpackArbitrary(rest, static_cast<long>(shape.width));
  unpackArbitrary(rest, static_cast<long>(rest.size()));
  if (pick == 0xFF) unpackArbitrary(rest, -static_cast<long>(shape.width) - 1);
  return 0;
}
