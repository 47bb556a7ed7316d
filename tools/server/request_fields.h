// The inputs each route takes, and reading them from a JSON body, a JSON
// array of rows or a query string into plain values, with a problem
// (problem.h) that names the field for anything out of shape.  Bodies are
// read by events, never built into a document: what a request can make the
// service hold is the values of its known fields.
#ifndef QEVSERVER_REQUEST_FIELDS_H
#define QEVSERVER_REQUEST_FIELDS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "problem.h"
#include "text_input.h"

namespace qevserver {

enum class FieldKind { Text, Integer, Boolean };

struct FieldRule {
  const char *canonical;  // snake_case: the library's name of the input ("account_no")
  const char *alias;      // another JSON name taken for it, or nullptr
  FieldKind kind;
  bool required;
  size_t maxLength;  // Text: bytes, after trimming
  long min, max;     // Integer
  const char *meaning;  // one line, for the OpenAPI document
};

struct FieldValue {
  bool present = false;
  std::string text;  // Text: trimmed
  long number = 0;
  bool boolean = false;
};

// The fields of one kind of request, with their JSON names (camelCase of
// the canonical ones).
class FieldSet {
 public:
  FieldSet(const FieldRule *rules, size_t count);
  size_t size() const { return rules_.size(); }
  const FieldRule &rule(size_t i) const { return rules_[i]; }
  const std::string &name(size_t i) const { return names_[i]; }
  // Index of the field called `name` (its JSON name or alias), or -1.
  int find(std::string_view name) const;

 private:
  std::vector<FieldRule> rules_;
  std::vector<std::string> names_;
};

using Fields = std::vector<FieldValue>;

// The field sets of the routes (their order is what the routes index).
const FieldSet &accountFields();    // sort_code, account_no, roll_number, iban, flags
const FieldSet &ibanFields();       // iban, roll_number, flags
const FieldSet &cardFields();       // card_number, expiry, no_number_tests
const FieldSet &batchRowFields();   // sort_code, account_no, roll_number, iban
const FieldSet &batchQueryFields(); // flags
const FieldSet &searchFields();     // q, the search fields, limit, flags
const FieldSet &noFields();

enum AccountField { kSortCode, kAccountNo, kRollNumber, kIban, kAccountFlags };
enum IbanField { kIbanIban, kIbanRollNumber, kIbanFlags };
enum CardField { kCardNumber, kCardExpiry, kCardNoNumberTests };
enum BatchQueryField { kBatchFlags };
// Search: 0 q (the lookup string), then the SearchRec fields in its order
// (sort_code .. text), then limit and flags.
constexpr size_t kSearchRecFields = 9;
constexpr size_t kSearchLimit = 1 + kSearchRecFields, kSearchFlags = kSearchLimit + 1;
constexpr long kSearchDefaultLimit = 100;
constexpr long kSearchMaxLimit = 1000;

// A JSON object of the set's fields.
bool readJsonObject(std::string_view body, const FieldSet &set, Fields *out, Problem *problem);
// A JSON array of such objects, at most maxRows of them.
bool readJsonRows(std::string_view body, const FieldSet &set, size_t maxRows, std::vector<Fields> *out,
                  Problem *problem);
// Query parameters, each at most once.
bool readQuery(const QueryParams &params, const FieldSet &set, Fields *out, Problem *problem);
// A text of `rule` from a source that is not JSON (a CSV cell): trimmed and
// checked as readJsonObject checks it.
bool takeText(std::string_view raw, const FieldRule &rule, const char *in, const std::string &where, FieldValue *out,
              Problem *problem);

}  // namespace qevserver

#endif
