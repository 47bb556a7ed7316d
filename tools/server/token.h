// The bearer token: read from a file the service alone may read, and
// compared in constant time.
#ifndef QEVSERVER_TOKEN_H
#define QEVSERVER_TOKEN_H

#include <string>
#include <string_view>

namespace qevserver {

// The token of the file (its first line, without the white space around
// it).  False with the reason in *error: the file cannot be read, is not a
// regular file, may be read by others than its owner and group, or holds no
// token (or one of other characters than printable ASCII).
bool readTokenFile(const std::string &path, std::string *token, std::string *error);

// Whether the Authorization header's value is "Bearer <token>": the two
// texts are compared through their SHA-256 digests, so the time taken says
// nothing of how much of the token was right, nor of its length.
bool tokenMatches(std::string_view authorization, const std::string &token);

}  // namespace qevserver

#endif
