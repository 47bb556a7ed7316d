// From a request to the engine call and its answer: the route and method,
// the token, the inputs of the body, query and path, and the reply.  No
// network here: the connection (connection.h) reads the request and writes
// the reply, and the fuzz target drives this with any bytes at all.
#ifndef QEVSERVER_ROUTES_H
#define QEVSERVER_ROUTES_H

#include <memory>
#include <string>
#include <string_view>

#include "problem.h"
#include "route_table.h"
#include "service.h"

namespace qevserver {

struct Request {
  std::string_view method;  // "GET", "POST", ...
  std::string_view target;  // path and query, as sent
  std::string_view contentType;
  std::string_view authorization;
  std::string_view body;
};

// A reply whose body is made a piece at a time (a batch): next() appends
// the next piece to *chunk and returns false once the body is complete.
class ReplyStream {
 public:
  virtual ~ReplyStream() = default;
  virtual bool next(WorkerContext &worker, std::string *chunk) = 0;
};

struct Reply {
  Route route = Route::Unmatched;
  unsigned status = 200;
  const char *contentType = "application/json";
  std::string body;
  std::string allow;          // 405: the methods the route answers
  bool authenticate = false;  // 401: ask for the bearer token
  std::unique_ptr<ReplyStream> stream;  // when set, the body comes from it
};

// The route of a request's target (for early refusals and the log).
Route routeOf(std::string_view target);

// Whether the request may be answered without its token check failing
// (true when no token is set or the route is not guarded).
bool authorized(const ServiceSettings &settings, Route route, std::string_view authorization);

// The whole answer to a request.
Reply handle(const Request &request, WorkerContext &worker);

// A problem as a reply.
Reply problemReply(Route route, const Problem &p);

}  // namespace qevserver

#endif
