// Problem details (RFC 9457): the body of every refusal, as
// "application/problem+json".  `type` names the kind of problem, `field`
// the input at fault: a JSON pointer into the body ("/sortCode",
// "/3/accountNo"), or the name of a query or path parameter, with `in`
// saying which.  A refusal by the engine carries its result and name.
#ifndef QEVSERVER_PROBLEM_H
#define QEVSERVER_PROBLEM_H

#include <string>
#include <string_view>

namespace qevserver {

enum class ProblemKind {
  NotFound,              // 404: no such route, or nothing found
  MethodNotAllowed,      // 405
  MalformedRequest,      // 400: the HTTP request or its query string
  MalformedJson,         // 400
  MalformedCsv,          // 400
  InvalidField,          // 400: wrong type, too long, a NUL, out of range
  UnknownField,          // 400
  MissingField,          // 400
  Refused,               // 400: the engine refused the input (result, resultName)
  Unauthorized,          // 401
  BodyTooLarge,          // 413
  TooManyRows,           // 413
  UnsupportedMediaType,  // 415
  HeadersTooLarge,       // 431
  RequestTimeout,        // 408
  NoDataSet,             // 503
  Internal,              // 500
};

struct Problem {
  ProblemKind kind = ProblemKind::Internal;
  std::string detail;
  std::string field;  // "" when no one input is at fault
  const char *in = "";  // "body", "query", "path", "header"
  bool hasResult = false;
  long result = 0;
  int call = 0;  // QEV_CALL_* of the result
};

unsigned problemStatus(ProblemKind kind);
// "urn:qevbank:problem:invalid-field"
const char *problemType(ProblemKind kind);
const char *problemTitle(ProblemKind kind);
// The whole JSON body.
std::string problemBody(const Problem &p);

// Shorthands.
Problem fieldProblem(ProblemKind kind, const char *in, std::string field, std::string detail);

// A JSON pointer token for `name` ("~" as "~0", "/" as "~1"), cut at 64
// bytes so that a hostile name cannot make a long answer.
std::string pointerToken(std::string_view name);

}  // namespace qevserver

#endif
