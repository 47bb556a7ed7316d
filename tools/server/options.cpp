/*
 * Reads the command line into Options and checks what the parser cannot check by itself.
 * parseOptions() sets the computed defaults, declares the options, parses, and then tests the
 * rules that span options or need splitListen(). When it returns false, *status holds the exit
 * code and a message has been printed; when it returns true, *status is untouched.
 */
#include "options.h"

#include <CLI/CLI.hpp>

#include <thread>

#include "data_folder.h"

namespace qevserver {

// Splits an address and port at the colon. [::1]:8080 gives ::1 and 8080, without the brackets.
// The outputs are written only on success.
bool splitListen(const std::string &listen, std::string *host, unsigned short *port) {
  std::string h, p;
  if (!listen.empty() && listen.front() == '[') {
    const size_t close = listen.find(']');
    // After the closing bracket there must be a colon; the size test comes first so that the index
    // stays inside the text.
    if (close == std::string::npos || close + 1 >= listen.size() || listen[close + 1] != ':') return false;
    h = listen.substr(1, close - 1);
    p = listen.substr(close + 2);
  } else {
    const size_t colon = listen.rfind(':');
    // Without brackets a second colon is refused, since in ::1:80 the start of the port would be
    // unclear.
    if (colon == std::string::npos || listen.find(':') != colon) return false;
    h = listen.substr(0, colon);
    p = listen.substr(colon + 1);
  }
  // Five digits at most keep n at or below 99999, so the sum below cannot overflow, and the later
  // test cuts it to 65535.
  if (h.empty() || p.empty() || p.size() > 5) return false;
  unsigned long n = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  if (n > 65535) return false;
  *host = h;
  *port = static_cast<unsigned short>(n);
  return true;
}

bool parseOptions(int argc, char **argv, Options *out, int *status) {
  CLI::App app("qevbank-server: account, IBAN and card validation and branch look-ups over HTTP/1.1, "
               "answered from a libqevbank data folder", "qevbank-server");
  app.get_formatter()->column_width(34);
  // hardware_concurrency() may return 0 when the count is unknown, so at least one worker is
  // assumed.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // These defaults have to be set before the options are declared, because capture_default_str()
  // copies the value of that moment into the help text.
  out->threads = cores;
  out->dataDir = qevtools::defaultDataFolder();
  app.add_option("--data", out->dataDir,
                 "The data folder (bacs.qev, bacsi.qev); installs into it by any process are taken up without a "
                 "restart. Default: QEVBANK_DATA, else the sample installed with the package")
      ->capture_default_str();
  app.add_option("--listen", out->listen, "Address and port to listen on (ADDR:PORT, [IPv6]:PORT; port 0 picks one)")
      ->capture_default_str();
  app.add_option("--threads", out->threads, "Worker threads, each with its own engine session (default: the cores)")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  app.add_option("--token-file", out->tokenFile,
                 "A file holding a bearer token that every /v1 route and /metrics then require "
                 "(default: none, no token)");
  app.add_option("--tls-cert", out->tlsCert, "PEM certificate chain: serve HTTPS (with --tls-key; default: plain HTTP)");
  app.add_option("--tls-key", out->tlsKey, "PEM private key of --tls-cert");
  app.add_option("--max-connections", out->maxConnections, "Connections open at once; more are closed at once")
      ->check(CLI::Range(static_cast<size_t>(1), static_cast<size_t>(100000)))
      ->capture_default_str();
  app.add_option("--max-body", out->maxBody, "The largest request body, bytes (larger: 413)")
      ->check(CLI::Range(static_cast<size_t>(1024), static_cast<size_t>(256) << 20))
      ->capture_default_str();
  app.add_option("--max-batch-rows", out->maxBatchRows, "The most rows of one validate-batch request (more: 413)")
      ->check(CLI::Range(static_cast<size_t>(1), static_cast<size_t>(1000000)))
      ->capture_default_str();
  app.add_option("--request-timeout", out->requestTimeout,
                 "Seconds a client has to send a whole request (from its connection or its previous answer) and "
                 "to read an answer; a slower one is cut")
      ->check(CLI::Range(1u, 3600u))
      ->capture_default_str();
  app.add_option("--access-log", out->accessLog,
                 "Where the access log goes: - (standard output), off, or a file (appended); account and card "
                 "numbers are masked, bodies never logged")
      ->capture_default_str();
  app.add_flag("--openapi", out->printOpenApi, "Print the OpenAPI document of the routes and exit");
  try {
    // CLI11 also reports --help by throwing a ParseError; app.exit() prints the fitting text and
    // returns 0 for help, nonzero for an error.
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    *status = app.exit(e);
    return false;
  }
  // True when exactly one of the two is given; both or neither pass.
  if (out->tlsCert.empty() != out->tlsKey.empty()) {
    std::fprintf(stderr, "qevbank-server: --tls-cert and --tls-key go together\n");
    *status = 2;
    return false;
  }
  std::string host;
  unsigned short port = 0;
  // Only the form is tested here: the host and port are dropped, and out->listen keeps the text as
  // given.
  if (!splitListen(out->listen, &host, &port)) {
    std::fprintf(stderr, "qevbank-server: --listen %s: expected ADDR:PORT\n", out->listen.c_str());
    *status = 2;
    return false;
  }
  return true;
}

}  // namespace qevserver
