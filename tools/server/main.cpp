// qevbank-server: the HTTP service (README.md "The HTTP service" and
// docs/server.md tell how to run it).
#include <csignal>

#include <cstdio>

#include "openapi.h"
#include "options.h"
#include "server.h"

int main(int argc, char **argv) {
  // A client that goes away mid-answer is an error of that write, not a
  // signal that ends the process.
  std::signal(SIGPIPE, SIG_IGN);
  qevserver::Options options;
  int status = 0;
  if (!qevserver::parseOptions(argc, argv, &options, &status)) return status;
  if (options.printOpenApi) {
    std::printf("%s\n", qevserver::openApiDocument().c_str());
    return 0;
  }
  return qevserver::runServer(options);
}
