/*
 * Loads the server's bearer token from a file and checks Authorization headers against it.
 * readTokenFile reduces the file to one trimmed line of printable characters and sets *token only
 * on success. tokenMatches then hashes the presented and the expected token and compares the
 * digests.
 */
#include "token.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include "input_file.h"

namespace qevserver {

namespace {

constexpr size_t kTokenFileMax = 4096;

void digest(std::string_view text, unsigned char (&out)[SHA256_DIGEST_LENGTH]) {
  SHA256(reinterpret_cast<const unsigned char *>(text.data()), text.size(), out);
}

}  // namespace

bool readTokenFile(const std::string &path, std::string *token, std::string *error) {
  std::string contents;
  if (!qevtools::readInputFile(path, kTokenFileMax, &contents, error)) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & S_IROTH)) {
    *error = path + ": may be read by every user (chmod o-r it)";
    return false;
  }
  const size_t end = contents.find('\n');
  std::string line = contents.substr(0, end);
  // Taking "\r" as white space lets a file with CRLF line ends give the same token.
  const size_t b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
  line = b == std::string::npos ? "" : line.substr(b, e - b + 1);
  if (line.empty()) {
    *error = path + ": holds no token";
    return false;
  }
  for (char c : line) {
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7e).
    if (c < 0x21 || c > 0x7e) {
      *error = path + ": a token is printable ASCII without spaces";
      return false;
    }
  }
  *token = line;
  return true;
}

bool tokenMatches(std::string_view authorization, const std::string &token) {
  constexpr std::string_view kScheme = "bearer ";
  if (authorization.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = authorization[i];
    // Lowering only A to Z makes the scheme case-insensitive, so "BEARER x" passes; the token
    // itself stays case-sensitive.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  std::string_view given = authorization.substr(kScheme.size());
  while (!given.empty() && given.front() == ' ') given.remove_prefix(1);
  while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
  // Digests have one fixed size, which CRYPTO_memcmp needs, whatever the lengths of the two texts.
  unsigned char a[SHA256_DIGEST_LENGTH], b[SHA256_DIGEST_LENGTH];
  digest(given, a);
  digest(token, b);
  return CRYPTO_memcmp(a, b, sizeof a) == 0;
}

}  // namespace qevserver
