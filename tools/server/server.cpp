/*
 * Sets the service up and runs it on one accepting loop and a number of worker loops. runServer()
 * fills the shared Service, opens the log and builds the Server, whose start() binds the socket
 * and whose run() blocks until the drain is over. The calling thread runs the accepting loop and
 * deals sockets out to the workers in turn; each worker has one thread, and work on its session or
 * its connections is posted to its loop. A signal starts drain(), which has the open connections
 * finish and then stops the accepting loop, after which the workers are stopped and joined.
 */
#include "server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <openssl/ssl.h>

#include <cstdio>
#include <exception>
#include <thread>
#include <vector>

#include "answers.h"
#include "connection.h"
#include "openapi.h"
#include "token.h"

namespace qevserver {

namespace {

// Within this long of SIGTERM the process has exited: answers still in
// flight then are cut.
constexpr auto kDrainLimit = std::chrono::milliseconds(4500);
// How often the data set in the folder is looked at, for /metrics and
// /readyz between requests to them.
constexpr auto kDataCheck = std::chrono::seconds(1);

void complain(const std::string &message) { std::fprintf(stderr, "qevbank-server: %s\n", message.c_str()); }

// Runs an event loop until it is stopped: an exception from a handler (none
// is expected) is reported and the loop goes on.
void runLoop(net::io_context &io) {
  // run() returns normally once the loop is stopped or has no work left. After an exception it may
  // be called again without a restart, and the handlers still queued are then run.
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception &e) {
      complain(std::string("a handler failed: ") + e.what());
    }
  }
}

class Server {
 public:
  Server(const Options &options, Service *service, const AccessLog *log) : options_(options), acceptor_(main_) {
    shared_.service = service;
    shared_.log = log;
    shared_.requestTimeout = options.requestTimeout;
    // Needs at least one thread: workers_[0] takes the data checks and accept() divides by the
    // number of workers.
    for (unsigned i = 0; i < options.threads; ++i) workers_.push_back(std::make_unique<Worker>(service, i));
  }

