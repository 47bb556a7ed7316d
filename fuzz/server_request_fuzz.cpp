// The service's mapping from a request to an engine call and its answer
// (tools/server/routes.h), over any bytes: a raw HTTP/1.1 request parsed by
// Beast as a connection parses it, or (first byte odd) the parts of a
// request as they would reach the mapping however they came: method, target
// and content type each up to a newline, then the body.  Every answer must
// be a known status whose body is JSON (or the metrics' text), a batch's
// pieces included; the sample data set answers.
#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "routes.h"
#include "service.h"

namespace {

namespace http = boost::beast::http;

constexpr size_t kMaxBody = 64 * 1024;

struct Fixture {
  Fixture() {
    service.settings.dataDir = QEV_SAMPLE;
    service.settings.maxBody = kMaxBody;
    service.settings.maxBatchRows = 200;
    service.metrics.push_back(std::make_unique<qevserver::MetricsShard>());
    worker = std::make_unique<qevserver::WorkerContext>(&service, 0);
    if (!worker->live()) __builtin_trap();
  }
  qevserver::Service service;
  std::unique_ptr<qevserver::WorkerContext> worker;
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void check(const qevserver::Request &request, bool withToken) {
  Fixture &f = fixture();
  f.service.settings.token = withToken ? "fuzz-token" : "";
  qevserver::Reply reply = qevserver::handle(request, *f.worker);
  std::string body = reply.body;
  if (reply.stream) {
    std::string chunk;
    for (int pieces = 0; reply.stream->next(*f.worker, &chunk); ++pieces)
      if (pieces > 10000) __builtin_trap();  // a batch of at most 200 rows
    body += chunk;
  }
  const unsigned s = reply.status;
  if (s != 200 && s != 400 && s != 401 && s != 404 && s != 405 && s != 413 && s != 415 && s != 503) __builtin_trap();
  if (reply.route == qevserver::Route::Metrics && s == 200) return;  // text
  if (!nlohmann::json::accept(body)) __builtin_trap();
}

// The parts, each up to a newline, then the body.
std::string part(const uint8_t *&p, const uint8_t *end) {
  std::string out;
  while (p < end && *p != '\n') out.push_back(static_cast<char>(*p++));
  if (p < end) ++p;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const bool withToken = data[0] & 2;
  if (data[0] & 1) {
    const uint8_t *p = data + 1, *end = data + size;
    const std::string method = part(p, end), target = part(p, end), type = part(p, end), auth = part(p, end);
    const std::string body(reinterpret_cast<const char *>(p), static_cast<size_t>(end - p));
    qevserver::Request r{method, target, type, auth, body};
    check(r, withToken);
    return 0;
  }
  http::request_parser<http::string_body> parser;
  parser.header_limit(8192);
  parser.body_limit(kMaxBody);
  parser.eager(true);
  boost::beast::error_code ec;
  const size_t used = parser.put(boost::asio::buffer(data + 1, size - 1), ec);
  (void)used;
  if (ec == http::error::need_more && parser.got_some()) parser.put_eof(ec);
  if (ec || !parser.is_done()) return 0;
  const auto &req = parser.get();
  qevserver::Request r;
  r.method = req.method_string();
  r.target = req.target();
  r.contentType = req[http::field::content_type];
  r.authorization = req[http::field::authorization];
  r.body = req.body();
  check(r, withToken);
  return 0;
}
