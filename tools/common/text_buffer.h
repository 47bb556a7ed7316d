// A growable run of bytes that output is formatted into: kept from line to
// line, so that once it has grown to the size of the output it holds,
// formatting allocates nothing.  Numbers are written by hand.
#ifndef QEVTOOLS_TEXT_BUFFER_H
#define QEVTOOLS_TEXT_BUFFER_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace qevtools {

class TextBuffer {
 public:
  void append(const char *bytes, size_t n) {
    if (n > capacity_ - size_) grow(n);
    if (n) std::memcpy(bytes_.get() + size_, bytes, n);
    size_ += n;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void push(char c) {
    if (size_ == capacity_) grow(1);
    bytes_[size_++] = c;
  }
  // A number in decimal, as printf("%ld") writes it.
  void appendNumber(long n);
  // Appends `text` when none of its bytes is marked in `special`; false,
  // with nothing appended, when one is.  One pass: the test and the copy.
  bool appendUnless(std::string_view text, const bool (&special)[256]) {
    if (text.size() > capacity_ - size_) grow(text.size());
    char *p = bytes_.get() + size_;
    for (const char c : text) {
      if (special[static_cast<unsigned char>(c)]) return false;
      *p++ = c;
    }
    size_ += text.size();
    return true;
  }

  void clear() { size_ = 0; }
  // Back to `size` bytes (at most the size it has).
  void truncate(size_t size) { size_ = size < size_ ? size : size_; }
  size_t size() const { return size_; }
  std::string_view view() const { return std::string_view(bytes_.get(), size_); }

 private:
  void grow(size_t more);

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace qevtools

#endif
