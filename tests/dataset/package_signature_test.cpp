// Signed update packages: the engine's check against the packer's signing,
// key texts, and every way a package can fail the check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/package_signature.h"
#include "packer.h"
#include "qevbank.h"

namespace {

using qev::SignatureCheck;

// EXPECT_TRUE is used because a function that returns a value cannot hold an ASSERT; a failed
// build is recorded and the caller goes on with whatever out holds.
std::vector<uint8_t> smallPackage(int32_t release) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(qevpack::buildPackage(release, {{"bacs.qev", {1, 2, 3, 4, 5}, ""}, {"bacsi.qev", {6, 7, 8}, ""}},
                                    qevpack::kDefaultChunkSize, &out, &error))
      << error;
  return out;
}

class SignatureTest : public ::testing::Test {
 protected:
  // Each test gets two fresh pairs, other_ serving as the second signer or the wrong key. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(qevpack::generateKeyPair(&keys_));
    ASSERT_TRUE(qevpack::generateKeyPair(&other_));
  }
  // Takes the package by value because checkPackageSignature works on a mutable buffer; the
  // caller's bytes stay as they were.
  SignatureCheck check(std::vector<uint8_t> p) { return qev::checkPackageSignature(p.data(), p.size()); }
  qevpack::KeyPair keys_, other_;
};

// The tests that trust a key: a run of their own (support/test_support.h).
class SignatureTrustingAKey : public SignatureTest {};

TEST_F(SignatureTest, KeyTexts) {
  const std::string text = qevpack::keyText(keys_.publicKey);
  unsigned char key[qev::kPublicKeyBytes];
  ASSERT_TRUE(qev::parsePublicKey(text.c_str(), key));
  EXPECT_EQ(std::vector<uint8_t>(key, key + sizeof key), keys_.publicKey);
  std::string upper = text;
  for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::string good[] = {text, "  " + text + "\r\n", upper};
  for (const std::string &t : good) EXPECT_TRUE(qev::parsePublicKey(t.c_str(), key)) << t;
  // In order: empty, 63 digits, 65 digits, a letter outside hex, a space inside, the secret key's
  // text, a stray leading character. Blanks are accepted around the digits but not between them.
  const std::string bad[] = {"", text.substr(0, 63), text.substr(0, 64) + "0", "g" + text.substr(1),
                             text.substr(0, 32) + " " + text.substr(32), qevpack::keyText(keys_.secretKey), "x" + text};
  for (const std::string &t : bad) {
    EXPECT_FALSE(qev::parsePublicKey(t.c_str(), key)) << t;
    EXPECT_EQ(qev::addUpdatePublicKey(t.c_str()), QEV_UPDATE_BAD_KEY) << t;
  }
  EXPECT_FALSE(qev::parsePublicKey(nullptr, key));
  // The refused addUpdatePublicKey calls left no key behind. This holds only if nothing earlier in
  // the process added one, so tests that add keys use the other fixture.
  EXPECT_FALSE(qev::updateKeysSet());
}

TEST_F(SignatureTrustingAKey, SignedByATrustedKey) {
  std::vector<uint8_t> p = smallPackage(7);
  // Copied before signing, because signPackage writes into p itself.
  const std::vector<uint8_t> unsignedCopy = p;
  ASSERT_TRUE(qevpack::signPackage(&p, keys_.secretKey));
  EXPECT_EQ(p.size(), unsignedCopy.size());  // the signature lives in reserved bytes
  // Must be asked before the key is added below: the same bytes turn from UnknownKey to Valid.
  EXPECT_EQ(check(p), SignatureCheck::UnknownKey);
  ASSERT_EQ(qev::addUpdatePublicKey(qevpack::keyText(keys_.publicKey).c_str()), 0);
  EXPECT_TRUE(qev::updateKeysSet());
  EXPECT_EQ(check(p), SignatureCheck::Valid);
  EXPECT_EQ(check(unsignedCopy), SignatureCheck::Unsigned);
  EXPECT_EQ(qevpack::verifyPackage(p, keys_.publicKey), qevpack::Verdict::Valid);
  // verifyPackage judges against the one key it is given, so the key trusted above makes no
  // difference here.
  EXPECT_EQ(qevpack::verifyPackage(p, other_.publicKey), qevpack::Verdict::OtherKey);
  EXPECT_EQ(qevpack::verifyPackage(unsignedCopy, keys_.publicKey), qevpack::Verdict::Unsigned);
  // The check puts the signature back.
  std::vector<uint8_t> q = p;
  // Called directly, since check() works on a copy and would hide any byte left changed.
  qev::checkPackageSignature(q.data(), q.size());
  EXPECT_EQ(q, p);
}

TEST_F(SignatureTrustingAKey, KeysAccumulateSoTheyCanBeRotated) {
  std::vector<uint8_t> a = smallPackage(1), b = smallPackage(2);
  ASSERT_TRUE(qevpack::signPackage(&a, keys_.secretKey));
  ASSERT_TRUE(qevpack::signPackage(&b, other_.secretKey));
  ASSERT_EQ(qev::addUpdatePublicKey(qevpack::keyText(keys_.publicKey).c_str()), 0);
  // Only the first key is trusted so far; the second must add to it, not replace it.
  EXPECT_EQ(check(b), SignatureCheck::UnknownKey);
  ASSERT_EQ(qev::addUpdatePublicKey(qevpack::keyText(other_.publicKey).c_str()), 0);
  EXPECT_EQ(check(a), SignatureCheck::Valid);
  EXPECT_EQ(check(b), SignatureCheck::Valid);
}

// Every byte counts: a change anywhere is caught, in the marker as an
// unsigned package, in the key id as another key, elsewhere as a mismatch.
TEST_F(SignatureTrustingAKey, AnyAlteredByteIsCaught) {
  std::vector<uint8_t> p = smallPackage(3);
  ASSERT_TRUE(qevpack::signPackage(&p, keys_.secretKey));
  ASSERT_EQ(qev::addUpdatePublicKey(qevpack::keyText(keys_.publicKey).c_str()), 0);
  for (size_t i = 0; i < p.size(); ++i) {
    std::vector<uint8_t> q = p;
    // Flipping one bit guarantees that the byte differs from the original, whatever its value.
    q[i] ^= 0x01;
    // Both ranges are half-open and adjoin: marker up to the key id, key id up to the signature.
    // The signature itself falls under Mismatch with the rest.
    const SignatureCheck want = i >= qev::kSignatureMarkerOffset && i < qev::kSignatureKeyIdOffset ? SignatureCheck::Unsigned
                                : i >= qev::kSignatureKeyIdOffset && i < qev::kSignatureOffset ? SignatureCheck::UnknownKey
                                                                                                : SignatureCheck::Mismatch;
    ASSERT_EQ(check(q), want) << "byte " << i;
  }
  // Cut or lengthened.
  std::vector<uint8_t> shorter(p.begin(), p.end() - 1), longer = p;
  // Even a zero byte at the end must break the signature.
  longer.push_back(0);
  EXPECT_EQ(check(shorter), SignatureCheck::Mismatch);
  EXPECT_EQ(check(longer), SignatureCheck::Mismatch);
  EXPECT_EQ(check(std::vector<uint8_t>(p.begin(), p.begin() + 40)), SignatureCheck::Unsigned);
}

}  // namespace
