// Unit numbers of inward codes and the numbering of two-character mail
// codes, both in the order of the inward-code letters.
#include "chars.h"
#include "postcode.h"

namespace qev {

namespace {

constexpr int kLetterCount = sizeof kInwardLetters - 1;

// The position of c among the inward-code letters, or -1.
int letterPos(char c) {
  for (int i = 0; i < kLetterCount; ++i)
    if (kInwardLetters[i] == c) return i;
  return -1;
}

}  // namespace

int getUnitInt(const char *incode) {
  if (!incode || !incode[0] || !incode[1]) return -1;
  const int first = letterPos(incode[1]);
  const int second = letterPos(incode[2]);
  if (first < 0 || second < 0) return -1;
  return kLetterCount * first + second;
}

void getUnitFromInt(char *incode, int unit) {
  if (!incode || unit < 0 || unit >= kLetterCount * kLetterCount) return;
  incode[1] = kInwardLetters[unit / kLetterCount];
  incode[2] = kInwardLetters[unit % kLetterCount];
}

int mailcodeToInt(const char *m) {
  if (!m) return -1;
  int second = m[0] ? letterPos(m[1]) : -1;
  if (second < 0) second = 21;
  return kLetterCount * (static_cast<int>(byteOf(m[0])) - '1') + second;
}

void mailcodeFromInt(char *m, int i) {
  // The first character must stay a byte: i / 20 at most 255 - '1'.
  if (!m || i < 0 || i / kLetterCount > 255 - '1') return;
  m[0] = static_cast<char>('1' + i / kLetterCount);
  m[1] = kInwardLetters[i % kLetterCount];
}

}  // namespace qev
