// The fixed signing keys of the signature fuzz target and its seeds: each
// key pair grows from a constant seed, so that seeds signed once stay valid.
#ifndef QEV_FUZZ_SIGNATURE_KEY_H
#define QEV_FUZZ_SIGNATURE_KEY_H

#include <sodium.h>

#include <cstdint>
#include <vector>

namespace qevfuzz {

struct FixedKeys {
  std::vector<uint8_t> publicKey, secretKey;
};

// `which` 0: the key the target trusts; 1: a key it does not.
inline FixedKeys fixedKeys(uint8_t which) {
  unsigned char seed[crypto_sign_SEEDBYTES];
  for (size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(0x51 + 7 * i + 101 * which);
  FixedKeys k{std::vector<uint8_t>(crypto_sign_PUBLICKEYBYTES), std::vector<uint8_t>(crypto_sign_SECRETKEYBYTES)};
  if (sodium_init() < 0 || crypto_sign_seed_keypair(k.publicKey.data(), k.secretKey.data(), seed) != 0) k = {};
  return k;
}

}  // namespace qevfuzz

#endif
