// Repair and validation of a typed postcode.
#include <cstring>

#include "chars.h"
#include "postcode.h"
#include "primitives.h"

namespace qev {

namespace {

// The outward-code shapes, A a letter and N a digit.  A shape is looked for
// anywhere in this text, so the tails N, NN, A and NA pass as well.
constexpr const char kOutwardShapes[] = "AN#ANN#AAN#AANN#ANA#AANA#";

bool isInwardLetter(char c) { return c != '\0' && std::strchr(kInwardLetters, c) != nullptr; }

// Copies at most `size` - 1 characters of `src` and a terminator.
void copyBounded(char *dest, const char *src, size_t size) {
  const size_t n = strnlen(src, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

struct SlipFix {
  char found[3];
  char becomes[3];
};

constexpr SlipFix kSlips[] = {
    {"1G", "IG"}, {"1M", "IM"}, {"1P", "IP"}, {"1V", "IV"}, {"0L", "OL"},
    {"0X", "OX"}, {"C0", "CO"}, {"P0", "PO"}, {"S0", "SO"}, {"Y0", "YO"},
};

}  // namespace

bool checkPostcode(char *in, char *oc, char *ic) {
  if (!in) return false;
  char buf[kPostcodeMax + 1];
  copyBounded(buf, in, sizeof buf);
  trim(toUpper(buf));
  const size_t len = std::strlen(buf);
  if (len < 2) return false;

  char outward[kPostcodeMax + 1];
  char inward[kIncodeSize] = "";
  if (len >= 5) {
    std::memcpy(inward, buf + len - 3, 3);
    inward[3] = '\0';
    buf[len - 3] = '\0';
  }
  std::memcpy(outward, buf, std::strlen(buf) + 1);
  trim(outward);

  // A 0 before another digit is Z: no district starts with 0.
  char shape[7];
  size_t k = 0;
  for (size_t i = 0; i < 5 && outward[i]; ++i) {
    const char c = outward[i];
    if (isLetter(c))
      shape[k++] = 'A';
    else if (isDigit(c))
      shape[k++] = (c == '0' && isDigit(outward[i + 1])) ? 'Z' : 'N';
    else
      shape[k++] = '?';
  }
  shape[k++] = '#';
  shape[k] = '\0';
  bool valid = std::strstr(kOutwardShapes, shape) != nullptr;
  if (inward[0] && !(isDigit(inward[0]) && isInwardLetter(inward[1]) && isInwardLetter(inward[2]))) valid = false;

  if (std::strcmp(outward, "GIR") == 0 && std::strcmp(inward, "0AA") == 0) {
    valid = false;
  } else if (valid) {
    char written[kPostcodeMax + 2];
    if (inward[0]) {
      // A valid outward code has at most 4 characters, so this fits in 8.
      std::strcpy(written, outward);
      std::strcat(written, " ");
      std::strcat(written, inward);
      const size_t n = strnlen(written, kPostcodeMax);
      std::memcpy(in, written, n);
      std::memset(in + n, 0, kPostcodeMax - n);
    } else {
      std::memset(in, ' ', 4);
      std::memcpy(in, outward, std::strlen(outward));
      in[4] = '\0';
    }
  }

  const size_t outLen = std::strlen(outward);
  if (outLen == 2 || outLen == 3) {
    std::memset(outward + outLen, ' ', 4 - outLen);
    outward[4] = '\0';
  }
  if (oc) copyBounded(oc, outward, kOutcodeSize);
  if (ic) copyBounded(ic, inward, kIncodeSize);
  return valid;
}

void cleanPostcode(const char *src, char *dest, size_t destSize) {
  if (!dest || destSize == 0) return;
  if (!src || !src[0]) {
    dest[0] = '\0';
    return;
  }
  char first = src[0];
  char second = src[1];
  for (const SlipFix &slip : kSlips) {
    if (first == slip.found[0] && second == slip.found[1]) {
      first = slip.becomes[0];
      second = slip.becomes[1];
      break;
    }
  }
  const size_t n = strnlen(src, destSize - 1);
  std::memmove(dest, src, n);
  dest[n] = '\0';
  dest[0] = first;
  if (n > 1) dest[1] = second;
  if (std::strncmp(dest, "CRO", 3) == 0) dest[2] = '0';
}

}  // namespace qev
