/*
 * Turns one request into a call on the engine and a reply. handle() settles the route, the method,
 * the token and the query's escapes, in that order, and then passes control to the function of the
 * route. That function reads its inputs into Fields, takes the worker's session, makes the engine
 * call and writes the JSON; bad input leaves early through problemReply(). The session is
 * stateful: a search or a jump leaves a branch current, and what follows reads that branch from
 * the same session, so the order of the engine calls matters.
 */
#include "routes.h"

#include <cstddef>
#include <cstring>

#include "answers.h"
#include "batch.h"
#include "json_writer.h"
#include "openapi.h"
#include "qevbank_vocabulary.h"
#include "request_fields.h"
#include "text_input.h"
#include "token.h"

namespace qevserver {

namespace {

// Steps a search may take without a result (each examines 1,001
// candidates) before it counts as finished: more than any data set needs.
constexpr long kMaxIdleSteps = 100000;
// Redirect targets of one sort code, at most.
constexpr int kMaxRedirects = 1000;

// Status and content type keep the defaults of Reply, 200 and application/json. Callers often pass
// an empty body and append to r.body afterwards.
Reply jsonReply(Route route, std::string body) {
  Reply r;
  r.route = route;
  r.body = std::move(body);
  return r;
}

// Shared by two cases: live() gave no session, or a call on an open session came back with
// QEV_ERR_OPENING_FILES. Both give the client the same problem, with the engine's result code and
// the kind of call that met it.
Problem noDataSet(long result, int call) {
  Problem p;
  p.kind = ProblemKind::NoDataSet;
  p.detail = qev_reason_at(QEV_REASON_NO_DATA_SET)->message;
  p.hasResult = true;
  p.result = result;
  p.call = call;
  return p;
}

enum class BodyType { Json, Csv, Other };

// Parameters after the first semicolon are dropped, then blanks are trimmed and ASCII letters
// lowered: " Application/JSON ; charset=utf-8" becomes "application/json". With no semicolon
// find() gives npos and substr() keeps the whole text.
BodyType bodyType(std::string_view contentType) {
  std::string_view media = contentType.substr(0, contentType.find(';'));
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
  while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
  std::string lower(media);
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // A missing Content-Type counts as JSON, so a client that sends none is still answered.
  if (lower.empty() || lower == "application/json") return BodyType::Json;
  // The size test asks for at least one character before the suffix: "a+json" is JSON, a bare
  // "+json" is Other.
  if (lower.size() > 5 && lower.compare(lower.size() - 5, 5, "+json") == 0) return BodyType::Json;
  if (lower == "text/csv") return BodyType::Csv;
  return BodyType::Other;
}

Problem unsupported(bool csvToo) {
  Problem p;
  p.kind = ProblemKind::UnsupportedMediaType;
  p.in = "header";
  p.field = "Content-Type";
  p.detail = csvToo ? "the body must be application/json or text/csv" : "the body must be application/json";
  return p;
}

// ---- accounts, IBANs, cards --------------------------------------------------

AccountCall accountCall(const Fields &f) {
  AccountCall c;
  putText(c.sortCode, f[kSortCode].text);
  putText(c.accountNo, f[kAccountNo].text);
  putText(c.rollNumber, f[kRollNumber].text);
  putText(c.iban, f[kIban].text);
  c.flags = f[kAccountFlags].number;
  return c;
}

// Common end of the account and IBAN routes. Only QEV_ERR_OPENING_FILES becomes a problem here;
// any other result, a failed validation included, is answered with status 200 and described in the
// body.
Reply accountReply(Route route, AccountCall *c, WorkerContext &worker) {
  qev_session *s = worker.live();
  if (!s) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_ACCOUNT));
  runAccount(s, c);
  if (c->result == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(c->result, QEV_CALL_ACCOUNT));
  Reply r = jsonReply(route, {});
  appendAccountAnswer(&r.body, *c);
  return r;
}

