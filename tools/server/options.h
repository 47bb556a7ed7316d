// The command line of qevbank-server.
#ifndef QEVSERVER_OPTIONS_H
#define QEVSERVER_OPTIONS_H

#include <cstddef>
#include <string>

namespace qevserver {

struct Options {
  std::string dataDir;
  std::string listen = "127.0.0.1:8080";
  unsigned threads = 0;  // 0: the cores
  std::string tokenFile;
  std::string tlsCert, tlsKey;
  size_t maxConnections = 256;
  size_t maxBody = 1 << 20;
  size_t maxBatchRows = 10000;
  unsigned requestTimeout = 10;  // seconds
  std::string accessLog = "-";
  bool printOpenApi = false;  // --openapi: print the document and exit
};

// Parses the command line; false with the exit status in *status when the
// program should stop (--help: 0, a usage error: 2, its message printed).
bool parseOptions(int argc, char **argv, Options *out, int *status);

// "127.0.0.1:8080", "[::1]:8080", "localhost:0": the host and the port.
bool splitListen(const std::string &listen, std::string *host, unsigned short *port);

}  // namespace qevserver

#endif