  // Loads TLS before the socket opens, so a bad certificate or key ends the start without the port
  // being taken.
  bool start() {
    if (!options_.tlsCert.empty() && !setUpTls()) return false;
    std::string host;
    unsigned short port = 0;
    splitListen(options_.listen, &host, &port);
    beast::error_code ec;
    // Names are not resolved: "localhost" is mapped by hand, and any other host must be a literal
    // IP address.
    const auto address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
      complain("--listen " + options_.listen + ": not an IP address");
      return false;
    }
    const tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while old connections of the port are still in TIME_WAIT. Each
    // step runs only while ec is clear, so the message below names the first failure.
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
      complain("--listen " + options_.listen + ": " + ec.message());
      return false;
    }
    // Asked back from the socket because port 0 lets the system choose one, and the line should
    // show the port in use.
    const tcp::endpoint bound = acceptor_.local_endpoint(ec);
    std::fprintf(stderr, "qevbank-server: listening on %s://%s:%u with %u threads, data %s\n",
                 tls_ ? "https" : "http", host.c_str(), bound.port(), options_.threads, options_.dataDir.c_str());
    std::fflush(stderr);
    return true;
  }

  int run() {
    // Every worker opens its session before the first request, and the
    // first look at the data set is taken now.
    for (auto &w : workers_) w->context.live();
    workers_[0]->context.observeData();
    if (!shared_.service->data.ready())
      complain("no data set in " + options_.dataDir + " yet: /readyz says so until one is installed");
    signals_.add(SIGTERM);
    signals_.add(SIGINT);
    // The handler runs in the main loop as an ordinary one, not inside the signal itself, so
    // drain() may take locks and allocate.
    signals_.async_wait([this](beast::error_code ec, int) {
      if (!ec) drain();
    });
    accept();
    checkData();
    std::vector<std::thread> threads;
    for (auto &w : workers_) {
      Worker *worker = w.get();
      threads.emplace_back([worker] {
        // Keeps run() from returning while the worker has no connection; without it an idle
        // worker's thread would end at once. Only the stop() after the main loop ends it.
        auto guard = net::make_work_guard(worker->io);
        runLoop(worker->io);
      });
    }
    runLoop(main_);
    for (auto &w : workers_) w->io.stop();
    for (auto &t : threads) t.join();
    return 0;
  }

 private:
  bool setUpTls() {
    tls_ = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
    SSL_CTX_set_min_proto_version(tls_->native_handle(), TLS1_2_VERSION);
    tls_->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                      net::ssl::context::no_sslv3 | net::ssl::context::single_dh_use);
    beast::error_code ec;
    tls_->use_certificate_chain_file(options_.tlsCert, ec);
    if (ec) {
      complain("--tls-cert " + options_.tlsCert + ": " + ec.message());
      return false;
    }
    tls_->use_private_key_file(options_.tlsKey, net::ssl::context::pem, ec);
    if (ec) {
      complain("--tls-key " + options_.tlsKey + ": " + ec.message());
      return false;
    }
    return true;
  }

  // One accept is pending at a time, and its handler starts the next. Workers are taken in turn:
  // with 3 of them the fourth accept goes to worker 0. The socket is made on the worker's loop,
  // but the handler runs on the main loop, the acceptor's own.
  void accept() {
    Worker &to = *workers_[next_++ % workers_.size()];
    acceptor_.async_accept(to.io, [this, &to](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        // This is how the chain ends when drain() closes the acceptor.
        if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
        // Out of descriptors and the like: try again shortly.
        retry_.expires_after(std::chrono::milliseconds(50));
        retry_.async_wait([this](beast::error_code e) {
          if (!e) accept();
        });
        return;
      }
      // Above the limit the socket is closed without a reply. The draining flag covers an accept
      // that had completed before the acceptor was closed.
      if (shared_.connections.load() >= options_.maxConnections || shared_.draining.load()) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        // Counted here and not once the connection runs, so waitForConnections() also waits for
        // one still on its way to its worker.
        shared_.connections.fetch_add(1);
        socket.set_option(tcp::no_delay(true), ec);
        net::post(to.io, [this, &to, s = std::move(socket)]() mutable { startConnection(to, std::move(s)); });
      }
      accept();
    });
  }

  void startConnection(Worker &worker, tcp::socket socket) {
    beast::error_code ec;
    // Fails when the peer has already gone; the connection is still started, with "-" as its
    // address.
    const auto peer = socket.remote_endpoint(ec);
    const std::string remote = ec ? std::string("-") : peer.address().to_string();
    if (tls_) {
      std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(worker, shared_, remote, std::move(socket),
                                                                          *tls_)
          ->run();
    } else {
      std::make_shared<Connection<beast::tcp_stream>>(worker, shared_, remote, std::move(socket))->run();
    }
  }

  void checkData() {
    dataTimer_.expires_after(kDataCheck);
    dataTimer_.async_wait([this](beast::error_code ec) {
      if (ec) return;
      Worker &w = *workers_[0];
      // Posted to worker 0 because its session is used on that worker's thread; only the timer
      // lives on the main loop. A cancelled timer arrives with an error and is not set again.
      net::post(w.io, [&w] { w.context.observeData(); });
      checkData();
    });
  }

  void drain() {
    // Set before the acceptor is closed and before the workers are told, so whatever runs from
    // here on sees the drain.
    shared_.draining.store(true);
    beast::error_code ignored;
    acceptor_.close(ignored);
    dataTimer_.cancel();
    retry_.cancel();
    drainStarted_ = std::chrono::steady_clock::now();
    for (auto &w : workers_) {
      Worker *worker = w.get();
      net::post(worker->io, [worker] {
        // A copy: a drained connection leaves the set as it closes.
        const std::set<ConnectionBase *> open = worker->connections;
        for (ConnectionBase *c : open) c->drain();
      });
    }
    waitForConnections();
  }

  // Polls every 20 ms, so the process ends soon after the last connection does. Stopping the main
  // loop lets run() go on to stop and join the workers.
  void waitForConnections() {
    if (shared_.connections.load() == 0 || std::chrono::steady_clock::now() - drainStarted_ > kDrainLimit) {
      if (shared_.connections.load())
        complain(std::to_string(shared_.connections.load()) + " connection(s) cut at the end of the drain");
      main_.stop();
      return;
    }
    drainTimer_.expires_after(std::chrono::milliseconds(20));
    drainTimer_.async_wait([this](beast::error_code) { waitForConnections(); });
  }

  // Destroyed in reverse: the accepting loop first (a pending accept holds
  // a socket of a worker's loop), then the workers, then what their
  // connections share.
  const Options &options_;
  ServerShared shared_;
  std::unique_ptr<net::ssl::context> tls_;
  std::vector<std::unique_ptr<Worker>> workers_;
  // Stands before the acceptor, the signals and the timers because they are built on it.
  net::io_context main_{1};
  tcp::acceptor acceptor_;
  net::signal_set signals_{main_};
  net::steady_timer dataTimer_{main_}, drainTimer_{main_}, retry_{main_};
  size_t next_ = 0;
  std::chrono::steady_clock::time_point drainStarted_;
};

}  // namespace

// Returns 2 for a failed setup and otherwise what run() returns, 0.
int runServer(const Options &options) {
  std::string missing;
  if (!answersComplete(&missing)) {
    complain("the library's answer field \"" + missing + "\" has no value in this server: build it anew");
    return 2;
  }
  Service service;
  service.settings.dataDir = options.dataDir;
  // The folder gets a closing slash, "data" becoming "data/"; an empty one is left empty, since a
  // lone slash would mean the root.
  if (!service.settings.dataDir.empty() && service.settings.dataDir.back() != '/') service.settings.dataDir += '/';
  service.settings.maxBody = options.maxBody;
  service.settings.maxBatchRows = options.maxBatchRows;
  if (!options.tokenFile.empty()) {
    std::string error;
    if (!readTokenFile(options.tokenFile, &service.settings.token, &error)) {
      complain("--token-file " + error);
      return 2;
    }
  }
  // One shard a worker, made before the workers: WorkerContext::metrics() indexes this list by
  // worker number without a check.
  for (unsigned i = 0; i < options.threads; ++i) service.metrics.push_back(std::make_unique<MetricsShard>());
  AccessLog log;
  std::string error;
  if (!log.open(options.accessLog, &error)) {
    complain("--access-log " + error);
    return 2;
  }
  openApiDocument();  // made once, before any thread asks for it
  // Declared after service and log, and so destroyed before them: the server holds pointers to
  // both.
  Server server(options, &service, &log);
  if (!server.start()) return 2;
  return server.run();
}

}  // namespace qevserver
