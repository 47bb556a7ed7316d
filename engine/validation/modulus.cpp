// Weighting; the three check algorithms are inline in modulus.h.
#include "modulus.h"

namespace qev {

void weight(const char *weightStr, const int32_t weights[kWeightCount], int32_t values[kWeightCount]) {
  bool ended = weightStr == nullptr;
  for (int i = 0; i < kWeightCount; ++i) {
    // Once set, ended stays set, so nothing past the terminator is read.
    if (!ended && weightStr[i] == '\0') ended = true;
    const int32_t digit = ended ? 0 : static_cast<int32_t>(static_cast<unsigned char>(weightStr[i])) - '0';
    values[i] = static_cast<int32_t>(static_cast<int64_t>(digit) * weights[i]);
  }
}

}  // namespace qev
