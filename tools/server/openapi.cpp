/*
 * Builds the service's OpenAPI document as one nlohmann::json tree and hands it out as text.
 * build() first makes the named schemas, from the library's field tables and the request field
 * sets, then the path items, whose operations point at those schemas through ref(). The small
 * helpers return fragments by value, so a caller may alter its copy freely. A change in a field
 * table reaches the schemas by itself, while paths and summaries are written out by hand in
 * build(). openApiDocument() runs all this once and keeps the text.
 */
#include "openapi.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "qevbank.h"
#include "qevbank_fields.h"
#include "qevbank_vocabulary.h"
#include "request_fields.h"
#include "route_table.h"
#include "text_input.h"

namespace qevserver {

namespace {

using nlohmann::json;

// ref("Problem") gives {"$ref": "#/components/schemas/Problem"}. Nothing checks the name, so it
// must be spelled like a key of the schemas object in build(), or the reference leads nowhere.
json ref(const char *name) { return {{"$ref", std::string("#/components/schemas/") + name}}; }

// Turns "type": "string" into "type": ["string", "null"]. The schema must already have a single
// type, and its enum, if it is to have one, must be set before this call.
json nullable(json schema) {
  json types = json::array({schema["type"], "null"});
  schema["type"] = types;
  // A value has to satisfy type and enum together, so without null in the list the enum would
  // still refuse a null.
  if (schema.contains("enum")) schema["enum"].push_back(nullptr);
  return schema;
}

// The names a NAME answer field can hold.
json namesOf(int answer, const std::string &field) {
  // Collects the names by asking the library for each entry or code in turn. A field that no
  // branch below knows gives an empty array, which answerSchema() takes as having no closed list.
  json names = json::array();
  auto add = [&](const char *n) {
    // Several entries may share a name or have none: null and empty texts are skipped, and a name
    // goes in once, at its first place.
    if (n && *n && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  // The bit that marks a result as possible for this kind of call; any answer other than the card
  // one is treated as an account answer.
  const int call = answer == QEV_ANSWER_CARD ? QEV_CALL_CARD : QEV_CALL_ACCOUNT;
  if (field == "result_name") {
    for (size_t i = 0; i < qev_result_count(); ++i)
      if (qev_result_at(i)->calls & call) add(qev_result_at(i)->name);
    // Added by itself because the loop above lists only table entries whose calls mask has the
    // bit; if the name is already there, add() drops it.
    add(qev_result_of(call, -1000)->name);  // UNEXPECTED
  } else if (field == "reason") {
    for (size_t i = 0; i < qev_reason_count(); ++i) add(qev_reason_at(i)->name);
  } else if (field == "reason_input") {
    for (size_t i = 0; i < qev_reason_count(); ++i) add(qev_reason_at(i)->input);
  } else if (field == "roll_number_status") {
    // This lookup and the one for branch_region have no count to loop over, so the range of codes
    // is written here and must follow the library's.
    for (long v = -1; v <= 2; ++v) add(qev_roll_number_status(v));
  } else if (field == "branch_region") {
    for (long v = 1; v <= 3; ++v) add(qev_branch_region(v));
  } else if (field == "card_type_name") {
    for (size_t i = 0; i < qev_card_type_count(); ++i) add(qev_card_type_at(i)->name);
  }
  return names;
}

// Makes the schema of one kind of answer from the rows of the library's answer field table that
// belong to it. Properties and the required list use the camelCase name, so both change together
// when a row does.
json answerSchema(int answer) {
  json props = json::object(), required = json::array();
  for (size_t i = 0; i < qev_answer_field_count(); ++i) {
    const qev_answer_field *f = qev_answer_field_at(i);
    if (f->answer != answer) continue;
    json s;
    switch (f->type) {
      case QEV_VALUE_INT: s = {{"type", "integer"}}; break;
      case QEV_VALUE_BOOL: s = {{"type", "boolean"}}; break;
      case QEV_VALUE_TEXT: s = {{"type", "string"}}; break;
      // Any remaining type is described as text, narrowed to an enum when namesOf() knows the
      // possible names. An empty enum would accept no value, so it is left out.
      default: {
        s = {{"type", "string"}};
        const json names = namesOf(answer, f->name);
        if (!names.empty()) s["enum"] = names;
      }
    }
    // Comes after the switch so that an enum set there gets its null as well.
    if (f->nullable) s = nullable(s);
    s["description"] = f->meaning;
    const std::string name = camelCase(f->name);
    props[name] = s;
    // Nullable fields are required too: a field without a value is described as present and null,
    // not as absent.
    required.push_back(name);
  }
  return {{"type", "object"}, {"properties", props}, {"required", required}, {"additionalProperties", false}};
}

// Describes one group of branch fields as a flat object of strings, each limited to the width in
// the field table. The record key is not in that table, so withKey adds it by hand; the nested
// groups of branchSchema() go without it.
json groupSchema(int group, bool withKey) {
  json props = json::object(), required = json::array();
  if (withKey) {
    props["recordKey"] = {{"type", "integer"}, {"description", "The branch's record key in the data set in use"}};
    required.push_back("recordKey");
  }
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    if (f->group != group) continue;
    const std::string name = camelCase(f->name);
    props[name] = {{"type", "string"}, {"maxLength", f->width}, {"description", std::string(f->kind_name) + " field"}};
    required.push_back(name);
  }
  return {{"type", "object"}, {"properties", props}, {"required", required}, {"additionalProperties", false}};
}

// The branch group's own fields and the record key sit at the top level, and every further group
// becomes a required nested object under its camelCase name. The loop starts at 1, so group 0 is
// not nested.
json branchSchema() {
  json s = groupSchema(QEV_GROUP_BRANCH, true);
  for (int g = 1; g < QEV_GROUP_COUNT; ++g) {
    const std::string name = camelCase(qev_group_name(g));
    s["properties"][name] = groupSchema(g, false);
    s["required"].push_back(name);
  }
  return s;
}

// Translates one request rule into a schema: a text carries its length limit, an integer its
// lowest and highest value. The result does not allow null; requestSchema() adds that for bodies,
// while queryParameters() uses it as it is.
json fieldSchema(const FieldRule &rule) {
  json s;
  switch (rule.kind) {
    case FieldKind::Text: s = {{"type", "string"}, {"maxLength", rule.maxLength}}; break;
    case FieldKind::Boolean: s = {{"type", "boolean"}}; break;
    case FieldKind::Integer: s = {{"type", "integer"}, {"minimum", rule.min}, {"maximum", rule.max}}; break;
  }
  s["description"] = rule.meaning;
  return s;
}

// Describes a JSON body for a set of fields. Each property may be null, and an alias is a property
// of its own beside the main name. Unknown names are refused through additionalProperties.
json requestSchema(const FieldSet &set) {
  json props = json::object(), required = json::array();
  for (size_t i = 0; i < set.size(); ++i) {
    props[set.name(i)] = nullable(fieldSchema(set.rule(i)));
    if (set.rule(i).alias) {
      // Copied after nullable(), so the alias takes the same types and limits and differs only in
      // its description.
      json alias = props[set.name(i)];
      alias["description"] = "The same as " + set.name(i) + " (give one of them)";
      props[set.rule(i).alias] = alias;
    }
    if (set.rule(i).required) required.push_back(set.name(i));
  }
  json s = {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
  // A field and its alias: one of them is required.
  json plain = json::array();
  for (size_t i = 0; i < set.size(); ++i) {
    if (!set.rule(i).required) continue;
    if (set.rule(i).alias) {
      // A plain required list would demand both spellings. With anyOf, a body that has either the
      // name or its alias passes, and one with neither fails.
      s["anyOf"] = json::array({{{"required", json::array({set.name(i)})}},
                                {{"required", json::array({set.rule(i).alias})}}});
    } else {
      plain.push_back(set.name(i));
    }
  }
  s["required"] = plain;
  return s;
}

// Describes the same kind of field set as URL parameters. Only main names are listed, and required
// is a flag on each parameter here, not a list as in a body schema.
json queryParameters(const FieldSet &set) {
  json params = json::array();
  for (size_t i = 0; i < set.size(); ++i) {
    params.push_back({{"name", set.name(i)},
                      {"in", "query"},
                      {"required", set.rule(i).required},
                      {"schema", fieldSchema(set.rule(i))}});
  }
  return params;
}

// Only the four members in the required list are in every problem; field, in, result and
// resultName may be missing, so a client must not count on them.
json problemSchema() {
  return {{"type", "object"},
          {"description", "RFC 9457 problem details"},
          {"properties",
           {{"type", {{"type", "string"}}},
            {"title", {{"type", "string"}}},
            {"status", {{"type", "integer"}}},
            {"detail", {{"type", "string"}}},
            {"field", {{"type", "string"}, {"description", "A JSON pointer into the body, or a parameter's name"}}},
            {"in", {{"type", "string"}, {"enum", {"body", "query", "path", "header", ""}}}},
            {"result", {{"type", "integer"}}},
            {"resultName", {{"type", "string"}}}}},
          {"required", {"type", "title", "status", "detail"}},
          {"additionalProperties", false}};
}

// Wraps a schema in the map from media type to schema that OpenAPI uses for both responses and
// request bodies.
json content(const char *type, json schema) { return {{type, {{"schema", std::move(schema)}}}}; }

json problemResponse(const char *what) {
  return {{"description", what}, {"content", content("application/problem+json", ref("Problem"))}};
}

json okResponse(const char *what, json schema) {
  return {{"description", what}, {"content", content("application/json", std::move(schema))}};
}

// The refusals every guarded route may give, beside its own.
void addRefusals(json &responses, bool guarded, bool body) {
  // Assigns by status, so an entry the caller had already put under one of these codes would be
  // replaced; the operations in build() bring only their 200.
  responses["400"] = problemResponse("A malformed request, an unknown, missing or invalid field");
  responses["404"] = problemResponse("Nothing found");
  responses["503"] = problemResponse("No data set is open");
  if (guarded) responses["401"] = problemResponse("The bearer token is missing or wrong");
  if (body) {
    responses["413"] = problemResponse("The body or the batch is over its limit");
    responses["415"] = problemResponse("The body is not of a type the route reads");
  }
  responses["default"] = problemResponse("Any other refusal");
}

// Joins an operation's own responses with the shared refusals. The responses are a copy, so they
// are completed first and then placed in the result. Parameters and the request body are added by
// the caller afterwards.
json operation(const char *summary, json responses, bool guarded, bool body) {
  addRefusals(responses, guarded, body);
  json op = {{"summary", summary}, {"responses", responses}};
  // One requirement, the scheme named bearer, with an empty scope list. The name must match the
  // key under securitySchemes at the end of build().
  if (guarded) op["security"] = json::array({{{"bearer", json::array()}}});
  return op;
}

// OpenAPI demands required: true for every path parameter, so it is fixed here. The name must
// equal the one in braces in the path, as sortCode does in /v1/branches/{sortCode}.
json pathParameter(const char *name, json schema, const char *what) {
  return {{"name", name}, {"in", "path"}, {"required", true}, {"schema", schema}, {"description", what}};
}

json build() {
  // The keys of this object are the names that ref() points at. Renaming one means changing each
  // ref() that uses it.
  json schemas = {
      {"AccountAnswer", answerSchema(QEV_ANSWER_ACCOUNT)},
      {"CardAnswer", answerSchema(QEV_ANSWER_CARD)},
      {"Branch", branchSchema()},
      {"BranchSummary", groupSchema(QEV_GROUP_BRANCH, true)},
      {"BranchSearch",
       {{"type", "object"},
        {"properties", {{"branches", {{"type", "array"}, {"items", ref("BranchSummary")}}}}},
        {"required", {"branches"}},
        {"additionalProperties", false}}},
      {"Redirects",
       {{"type", "object"},
        {"properties", {{"redirects", {{"type", "array"}, {"items", {{"type", "string"}, {"pattern", "^[0-9]{6}$"}}}}}}},
        {"required", {"redirects"}},
        {"additionalProperties", false}}},
      {"AccountRequest", requestSchema(accountFields())},
      {"IbanRequest", requestSchema(ibanFields())},
      {"CardRequest", requestSchema(cardFields())},
      {"BatchRows", {{"type", "array"}, {"items", requestSchema(batchRowFields())}}},
      {"Problem", problemSchema()},
      {"Health", {{"type", "object"}, {"properties", {{"status", {{"const", "ok"}}}}}, {"required", {"status"}},
                  {"additionalProperties", false}}},
      {"Ready",
       {{"type", "object"},
        {"properties",
         {{"status", {{"enum", {"ready", "not_ready"}}}},
          {"release", {{"type", "integer"}, {"description", "The release recorded in the folder; 0 for none"}}},
          {"format", {{"type", "integer"}}},
          {"branches", {{"type", "integer"}}},
          {"installsSeen", {{"type", "integer"}, {"description", "Data sets taken up since start"}}}}},
        {"required", {"status", "release", "format", "branches", "installsSeen"}},
        {"additionalProperties", false}}},
  };
  // No pattern is given, since the parameter descriptions below offer three spellings; the
  // redirect targets in an answer have the one form of six digits.
  const json sortCode = {{"type", "string"}};
  json paths;
  json accountGet = operation("Validate an account (the account number travels in the URL: prefer POST)",
                              {{"200", okResponse("The answer, valid or not", ref("AccountAnswer"))}}, true, false);
  // The GET parameters and the AccountRequest body come from the same accountFields(), so a field
  // added there appears in both.
  accountGet["parameters"] = queryParameters(accountFields());
  json accountPost =
      operation("Validate an account", {{"200", okResponse("The answer, valid or not", ref("AccountAnswer"))}}, true,
                true);
  accountPost["requestBody"] = {{"required", true}, {"content", content("application/json", ref("AccountRequest"))}};
  paths["/v1/accounts/validate"] = {{"get", accountGet}, {"post", accountPost}};

  json batch = operation("Validate accounts in a batch, answered in row order",
                         {{"200", okResponse("One answer a row", {{"type", "array"}, {"items", ref("AccountAnswer")}})}},
                         true, true);
  batch["parameters"] = queryParameters(batchQueryFields());
  // The route takes two media types: a JSON array of row objects, or CSV lines, which a schema can
  // only call a string, so their layout is told in words. The options from batchQueryFields() stay
  // in the query in either case.
  batch["requestBody"] = {
      {"required", true},
      {"content",
       {{"application/json", {{"schema", ref("BatchRows")}}},
        {"text/csv",
         {{"schema",
           {{"type", "string"},
            {"description", "Lines of sortcode,account[,roll] (RFC 4180 quoting; a first line of names is a header)"}}}}}}}};
  paths["/v1/accounts/validate-batch"] = {{"post", batch}};

  json iban = operation("Validate an IBAN", {{"200", okResponse("The answer, valid or not", ref("AccountAnswer"))}},
                        true, true);
  iban["requestBody"] = {{"required", true}, {"content", content("application/json", ref("IbanRequest"))}};
  paths["/v1/ibans/validate"] = {{"post", iban}};

  json card = operation("Validate a payment card (the number only ever in the body)",
                        {{"200", okResponse("The answer, valid or not", ref("CardAnswer"))}}, true, true);
  card["requestBody"] = {{"required", true}, {"content", content("application/json", ref("CardRequest"))}};
  paths["/v1/cards/validate"] = {{"post", card}};

  json branch = operation("The first branch of a sort code, every presented field",
                          {{"200", okResponse("The branch", ref("Branch"))}}, true, false);
  branch["parameters"] = json::array({pathParameter("sortCode", sortCode, "123456, 12-34-56 or 12 34 56")});
  paths["/v1/branches/{sortCode}"] = {{"get", branch}};

  json search = operation("Search the branches", {{"200", okResponse("The branches found", ref("BranchSearch"))}},
                          true, false);
  search["parameters"] = queryParameters(searchFields());
  paths["/v1/branches"] = {{"get", search}};

  json record = operation("A branch by its record key (of the data set in use)",
                          {{"200", okResponse("The branch", ref("Branch"))}}, true, false);
  // The path carries the key as text of one to nine digits, at most 999999999, while recordKey in
  // an answer is an integer.
  record["parameters"] = json::array({pathParameter("recordKey", {{"type", "string"}, {"pattern", "^[0-9]{1,9}$"}},
                                                    "A record key, as a search answers it")});
  paths["/v1/records/{recordKey}"] = {{"get", record}};

  json redirects = operation("The sort codes a sort code is redirected to",
                             {{"200", okResponse("The targets, in order", ref("Redirects"))}}, true, false);
  redirects["parameters"] = json::array({pathParameter("sortCode", sortCode, "123456, 12-34-56 or 12 34 56")});
  paths["/v1/redirects/{sortCode}"] = {{"get", redirects}};

  // This route, /readyz and /openapi.json are written out without operation(), which would add
  // refusals, such as 400 and 404, that they do not list. They carry no security entry either.
  paths["/healthz"] = {{"get", {{"summary", "The process answers"},
                                {"responses", {{"200", okResponse("Alive", ref("Health"))},
                                               {"default", problemResponse("A refusal")}}}}}};
  // The 503 here has the same Ready body as the 200, as plain JSON and not as a problem, so a
  // probe can read the status and release in both cases.
  paths["/readyz"] = {
      {"get",
       {{"summary", "Ready once a data set is open: the release in use"},
        {"responses", {{"200", okResponse("Ready", ref("Ready"))},
                       {"503", okResponse("Not ready: no data set can be opened", ref("Ready"))},
                       {"default", problemResponse("A refusal")}}}}}};
  // Guarded by the bearer token like the /v1 routes, but its answer is plain text, so the 200 is
  // spelled out instead of coming from okResponse().
  json metrics = {{"summary", "Prometheus metrics"},
                  {"security", json::array({{{"bearer", json::array()}}})},
                  {"responses",
                   {{"200", {{"description", "The text exposition format"},
                             {"content", content("text/plain", {{"type", "string"}})}}},
                    {"401", problemResponse("The bearer token is missing or wrong")},
                    {"default", problemResponse("A refusal")}}}};
  paths["/metrics"] = {{"get", metrics}};
  paths["/openapi.json"] = {{"get", {{"summary", "This document"},
                                     {"responses", {{"200", okResponse("OpenAPI 3.1", {{"type", "object"}})},
                                                    {"default", problemResponse("A refusal")}}}}}};

  // Every route of the table has its path here.
  for (const RouteInfo *r = routesBegin(); r != routesEnd(); ++r)
    if (!paths.contains(r->path)) paths[r->path] = json::object();

  // Puts the parts together. The type lists with null that nullable() makes are valid in the
  // dialect named here, and the bearer scheme defined last is the one the security entries refer
  // to.
  return {{"openapi", "3.1.0"},
          {"info",
           {{"title", "qevbank-server"},
            {"version", QEV_VERSION},
            {"description", "UK and Irish account, IBAN and card validation and the UK bank-branch directory, "
                            "answered from a local data set. Field names are the library's, in camelCase; "
                            "results, reasons and messages its vocabulary's."}}},
          {"jsonSchemaDialect", "https://json-schema.org/draft/2020-12/schema"},
          {"paths", paths},
          {"components",
           {{"schemas", schemas},
            {"securitySchemes", {{"bearer", {{"type", "http"}, {"scheme", "bearer"}}}}}}}};
}

}  // namespace

const std::string &openApiDocument() {
  // A function-local static is built by the first caller while concurrent ones wait, and the
  // reference stays good until the process ends. The dump is compact, and the replace handler
  // writes U+FFFD for invalid UTF-8 in a library text where the default would throw.
  static const std::string text = build().dump(-1, ' ', false, json::error_handler_t::replace);
  return text;
}

}  // namespace qevserver
