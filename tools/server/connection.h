// One client connection: HTTP/1.1 with keep-alive over a plain or a TLS
// stream.  It lives on its worker's event loop (one thread), reads a
// request's header and then its body within the request timeout, under the
// header and body limits, answers it through handle() (routes.h) on the
// worker's session, and writes the reply whole or, for a batch, in chunks
// as it is made.
#ifndef QEVSERVER_CONNECTION_H
#define QEVSERVER_CONNECTION_H

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "routes.h"
#include "worker.h"

namespace qevserver {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

constexpr unsigned kHeaderLimit = 8192;

template <typename Stream>
class Connection : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
 public:
  // Any stream type other than the plain TCP one is treated as TLS.
  static constexpr bool kTls = !std::is_same<Stream, beast::tcp_stream>::value;

  // The timer takes the stream's executor, so its handler runs on the same event loop as the reads
  // it cancels. The constructor does not raise shared_.connections, yet the destructor lowers it,
  // so the connection must be counted before it is built.
  template <typename... Args>
  Connection(Worker &worker, ServerShared &shared, std::string remote, Args &&...args)
      : stream_(std::forward<Args>(args)...),
        deadline_(beast::get_lowest_layer(stream_).get_executor()),
        worker_(worker),
        shared_(shared),
        remote_(std::move(remote)) {
    worker_.connections.insert(this);
  }
  ~Connection() override {
    worker_.connections.erase(this);
    shared_.connections.fetch_sub(1, std::memory_order_relaxed);
  }