// GET takes the account from the query, any other method from a JSON body. handle() has already
// refused the methods that the route table does not list, so the else branch need not check.
Reply validateAccount(const Request &req, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::AccountsValidate;
  Fields f;
  Problem p;
  if (req.method == "GET") {
    if (!readQuery(query, accountFields(), &f, &p)) return problemReply(route, p);
  } else {
    // With a body the query must be empty, so that no input can come from two places at once.
    if (!readQuery(query, noFields(), &f, &p)) return problemReply(route, p);
    if (bodyType(req.contentType) != BodyType::Json) return problemReply(route, unsupported(false));
    if (!readJsonObject(req.body, accountFields(), &f, &p)) return problemReply(route, p);
  }
  AccountCall c = accountCall(f);
  return accountReply(route, &c, worker);
}

Reply validateIban(const Request &req, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::IbansValidate;
  Fields f;
  Problem p;
  if (!readQuery(query, noFields(), &f, &p)) return problemReply(route, p);
  if (bodyType(req.contentType) != BodyType::Json) return problemReply(route, unsupported(false));
  if (!readJsonObject(req.body, ibanFields(), &f, &p)) return problemReply(route, p);
  AccountCall c;
  // Tells runAccount() that only the IBAN was given; the sort code and account number of the call
  // are left as constructed.
  c.ibanOnly = true;
  putText(c.iban, f[kIbanIban].text);
  putText(c.rollNumber, f[kIbanRollNumber].text);
  c.flags = f[kIbanFlags].number;
  return accountReply(route, &c, worker);
}

Reply validateCard(const Request &req, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::CardsValidate;
  Fields f;
  Problem p;
  // A card number is never taken from a URL, where logs and proxies keep it.
  if (!readQuery(query, noFields(), &f, &p)) {
    p.field = "";  // nor named back
    p.detail = "this route takes no query parameters: a card number goes in the body only";
    return problemReply(route, p);
  }
  if (bodyType(req.contentType) != BodyType::Json) return problemReply(route, unsupported(false));
  if (!readJsonObject(req.body, cardFields(), &f, &p)) return problemReply(route, p);
  qev_session *s = worker.live();
  if (!s) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_CARD));
  // The call is filled only once a session exists, and f must outlive runCard() and
  // appendCardAnswer(), as it does here by being local to the function.
  CardCall c;
  c.number = f[kCardNumber].text;
  c.expiry = f[kCardExpiry].text;
  c.noNumberTests = f[kCardNoNumberTests].boolean;
  runCard(s, &c);
  if (c.result == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(c.result, QEV_CALL_CARD));
  Reply r = jsonReply(route, {});
  appendCardAnswer(&r.body, c);
  return r;
}

// Reads and checks all the rows before the first is validated, so a malformed row refuses the
// whole batch. The validation itself happens later, piece by piece, as the reply's stream is
// drawn.
Reply validateBatch(const Request &req, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::AccountsValidateBatch;
  Fields q;
  Problem p;
  if (!readQuery(query, batchQueryFields(), &q, &p)) return problemReply(route, p);
  std::vector<Fields> rows;
  // Passed to both readers as the limit on rows, so JSON and CSV batches are bounded alike.
  const size_t most = worker.settings().maxBatchRows;
  switch (bodyType(req.contentType)) {
    case BodyType::Json:
      if (!readJsonRows(req.body, batchRowFields(), most, &rows, &p)) return problemReply(route, p);
      break;
    case BodyType::Csv:
      if (!readCsvRows(req.body, most, &rows, &p)) return problemReply(route, p);
      break;
    default:
      return problemReply(route, unsupported(true));
  }
  // Asked before the stream is made, while the reply can still be a problem with its own status.
  // The session itself is not kept: the stream is given the worker again at each next().
  if (!worker.live()) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_ACCOUNT));
  Reply r = jsonReply(route, {});
  r.stream = batchStream(std::move(rows), q[kBatchFlags].number);
  return r;
}

// ---- branches ------------------------------------------------------------------

