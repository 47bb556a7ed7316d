#include "text_buffer.h"

namespace qevtools {

void TextBuffer::appendNumber(long n) {
  // Two digits at a time, from a table of the hundred pairs.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[24];
  char *end = digits + sizeof digits, *p = end;
  // The magnitude as unsigned, so that the most negative long has one too.
  unsigned long m = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  while (m >= 100) {
    const unsigned long pair = (m % 100) * 2;
    m /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (m >= 10) {
    *--p = kPairs[m * 2 + 1];
    *--p = kPairs[m * 2];
  } else {
    *--p = static_cast<char>('0' + m);
  }
  if (n < 0) *--p = '-';
  const size_t length = static_cast<size_t>(end - p);
  if (length > capacity_ - size_) grow(length);
  char *to = bytes_.get() + size_;
  for (size_t i = 0; i < length; ++i) to[i] = p[i];  // a few bytes: no call
  size_ += length;
}

void TextBuffer::grow(size_t more) {
  size_t capacity = capacity_ ? capacity_ : 256;
  while (capacity - size_ < more) capacity *= 2;
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (size_) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

}  // namespace qevtools