  // Must be called once the object is owned by a shared_ptr, because each pending operation holds
  // a reference from shared_from_this. That reference is what keeps the connection alive.
  void run() {
    if constexpr (kTls) {
      // The handshake is bounded by the stream's own timeout, as the request deadline is not armed
      // until readRequest.
      lowest().expires_after(timeout());
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (ec) return self->close();
                                self->readRequest();
                              });
    } else {
      readRequest();
    }
  }

  // Closing the socket makes the pending header read fail, and its handler then lets go of the
  // connection. In any other state the connection is left to finish its work; answer and
  // readRequest look at the draining flag themselves.
  void drain() override {
    // Idle between requests, with nothing of the next one come: close.
    if (waiting_ && parser_ && !parser_->got_some() && buffer_.size() == 0) closeSocket();
  }

 private:
  beast::tcp_stream &lowest() { return beast::get_lowest_layer(stream_); }
  std::chrono::seconds timeout() const { return std::chrono::seconds(shared_.requestTimeout); }
  const ServiceSettings &settings() const { return worker_.context.settings(); }

  void readRequest() {
    // While draining, a request whose bytes are already in the buffer is still read and answered.
    if (shared_.draining.load() && buffer_.size() == 0) return close();
    // A parser serves one message, so each request gets a new one. buffer_ is kept, since it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(settings().maxBody);
    // The request's deadline is a timer of our own: the stream's would close
    // the socket, and a half-sent request is owed a 408 first.
    lowest().expires_never();
    armDeadline();
    waiting_ = true;
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              self->onHeader(ec);
                            });
  }

  // Armed once per request, so header, any 100-continue and body share one time allowance. On
  // expiry it only cancels the socket's operations; the read then fails with operation_aborted,
  // and timedOut_ tells refuseRead the real cause.
  void armDeadline() {
    timedOut_ = false;
    deadline_.expires_after(timeout());
    deadline_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return;  // cancelled: the request came in time
      self->timedOut_ = true;
      beast::error_code ignored;
      self->lowest().socket().cancel(ignored);
    });
  }

  void onHeader(beast::error_code ec) {
    waiting_ = false;
    if (ec) return refuseRead(ec);
    const auto &req = parser_->get();
    // Timing starts when the header is complete, so idle time between requests does not count.
    started_ = std::chrono::steady_clock::now();
    // Checked before the 100-continue below, so a client that waits for it is refused without
    // being asked for the body.
    if (const auto length = parser_->content_length(); length && *length > settings().maxBody)
      return refuseEarly(ProblemKind::BodyTooLarge, "the body is over the limit of " +
                                                        std::to_string(settings().maxBody) + " bytes");
    // With no body to come, the request is complete already.
    if (parser_->is_done()) return answer();
    const auto expect = req[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      // The handler captures the response because the write refers to it until it completes.
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
      return http::async_write(stream_, *cont,
                               [self = this->shared_from_this(), cont](beast::error_code e, std::size_t) {
                                 if (e) return self->close();
                                 self->readBody();
                               });
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->refuseRead(ec);
      self->answer();
    });
  }

  // A read that failed: a problem where the client can still be told, else
  // the connection just closes.
  void refuseRead(beast::error_code ec) {
    deadline_.cancel();
    // Has to come before the next test: a deadline shows up as operation_aborted, which would
    // otherwise close the connection without a 408.
    if (timedOut_) ec = beast::error::timeout;
    if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::operation_aborted ||
        ec == net::error::connection_reset)
      return close();
    // Over TLS the socket is closed without a 408, even for a half-sent request.
    if (ec == beast::error::timeout) {
      // Cut a half-sent request with a 408; an idle connection just closes.
      if (parser_ && parser_->got_some() && !kTls)
        return refuseEarly(ProblemKind::RequestTimeout, "the request came too slowly");
      return closeSocket();
    }
    if (ec == http::error::header_limit)
      return refuseEarly(ProblemKind::HeadersTooLarge,
                         "the request line and headers are over the limit of " + std::to_string(kHeaderLimit) +
                             " bytes");
    // A chunked body declares no length, so onHeader cannot refuse it; the parser stops it here
    // once it grows past the limit.
    if (ec == http::error::body_limit)
      return refuseEarly(ProblemKind::BodyTooLarge,
                         "the body is over the limit of " + std::to_string(settings().maxBody) + " bytes");
    // Any other error of the HTTP parser's category means the bytes were not a valid request.
    // Errors of other categories, such as socket errors, just close.
    if (ec.category() == beast::error_code(http::error::bad_target).category())
      return refuseEarly(ProblemKind::MalformedRequest, "not an HTTP/1.1 request: " + ec.message());
    close();
  }

  // A refusal after which the connection closes (the rest of the request
  // is not read).
  void refuseEarly(ProblemKind kind, std::string detail) {
    Problem p;
    p.kind = kind;
    p.detail = std::move(detail);
    std::string target;
    Route route = Route::Unmatched;
    // Method and target can be read only once the header is complete. Before that the route stays
    // Unmatched and the logged target is empty.
    if (parser_ && parser_->is_header_done()) {
      target = std::string(parser_->get().target());
      route = routeOf(target);
      method_ = std::string(parser_->get().method_string());
    }
    target_ = target;
    // If the header never completed, no start was recorded. Starting now gives a duration near
    // zero instead of one counted from the clock's epoch.
    if (started_ == std::chrono::steady_clock::time_point()) started_ = std::chrono::steady_clock::now();
    reply_ = problemReply(route, p);
    keepAlive_ = false;
    linger_ = true;
    // The HTTP library writes version 1.1 as 11. It is fixed here because the request's own
    // version may not have been read.
    writeWhole(11);
  }

  void answer() {
    deadline_.cancel();
    auto &req = parser_->get();
    // Copied because written() logs them after the parser is gone.
    method_ = std::string(req.method_string());
    target_ = std::string(req.target());
    Request r;
    r.method = req.method_string();
    r.target = req.target();
    r.contentType = req[http::field::content_type];
    r.authorization = req[http::field::authorization];
    r.body = req.body();
    // Runs to its end on the event loop thread, so the worker's other connections wait meanwhile.
    // The request fields are taken from the parser, which therefore stays in place until this
    // returns.
    reply_ = handle(r, worker_.context);
    // A drain that began by now makes this the connection's last reply.
    keepAlive_ = req.keep_alive() && !shared_.draining.load();
    const unsigned version = req.version();
    parser_.reset();  // the request's body is no longer needed
    if (reply_.stream) return writeStreamed(version);
    writeWhole(version);
  }

  template <typename Response>
  void setHeaders(Response &res) {
    res.set(http::field::server, "qevbank-server");
    res.set(http::field::content_type, reply_.contentType);
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    if (!reply_.allow.empty()) res.set(http::field::allow, reply_.allow);
    if (reply_.authenticate) res.set(http::field::www_authenticate, "Bearer");
    res.keep_alive(keepAlive_);
  }

  // Sends a reply whose body is complete, with its length in the header. The response is shared
  // with the handler so that it outlives the write.
  void writeWhole(unsigned version) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply_.status), version);
    setHeaders(*res);
    res->body() = std::move(reply_.body);
    res->prepare_payload();
    // Read from the response, since reply_.body has just been moved from.
    bytes_ = res->body().size();
    lowest().expires_after(timeout());
    http::async_write(stream_, *res, [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
      self->written(ec);
    });
  }

  // Sends only the header; nextChunk then frames the body by hand. The serializer refers to
  // *head_, so both are members and live until written(). The status is sent before the first
  // piece is made and cannot change afterwards.
  void writeStreamed(unsigned version) {
    head_ = std::make_shared<http::response<http::empty_body>>(static_cast<http::status>(reply_.status), version);
    setHeaders(*head_);
    head_->chunked(true);
    serializer_ = std::make_shared<http::response_serializer<http::empty_body>>(*head_);
    lowest().expires_after(timeout());
    http::async_write_header(stream_, *serializer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->written(ec);
      self->nextChunk();
    });
  }

  // Makes one piece, writes it and comes back from the handler, so the next piece is made only
  // after the last has gone out. With 64 rows a piece, 130 rows take three calls: 64, 64 and 2,
  // the third returning false.
  void nextChunk() {
    chunk_.clear();
    const bool more = reply_.stream->next(worker_.context, &chunk_);
    bytes_ += chunk_.size();
    // Renewed for each piece, so the timeout limits a stalled write and not the length of the
    // whole reply.
    lowest().expires_after(timeout());
    auto after = [self = this->shared_from_this(), more](beast::error_code ec, std::size_t) {
      if (ec) return self->written(ec);
      if (more) return self->nextChunk();
      self->lastChunk();
    };
    // An empty piece must not be written, because a chunk of length zero ends a chunked body.
    if (chunk_.empty()) return after({}, 0);
    // The write refers to chunk_ without copying it, so the string is left alone until the handler
    // runs.
    net::async_write(stream_, http::make_chunk(net::buffer(chunk_)), std::move(after));
  }

  void lastChunk() {
    net::async_write(stream_, http::make_chunk_last(), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->written(ec);
    });
  }

  // Both kinds of reply end here, failed writes included, so each is counted and logged once. That
  // comes before the resets, which clear the status, route and byte count it uses. Releasing
  // reply_ also frees a batch's stream.
  void written(beast::error_code ec) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    worker_.context.metrics().record(reply_.route, reply_.status, seconds);
    if (shared_.log) shared_.log->write(remote_, method_, target_, reply_.status, bytes_, seconds);
    reply_ = Reply();
    head_.reset();
    serializer_.reset();
    chunk_.clear();
    chunk_.shrink_to_fit();
    bytes_ = 0;
    // Back to the zero value by which refuseEarly knows that no header has completed.
    started_ = {};
    if (ec || !keepAlive_) return close();
    readRequest();
  }

  void closeSocket() {
    beast::error_code ignored;
    lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    lowest().socket().close(ignored);
  }

  // After a refusal that left the rest of a request unread: stop sending,
  // and read what the client still sends (for a second, up to 4 MiB) before
  // closing, so that its answer is not lost to a reset.
  void lingerClose() {
    // The second below is set anew for each read, so this total is what stops a client that keeps
    // sending. At 4096 bytes a read, 1024 full reads give exactly 4 MiB, which is not over, and
    // the 1025th ends it.
    if (discarded_ > (4u << 20)) return closeSocket();
    lowest().expires_after(std::chrono::seconds(1));
    lowest().async_read_some(net::buffer(discard_), [self = this->shared_from_this()](beast::error_code ec,
                                                                                        std::size_t n) {
      self->discarded_ += n;
      if (ec) return self->closeSocket();
      self->lingerClose();
    });
  }

  void close() {
    if (linger_ && !kTls) {
      // Cleared so that lingering starts only once.
      linger_ = false;
      beast::error_code ignored;
      lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
      return lingerClose();
    }
    if constexpr (kTls) {
      // The TLS closing exchange gets one second; the socket is then closed whatever came of it.
      lowest().expires_after(std::chrono::seconds(1));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->closeSocket(); });
    } else {
      beast::error_code ignored;
      lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
      closeSocket();
    }
  }

  // Declared before deadline_, which is built from this stream's executor; members are initialised
  // in the order of declaration.
  Stream stream_;
  net::steady_timer deadline_;
  bool timedOut_ = false;
  Worker &worker_;
  ServerShared &shared_;
  std::string remote_;
  beast::flat_buffer buffer_;
  // Scratch space for lingerClose; its contents are not looked at.
  char discard_[4096];
  size_t discarded_ = 0;
  bool linger_ = false;
  std::optional<http::request_parser<http::string_body>> parser_;
  Reply reply_;
  std::shared_ptr<http::response<http::empty_body>> head_;
  std::shared_ptr<http::response_serializer<http::empty_body>> serializer_;
  std::string chunk_, method_, target_;
  // Body bytes of the current reply for the log, without headers or chunk framing.
  size_t bytes_ = 0;
  bool keepAlive_ = true;
  // True from the start of a header read until onHeader runs; drain closes only in that state.
  bool waiting_ = false;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace qevserver

#endif