// A path parameter, decoded and trimmed; false (with the problem) for a
// malformed escape or text too long.
bool pathText(std::string_view raw, const char *name, std::string *out, Problem *p) {
  std::string decoded;
  if (!percentDecode(raw, false, &decoded)) {
    *p = fieldProblem(ProblemKind::MalformedRequest, "path", name, std::string(name) + " has a malformed % escape");
    return false;
  }
  // t is a view into decoded, which ends with this function, hence the copy into *out below.
  const std::string_view t = trimmedInput(decoded);
  // A NUL is refused because redirects() hands the text on as a C string, which would end at it:
  // "12%0034" would otherwise be looked up as "12".
  if (t.size() > QEV_TEXT_MAX || std::memchr(t.data(), '\0', t.size())) {
    *p = fieldProblem(ProblemKind::InvalidField, "path", name, std::string(name) + " is not a sort code");
    return false;
  }
  out->assign(t.data(), t.size());
  return true;
}

// Needs a successful search or jump on the same session just before, since qev_present_branch() is
// told no key and presents the session's current branch. The records are blanked with spaces
// first, so a field the engine leaves alone reads as empty padding and not as stray memory.
Reply presented(Route route, qev_session *s) {
  qev_branch_records b;
  std::memset(&b, ' ', sizeof b);
  qev_present_branch(s, &b);
  Reply r = jsonReply(route, {});
  appendBranch(&r.body, b);
  return r;
}

Reply notFound(Route route, const char *in, const char *field, std::string detail) {
  return problemReply(route, fieldProblem(ProblemKind::NotFound, in, field, std::move(detail)));
}

Reply branchBySortCode(std::string_view param, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::Branch;
  Fields f;
  Problem p;
  std::string text;
  if (!readQuery(query, noFields(), &f, &p) || !pathText(param, "sortCode", &text, &p)) return problemReply(route, p);
  // Six digits and a terminator: the array is copied into the request without the terminator and
  // used as a C string in the not-found text.
  char six[7];
  if (!qev_sort_code_digits(text.data(), text.size(), six)) {
    Problem bad = fieldProblem(ProblemKind::InvalidField, "path", "sortCode",
                               qev_reason_at(QEV_REASON_SORT_CODE_MALFORMED)->message);
    return problemReply(route, bad);
  }
  qev_session *s = worker.live();
  if (!s) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_SEARCH));
  SearchRec request;
  // Zeroing leaves every other search field empty, so the sort code is the only condition.
  std::memset(&request, 0, sizeof request);
  std::memcpy(request.sortCode, six, 6);
  long flags = 0;
  long rc = qev_search_first(s, &request, &flags);
  // QEV_SEARCH_MORE means that a step ended without a result but the search is not over. The loop
  // stops at the first branch, at an error or at the idle limit; a search still at QEV_SEARCH_MORE
  // then is answered as not found.
  for (long idle = 0; rc == QEV_SEARCH_MORE && idle < kMaxIdleSteps; ++idle) rc = qev_search_next(s);
  if (rc == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(rc, QEV_CALL_SEARCH));
  if (rc != QEV_OK) return notFound(route, "path", "sortCode", std::string("no branch has the sort code ") + six);
  return presented(route, s);
}

Reply branchByRecordKey(std::string_view param, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::Record;
  Fields f;
  Problem p;
  if (!readQuery(query, noFields(), &f, &p)) return problemReply(route, p);
  long key = 0;
  // Nine digits at most keep the key within 999,999,999, which fits a long even where that is 32
  // bits wide, so the sum below cannot overflow.
  bool digits = !param.empty() && param.size() <= 9;
  for (char c : param) {
    // Once a character fails, digits stays false and key is no longer touched: "12a4" stops at 12
    // and is refused after the loop. Leading zeros are accepted, so "0012" is key 12.
    digits = digits && c >= '0' && c <= '9';
    if (digits) key = key * 10 + (c - '0');
  }
  if (!digits) {
    return problemReply(route, fieldProblem(ProblemKind::InvalidField, "path", "recordKey",
                                            "recordKey must be a record key: up to 9 digits"));
  }
  qev_session *s = worker.live();
  if (!s) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_SEARCH));
  // A jump makes the record current, which is what presented() then reads.
  const long rc = qev_jump(s, key);
  if (rc == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(rc, QEV_CALL_SEARCH));
  if (rc != QEV_OK) return notFound(route, "path", "recordKey", "no branch has the record key " + std::to_string(key));
  return presented(route, s);
}

