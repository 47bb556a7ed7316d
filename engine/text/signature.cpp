// Character-class signatures: which letters, and which kinds of other
// character, a text contains, as one mask.
#include "helpers.h"

namespace qev {

namespace {

constexpr std::array<int32_t, 256> buildTrantable() {
  std::array<int32_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 'A' && c <= 'Z')
      t[c] = int32_t{1} << (c - 'A');
    else if (c >= 'a' && c <= 'z')
      t[c] = int32_t{1} << (c - 'a');
    else if (c == ' ')
      t[c] = kSpaceBit;
    else if (c >= '0' && c <= '9')
      t[c] = kDigitBit;
    else if (c > ' ' && c < 127)
      t[c] = kPunctuationBit;
    else
      t[c] = kOtherBit;
  }
  return t;
}

}  // namespace

const std::array<int32_t, 256> trantable = buildTrantable();

long getSignature(const char *s) {
  long sig = 0;
  if (!s) return sig;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) sig |= trantable[*p];
  return sig;
}

char *decodeSignature(long sig, char *tranStr) {
  if (!tranStr) return tranStr;
  // Only the 32 bits of a mask count; bits 28 and 31 stand for nothing.
  const uint32_t bits = static_cast<uint32_t>(static_cast<unsigned long>(sig));
  char *o = tranStr;
  for (int bit = 0; bit < 26; ++bit)
    if (bits & (uint32_t{1} << bit)) *o++ = static_cast<char>('A' + bit);
  if (bits & static_cast<uint32_t>(kSpaceBit)) *o++ = ' ';
  if (bits & static_cast<uint32_t>(kDigitBit)) *o++ = '0';
  if (bits & static_cast<uint32_t>(kPunctuationBit)) *o++ = '|';
  if (bits & static_cast<uint32_t>(kOtherBit)) *o++ = '!';
  *o = '\0';
  return tranStr;
}

}  // namespace qev
