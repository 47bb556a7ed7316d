/*
 * Marks a compiled pair with its release and a digest of both files, and later tells whether the
 * files give that digest again. Writer and reader find the stamp through the same offset and hash
 * the pair the same way, with zeros where the stamp lies, so the digest can be kept inside the
 * very file it covers. A pair without a tail is left as it is and reads as None.
 */
#include "pair_stamp.h"

#include <sodium.h>

#include <cstring>

#include "format/format.h"
#include "format/reader.h"

namespace qevbuild {

namespace {

// Where the stamp lies in "bacsi.qev", or 0 for a pair without a tail.
size_t stampAt(const uint8_t *bacs, size_t bacsSize, size_t bacsiSize) {
  // The size test comes first because le32 reads four bytes of bacs; the last test keeps the
  // subtraction below from wrapping round.
  if (bacsSize < 4 || qev::le32(bacs) < qev::kTailFormatVersion || bacsiSize < static_cast<size_t>(qev::kTailSize))
    return 0;
  return bacsiSize - static_cast<size_t>(qev::kTailSize) + qev::kTailStampAt;
}

// The digest of both files with the stamp's bytes taken as zeros.
void pairDigest(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize, size_t at,
                uint8_t out[qev::kStampDigestBytes]) {
  static const uint8_t zeros[qev::kStampBytes] = {};
  crypto_generichash_state h;
  crypto_generichash_init(&h, nullptr, 0, qev::kStampDigestBytes);
  crypto_generichash_update(&h, bacs, bacsSize);
  crypto_generichash_update(&h, bacsi, at);
  crypto_generichash_update(&h, zeros, sizeof zeros);
  crypto_generichash_update(&h, bacsi + at + qev::kStampBytes, bacsiSize - at - qev::kStampBytes);
  crypto_generichash_final(&h, out, qev::kStampDigestBytes);
}

}  // namespace

void stampPair(const std::vector<uint8_t> &bacs, std::vector<uint8_t> *bacsi, int32_t release) {
  const size_t at = stampAt(bacs.data(), bacs.size(), bacsi->size());
  if (at == 0) return;
  uint8_t *stamp = bacsi->data() + at;
  // Stamp bytes that none of the writes below cover end up zero, whatever they held before.
  std::memset(stamp, 0, qev::kStampBytes);
  uint8_t digest[qev::kStampDigestBytes];
  pairDigest(bacs.data(), bacs.size(), bacsi->data(), bacsi->size(), at, digest);
  std::memcpy(stamp, qev::kStampMarker, qev::kStampMarkerBytes);
  qev::putLe32(stamp + qev::kStampReleaseAt, release);
  std::memcpy(stamp + qev::kStampDigestAt, digest, sizeof digest);
}

StampState readPairStamp(const uint8_t *bacs, size_t bacsSize, const uint8_t *bacsi, size_t bacsiSize,
                         int32_t *release) {
  const size_t at = stampAt(bacs, bacsSize, bacsiSize);
  // *release is written once the marker is found, so it is set for Stale as well as for Matches,
  // and left alone for None.
  if (at == 0 || std::memcmp(bacsi + at, qev::kStampMarker, qev::kStampMarkerBytes) != 0) return StampState::None;
  *release = qev::le32(bacsi + at + qev::kStampReleaseAt);
  uint8_t digest[qev::kStampDigestBytes];
  pairDigest(bacs, bacsSize, bacsi, bacsiSize, at, digest);
  return std::memcmp(digest, bacsi + at + qev::kStampDigestAt, sizeof digest) == 0 ? StampState::Matches
                                                                                    : StampState::Stale;
}

}  // namespace qevbuild