// Where the SearchRec fields of the search route's query go, in its order.
struct SearchTarget {
  size_t offset, width;
};
#define QEV_SEARCH_TARGET(member) \
  SearchTarget{offsetof(SearchRec, member), sizeof(static_cast<SearchRec *>(nullptr)->member)}
// The order must be that of the search fields in the query: entry i receives f[1 + i], so f[1]
// goes to sortCode and f[2] to bankBIC. A change of order in one place needs the same change in
// the other, or texts land in the wrong field without an error.
const SearchTarget kSearchTargets[kSearchRecFields] = {
    QEV_SEARCH_TARGET(sortCode), QEV_SEARCH_TARGET(bankBIC),  QEV_SEARCH_TARGET(branchBIC),
    QEV_SEARCH_TARGET(postcode), QEV_SEARCH_TARGET(branchName), QEV_SEARCH_TARGET(bankName),
    QEV_SEARCH_TARGET(town),     QEV_SEARCH_TARGET(phone),    QEV_SEARCH_TARGET(searchText),
};
#undef QEV_SEARCH_TARGET

// Copies a text into a field of `width` bytes: NUL-terminated when shorter,
// filling it when as long (the field set bounds the length).
void putField(char *field, size_t width, const std::string &text) {
  // No terminator is written here: it is the zero left by the caller's memset. "AB" in a field of
  // 8 bytes copies 2 and leaves 6 zeros.
  std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

// Writes the summaries straight into the reply's body while the search runs. An error found at the
// end drops that reply and returns a problem in its place, so a partial list is never sent with an
// error.
Reply searchBranches(const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::Branches;
  Fields f;
  Problem p;
  if (!readQuery(query, searchFields(), &f, &p)) return problemReply(route, p);
  SearchRec request;
  std::memset(&request, 0, sizeof request);
  // The free lookup text is field 0 and has its own member; the remaining search fields follow it
  // through kSearchTargets.
  putField(request.lookup, sizeof request.lookup, f[0].text);
  for (size_t i = 0; i < kSearchRecFields; ++i) {
    const SearchTarget &t = kSearchTargets[i];
    putField(reinterpret_cast<char *>(&request) + t.offset, t.width, f[1 + i].text);
  }
  const long limit = f[kSearchLimit].present ? f[kSearchLimit].number : kSearchDefaultLimit;
  long flags = f[kSearchFlags].number;
  qev_session *s = worker.live();
  if (!s) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_SEARCH));
  Reply r = jsonReply(route, {});
  std::string &out = r.body;
  out = "{\"branches\":[";
  long found = 0, idle = 0;
  qev_branch_records b;
  std::memset(&b, ' ', sizeof b);
  long rc = qev_search_first(s, &request, &flags);
  // Two results keep the loop going: QEV_OK, with a branch to write, and QEV_SEARCH_MORE, with
  // none yet. Anything else ends it, and the idle limit ends it with the branches found so far.
  while ((rc == QEV_OK || rc == QEV_SEARCH_MORE) && idle < kMaxIdleSteps) {
    if (rc == QEV_OK) {
      // Only steps in a row without a result count, so a long search that keeps finding branches
      // is not cut short.
      idle = 0;
      // A summary has only the bank record read for it; the other records in b stay blank.
      qev_bank_record(s, &b.bank);
      if (found) out.push_back(',');
      appendBranchSummary(&out, b);
      // Leaves before another qev_search_next(), so no work is spent on a branch that would not be
      // shown. With a limit of 2 the second summary makes found 2 and ends the loop.
      if (++found == limit) break;
    } else {
      ++idle;
    }
    rc = qev_search_next(s);
  }
  if (rc == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(rc, QEV_CALL_SEARCH));
  // Tested after the loop because qev_search_first() reports it: the loop body has then not run at
  // all.
  if (rc == QEV_ERR_LOOKUP_STAR) {
    Problem star = fieldProblem(ProblemKind::Refused, "query", "q", "the lookup string \"*\" asks for nothing");
    star.hasResult = true;
    star.result = rc;
    star.call = QEV_CALL_SEARCH;
    return problemReply(route, star);
  }
  out += "]}";
  return r;
}

