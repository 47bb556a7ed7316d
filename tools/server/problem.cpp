/*
 * Turns a problem into the HTTP status, type and title of its kind, and into the JSON body of the
 * answer. The lookups all read one table through info(), so the status in the body is the one
 * problemStatus() gives for the same kind. The two helpers at the end serve code that builds
 * problems naming an input.
 */
#include "problem.h"

#include "json_writer.h"
#include "qevbank_vocabulary.h"

namespace qevserver {

namespace {

struct KindInfo {
  ProblemKind kind;
  unsigned status;
  const char *type;
  const char *title;
};

// Internal has to stay the last row, because info() falls back on the last one: a kind with no row
// here is answered as a 500.
constexpr KindInfo kKinds[] = {
    {ProblemKind::NotFound, 404, "urn:qevbank:problem:not-found", "Not found"},
    {ProblemKind::MethodNotAllowed, 405, "urn:qevbank:problem:method-not-allowed", "Method not allowed"},
    {ProblemKind::MalformedRequest, 400, "urn:qevbank:problem:malformed-request", "Malformed request"},
    {ProblemKind::MalformedJson, 400, "urn:qevbank:problem:malformed-json", "Malformed JSON"},
    {ProblemKind::MalformedCsv, 400, "urn:qevbank:problem:malformed-csv", "Malformed CSV"},
    {ProblemKind::InvalidField, 400, "urn:qevbank:problem:invalid-field", "Invalid field"},
    {ProblemKind::UnknownField, 400, "urn:qevbank:problem:unknown-field", "Unknown field"},
    {ProblemKind::MissingField, 400, "urn:qevbank:problem:missing-field", "Missing field"},
    {ProblemKind::Refused, 400, "urn:qevbank:problem:refused", "Refused"},
    {ProblemKind::Unauthorized, 401, "urn:qevbank:problem:unauthorized", "Unauthorized"},
    {ProblemKind::BodyTooLarge, 413, "urn:qevbank:problem:body-too-large", "Body too large"},
    {ProblemKind::TooManyRows, 413, "urn:qevbank:problem:too-many-rows", "Too many rows"},
    {ProblemKind::UnsupportedMediaType, 415, "urn:qevbank:problem:unsupported-media-type", "Unsupported media type"},
    {ProblemKind::HeadersTooLarge, 431, "urn:qevbank:problem:headers-too-large", "Request header fields too large"},
    {ProblemKind::RequestTimeout, 408, "urn:qevbank:problem:request-timeout", "Request timeout"},
    {ProblemKind::NoDataSet, 503, "urn:qevbank:problem:no-data-set", "No data set"},
    {ProblemKind::Internal, 500, "urn:qevbank:problem:internal", "Internal error"},
};

const KindInfo &info(ProblemKind kind) {
  for (const KindInfo &k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[sizeof kKinds / sizeof kKinds[0] - 1];
}

}  // namespace

unsigned problemStatus(ProblemKind kind) { return info(kind).status; }
const char *problemType(ProblemKind kind) { return info(kind).type; }
const char *problemTitle(ProblemKind kind) { return info(kind).title; }

std::string problemBody(const Problem &p) {
  std::string out;
  JsonWriter w(&out);
  w.beginObject();
  w.key("type");
  w.string(problemType(p.kind));
  w.key("title");
  w.string(problemTitle(p.kind));
  w.key("status");
  w.number(problemStatus(p.kind));
  w.key("detail");
  w.string(p.detail);
  // `in` is dereferenced, so it must not be null. Both members go out when either is set: a
  // problem of the whole body has field "" and in "body", and "" is the JSON pointer to the whole
  // document.
  if (!p.field.empty() || *p.in) {
    w.key("field");
    w.string(p.field);
    w.key("in");
    w.string(p.in);
  }
  // The name is looked up by call and result together, so p.call must be set along with p.result.
  if (p.hasResult) {
    w.key("result");
    w.number(p.result);
    w.key("resultName");
    w.string(qev_result_name(p.call, p.result));
  }
  w.endObject();
  return out;
}

Problem fieldProblem(ProblemKind kind, const char *in, std::string field, std::string detail) {
  Problem p;
  p.kind = kind;
  p.in = in;
  p.field = std::move(field);
  p.detail = std::move(detail);
  return p;
}

std::string pointerToken(std::string_view name) {
  std::string out;
  // The cut comes before the escaping, so no escape is split, and the token can reach 128 bytes:
  // 64 slashes become 64 times "~1".
  for (char c : name.substr(0, 64)) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

}  // namespace qevserver
