// UTF-8 text of a published file brought into the characters a data set
// stores: accented Latin letters become their plain letters, typographic
// quotes, dashes and spaces their plain forms.
#ifndef QEVBUILD_PLAIN_TEXT_H
#define QEVBUILD_PLAIN_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qevbuild {

enum class TextFault {
  None,
  Nul,           // a NUL byte
  InvalidUtf8,   // a byte sequence that is not UTF-8 (overlong forms and surrogates too)
  NoPlainForm,   // a character outside ASCII with no plain form here
};

struct PlainText {
  std::string text;             // ASCII
  size_t characters = 0;        // characters of the input
  bool transliterated = false;  // some character was replaced
  TextFault fault = TextFault::None;
  uint32_t codePoint = 0;       // the character without a plain form
};

// Reads `in` as UTF-8; stops at the first fault.
PlainText plainText(std::string_view in);

// The plain form of one character outside ASCII, or nullptr.
const char *plainForm(uint32_t codePoint);

}  // namespace qevbuild

#endif
