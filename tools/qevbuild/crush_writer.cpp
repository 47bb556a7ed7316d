/*
 * Packs text four characters to three bytes, each character stored as a six-bit code: its ASCII
 * value less 32. packText works on what crushNormalised returns, so its length limit and the
 * positions in its errors refer to the trimmed text.
 */
#include "crush_writer.h"

#include <cstring>

namespace qevbuild {

std::string crushNormalised(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string s(text.substr(b, e - b));
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool packText(std::string_view text, size_t width, size_t maxChars, uint8_t *out, std::string *error) {
  const std::string s = crushNormalised(text);
  if (s.size() > maxChars || s.size() > crushCapacity(width)) {
    *error = "text of " + std::to_string(s.size()) + " characters is longer than the field's " +
             std::to_string(maxChars < crushCapacity(width) ? maxChars : crushCapacity(width));
    return false;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 32 || c > 95) {
      *error = "character " + std::to_string(i + 1) + " (byte " + std::to_string(c) +
               ") cannot be stored: only space, punctuation, digits and letters";
      return false;
    }
  }
  std::memset(out, 0, width);
  // Four characters make one 24-bit little-endian group of three bytes.
  for (size_t g = 0; g * 4 < s.size(); ++g) {
    // "AB" has the codes 33 and 34, so v is 33 + 34 * 64 = 2209 (0x08A1) and the bytes are A1 08
    // 00.
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const size_t i = g * 4 + k;
      const uint32_t code = i < s.size() ? static_cast<unsigned char>(s[i]) - 32u : 0u;
      v |= code << (6 * k);
    }
    // The width test cuts the last group short when the width is not a multiple of three.
    for (size_t k = 0; k < 3 && g * 3 + k < width; ++k) out[g * 3 + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  // "AB((" in three bytes is refused here: its last byte is 8 << 2 = 0x20.
  if (width > 0 && out[width - 1] == 0x20) {
    *error = "text fills the field and ends on the byte 0x20, which reads back as padding";
    return false;
  }
  return true;
}

}  // namespace qevbuild