// Unlike branchBySortCode(), this does not check the digits itself: the text goes to the engine as
// sent, and QEV_ERR_NO_MATCH is answered as a malformed sort code.
Reply redirects(std::string_view param, const QueryParams &query, WorkerContext &worker) {
  const Route route = Route::Redirects;
  Fields f;
  Problem p;
  std::string text;
  if (!readQuery(query, noFields(), &f, &p) || !pathText(param, "sortCode", &text, &p)) return problemReply(route, p);
  qev_session *s = worker.live();
  if (!s) return problemReply(route, noDataSet(QEV_ERR_OPENING_FILES, QEV_CALL_SEARCH));
  char target[QEV_TEXT_SIZE] = {};
  long rc = qev_first_redirect(s, text.c_str(), target);
  if (rc == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(rc, QEV_CALL_SEARCH));
  if (rc == QEV_ERR_NO_MATCH) {
    Problem bad = fieldProblem(ProblemKind::Refused, "path", "sortCode",
                               qev_reason_at(QEV_REASON_SORT_CODE_MALFORMED)->message);
    bad.hasResult = true;
    bad.result = rc;
    bad.call = QEV_CALL_SEARCH;
    return problemReply(route, bad);
  }
  Reply r = jsonReply(route, {});
  JsonWriter w(&r.body);
  w.beginObject();
  w.key("redirects");
  w.beginArray();
  // A first result other than QEV_OK, past the two handled above, skips the loop and gives an
  // empty array with status 200. The count bounds the answer should the engine keep returning
  // targets.
  for (int n = 0; rc == QEV_OK && n < kMaxRedirects; ++n) {
    w.string(fieldText(target, 6));
    // Cleared so that nothing of the previous target can show through in the next one.
    std::memset(target, 0, sizeof target);
    rc = qev_next_redirect(s, target);
  }
  w.endArray();
  w.endObject();
  // The data set can be lost midway; the list written so far is then dropped for a problem.
  if (rc == QEV_ERR_OPENING_FILES) return problemReply(route, noDataSet(rc, QEV_CALL_SEARCH));
  return r;
}

// ---- operation -------------------------------------------------------------------

void writeDataInfo(JsonWriter &w, const qev_data_set_info &d, long installs) {
  w.key("release");
  w.number(d.release);
  w.key("format");
  w.number(d.format);
  w.key("branches");
  w.number(d.branches);
  w.key("installsSeen");
  w.number(installs);
}

// Looks at the folder first, so the answer reflects this moment and not the last periodic check.
Reply readyz(WorkerContext &worker) {
  worker.observeData();
  const DataState &data = worker.service().data;
  Reply r = jsonReply(Route::Readyz, {});
  const bool ready = data.ready();
  if (!ready) r.status = 503;
  JsonWriter w(&r.body);
  w.beginObject();
  w.key("status");
  w.string(ready ? "ready" : "not_ready");
  // While not ready the release, format and branches are shown as zeros, not as last seen; the
  // count of installs is kept.
  writeDataInfo(w, ready ? data.info() : qev_data_set_info{}, data.installsSeen());
  w.endObject();
  return r;
}

Reply metrics(WorkerContext &worker) {
  worker.observeData();
  const DataState &data = worker.service().data;
  // Here the last data set seen is reported even when none is ready now; the ready flag passed
  // below tells the two apart.
  const qev_data_set_info d = data.info();
  Reply r = jsonReply(Route::Metrics, metricsText(worker.service().metrics, d.release, d.format, data.installsSeen(),
                                                  data.ready()));
  r.contentType = "text/plain; version=0.0.4; charset=utf-8";
  return r;
}

