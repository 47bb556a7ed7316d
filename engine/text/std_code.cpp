// The UK dialling code at the start of a telephone number.
#include <cstring>

#include "chars.h"
#include "helpers.h"
#include "primitives.h"

namespace qev {

int getSTDCode(char *number, char *std) {
  if (std) std::memset(std, 0, kSTDCodeBuffer);
  if (!number || !std) return 0;
  removeSpaces(number);
  if (number[0] != '0') return 0;
  size_t len;
  if (number[1] == '2')
    len = 3;  // 02x: London, Cardiff, Belfast, ...
  // 011x and 01x1 (x above 1): the large cities.  The third character is
  // looked at before the fourth, so a short number is not read past its end.
  else if (number[1] == '1' && (number[2] == '1' || (byteOf(number[2]) > '1' && number[3] == '1')))
    len = 4;
  else
    len = 5;
  // A number shorter than its code gives what it has.
  const size_t n = strnlen(number, len);
  std::memcpy(std, number, n);
  return static_cast<int>(n);
}

}  // namespace qev
