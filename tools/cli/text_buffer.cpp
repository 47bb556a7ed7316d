#include "text_buffer.h"

namespace qevcli {

void TextBuffer::appendNumber(long n) {
  char digits[24];
  char *end = digits + sizeof digits, *p = end;
  // The magnitude as unsigned, so that the most negative long has one too.
  unsigned long m = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m);
  if (n < 0) *--p = '-';
  append(p, static_cast<size_t>(end - p));
}

void TextBuffer::grow(size_t more) {
  size_t capacity = capacity_ ? capacity_ : 256;
  while (capacity - size_ < more) capacity *= 2;
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (size_) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

}  // namespace qevcli