Reply operation(Route route, const QueryParams &query, WorkerContext &worker) {
  Fields f;
  Problem p;
  if (!readQuery(query, noFields(), &f, &p)) return problemReply(route, p);
  // Only the routes that handle() does not name reach this switch, and Unmatched was refused
  // before, so the default serves the OpenAPI document.
  switch (route) {
    case Route::Healthz:
      return jsonReply(route, "{\"status\":\"ok\"}");
    case Route::Readyz:
      return readyz(worker);
    case Route::Metrics:
      return metrics(worker);
    default:
      return jsonReply(route, openApiDocument());
  }
}

}  // namespace

Reply problemReply(Route route, const Problem &p) {
  Reply r;
  r.route = route;
  r.status = problemStatus(p.kind);
  r.contentType = "application/problem+json";
  r.body = problemBody(p);
  return r;
}

Route routeOf(std::string_view target) {
  std::string_view param;
  // The path parameter is found as well but dropped: callers want the route alone.
  return matchRoute(target.substr(0, target.find('?')), &param);
}

bool authorized(const ServiceSettings &settings, Route route, std::string_view authorization) {
  if (settings.token.empty() || !routeInfo(route).guarded) return true;
  return tokenMatches(authorization, settings.token);
}

// The order of the checks decides which answer wins: an unknown path is a 404 and a wrong method
// is refused before the token is asked for, and the query is parsed only once the token has
// passed.
Reply handle(const Request &req, WorkerContext &worker) {
  const size_t mark = req.target.find('?');
  const std::string_view path = req.target.substr(0, mark);
  const std::string_view rawQuery = mark == std::string_view::npos ? std::string_view() : req.target.substr(mark + 1);
  std::string_view param;
  const Route route = matchRoute(path, &param);
  if (route == Route::Unmatched) {
    // At most 100 characters are shown, so a very long path does not swell the reply.
    std::string shown(path.substr(0, 100));
    return problemReply(route, fieldProblem(ProblemKind::NotFound, "", "", "no route " + shown + " (see /openapi.json)"));
  }
  const RouteInfo &info = routeInfo(route);
  const bool get = req.method == "GET", post = req.method == "POST";
  if (!((get && info.get) || (post && info.post))) {
    Problem p;
    p.kind = ProblemKind::MethodNotAllowed;
    // The same text goes into the detail and into r.allow, so the two agree.
    const std::string allow = info.get && info.post ? "GET, POST" : info.get ? "GET" : "POST";
    p.detail = std::string(info.path) + " answers " + allow;
    Reply r = problemReply(route, p);
    r.allow = allow;
    return r;
  }
  if (!authorized(worker.settings(), route, req.authorization)) {
    Problem p;
    p.kind = ProblemKind::Unauthorized;
    p.in = "header";
    p.field = "Authorization";
    p.detail = "this route needs the service's bearer token: Authorization: Bearer <token>";
    Reply r = problemReply(route, p);
    r.authenticate = true;
    return r;
  }
  QueryParams query;
  std::string bad;
  if (!parseQuery(rawQuery, &query, &bad)) {
    // The parameter is not named back for the card route (nothing of a URL
    // there is repeated).
    return problemReply(route, fieldProblem(ProblemKind::MalformedRequest, "query",
                                            route == Route::CardsValidate ? "" : pointerToken(bad),
                                            "the query string has a malformed % escape"));
  }
  switch (route) {
    case Route::AccountsValidate: return validateAccount(req, query, worker);
    case Route::AccountsValidateBatch: return validateBatch(req, query, worker);
    case Route::IbansValidate: return validateIban(req, query, worker);
    case Route::CardsValidate: return validateCard(req, query, worker);
    case Route::Branch: return branchBySortCode(param, query, worker);
    case Route::Branches: return searchBranches(query, worker);
    case Route::Record: return branchByRecordKey(param, query, worker);
    case Route::Redirects: return redirects(param, query, worker);
    default: return operation(route, query, worker);
  }
}

}  // namespace qevserver
