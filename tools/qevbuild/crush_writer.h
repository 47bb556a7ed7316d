// Packing text into the crushed six-bit form of a branch record field.
#ifndef QEVBUILD_CRUSH_WRITER_H
#define QEVBUILD_CRUSH_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qevbuild {

// The most characters a crushed field of `width` bytes can hold.
constexpr size_t crushCapacity(size_t width) { return width * 4 / 3; }

// Packs `text` into a field of `width` bytes at `out`, padding with zero
// bytes.  The text is trimmed of spaces and upper-cased first.  Fails (with a
// reason in *error, `out` unspecified) when the text holds a character outside
// space..underscore, is longer than `maxChars`, or fills the field and would
// end on a 0x20 byte, which a reader takes for padding.
bool packText(std::string_view text, size_t width, size_t maxChars, uint8_t *out, std::string *error);

// The crushed form of a text that packText accepts, as the text would read
// back: trimmed and upper-cased.
std::string crushNormalised(std::string_view text);

}  // namespace qevbuild

#endif
