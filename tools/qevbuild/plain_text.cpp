#include "plain_text.h"

namespace qevbuild {

namespace {

// U+00C0 to U+00DF, and U+00E0 to U+00FF, their small letters (but for the
// two signs, the sharp s and the y with diaeresis).
const char *const kLatin1[32] = {"A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I",  "I",  "I",
                                 "D", "N", "O", "O", "O", "O", "O",  nullptr, "O", "U", "U", "U", "U", "Y", "TH", "ss"};
const char *const kLatin1Small[32] = {"a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i",  "i",  "i",
                                      "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};

// U+0100 to U+017F, one plain capital each; '*' marks the two ligatures.
const char kExtendedA[] =
    "AAAAAACC" "CCCCDDDD" "DDEEEEEE" "EEEEGGGG" "GGGGHHHH" "IIIIIIII" "II**JJKK" "KLLLLLLL"
    "LLLNNNNN" "NNNNOOOO" "OO**RRRR" "RRSSSSSS" "SSTTTTTT" "UUUUUUUU" "UUUUWWYY" "YZZZZZZS";
static_assert(sizeof kExtendedA == 129, "one letter for each of U+0100 to U+017F");

// Each letter as a text of its own: capitals, then small letters.
const char kLetters[] =
    "A\0B\0C\0D\0E\0F\0G\0H\0I\0J\0K\0L\0M\0N\0O\0P\0Q\0R\0S\0T\0U\0V\0W\0X\0Y\0Z\0"
    "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z";

// Whether a letter of U+0100 to U+017F is a small one: capitals and small
// letters alternate, with the pairs shifted by the three letters that have
// no capital (U+0138, U+0149, U+017F) and the capital Y of U+0178.
bool smallLetter(uint32_t c) {
  if (c == 0x138 || c == 0x149 || c == 0x17F) return true;
  if (c == 0x178) return false;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 0;
  return c % 2 == 1;
}

}  // namespace

const char *plainForm(uint32_t c) {
  if (c >= 0xC0 && c <= 0xDF) return kLatin1[c - 0xC0];
  if (c >= 0xE0 && c <= 0xFF) return kLatin1Small[c - 0xE0];
  if (c >= 0x100 && c <= 0x17F) {
    const bool small = smallLetter(c);
    if (c == 0x132 || c == 0x133) return small ? "ij" : "IJ";
    if (c == 0x152 || c == 0x153) return small ? "oe" : "OE";
    return kLetters + 2 * (kExtendedA[c - 0x100] - 'A' + (small ? 26 : 0));
  }
  switch (c) {
    case 0xA0: case 0x2002: case 0x2003: case 0x2009: return " ";
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: return "-";
    default: return nullptr;
  }
}

PlainText plainText(std::string_view in) {
  PlainText out;
  out.text.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    ++out.characters;
    if (b == 0) {
      out.fault = TextFault::Nul;
      return out;
    }
    if (b < 0x80) {
      out.text += static_cast<char>(b);
      ++i;
      continue;
    }
    // The length of the sequence, and the least code point it may carry.
    size_t length = 0;
    uint32_t c = 0, least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, c = b & 0x1Fu, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, c = b & 0x0Fu, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, c = b & 0x07u, least = 0x10000;
    } else {
      out.fault = TextFault::InvalidUtf8;
      return out;
    }
    if (in.size() - i < length) {
      out.fault = TextFault::InvalidUtf8;
      return out;
    }
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(in[i + k]);
      if ((next & 0xC0u) != 0x80u) {
        out.fault = TextFault::InvalidUtf8;
        return out;
      }
      c = (c << 6) | (next & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.fault = TextFault::InvalidUtf8;
      return out;
    }
    const char *plain = plainForm(c);
    if (!plain) {
      out.fault = TextFault::NoPlainForm;
      out.codePoint = c;
      return out;
    }
    out.text += plain;
    out.transliterated = true;
    i += length;
  }
  return out;
}

}  // namespace qevbuild
