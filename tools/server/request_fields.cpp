/*
 * Checks what a request gives against tables of field rules and stores it as values in the order
 * of the table, so callers find a value by its index. A JSON body goes through readBody, whose
 * BodyReader takes the parser's events one at a time; a query string goes through readQuery. Both
 * hand texts to takeText and integers to takeInteger, so a rule's limits mean the same in either
 * source. Reading stops at the first problem, which is written to *problem, and the function
 * returns false.
 */
#include "request_fields.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "qevbank.h"

namespace qevserver {

namespace {

// The largest signed 32-bit value, so the limit also fits where long has 32 bits.
constexpr long kFlagsMax = 0x7fffffff;

// Account and IBAN flags: 1 UK branches only, 2 Irish only, 64 roll numbers
// off (qevbank.h).
constexpr FieldRule kAccount[] = {
    {"sort_code", nullptr, FieldKind::Text, true, QEV_TEXT_MAX, 0, 0, "The sort code: 123456, 12-34-56 or 12 34 56"},
    {"account_no", "accountNumber", FieldKind::Text, true, QEV_TEXT_MAX, 0, 0, "The account number"},
    {"roll_number", nullptr, FieldKind::Text, false, QEV_TEXT_MAX, 0, 0, "A building society's roll number"},
    {"iban", nullptr, FieldKind::Text, false, QEV_TEXT_MAX, 0, 0, "The IBAN the account should have"},
    {"flags", nullptr, FieldKind::Integer, false, 0, 0, kFlagsMax,
     "1 UK branches only, 2 Irish branches only, plus 64 to switch roll numbers off"},
};
constexpr FieldRule kIbanSpecs[] = {
    {"iban", nullptr, FieldKind::Text, true, QEV_TEXT_MAX, 0, 0, "The IBAN, with or without spaces"},
    {"roll_number", nullptr, FieldKind::Text, false, QEV_TEXT_MAX, 0, 0, "A building society's roll number"},
    {"flags", nullptr, FieldKind::Integer, false, 0, 0, kFlagsMax,
     "1 UK branches only, 2 Irish branches only, plus 64 to switch roll numbers off"},
};
constexpr FieldRule kCard[] = {
    {"card_number", nullptr, FieldKind::Text, true, QEV_TEXT_MAX, 0, 0, "The card number, with or without spaces"},
    {"expiry", nullptr, FieldKind::Text, false, QEV_TEXT_MAX, 0, 0, "The expiry date, MM/YY"},
    {"no_number_tests", nullptr, FieldKind::Boolean, false, 0, 0, 0,
     "true: only the card type, not the number's check digit"},
};
// The first four rows of kAccount in the same order, so the indexes kSortCode to kIban serve both
// sets. The flags are not part of a row: kBatchQuery takes them from the query.
constexpr FieldRule kBatchRow[] = {
    {"sort_code", nullptr, FieldKind::Text, true, QEV_TEXT_MAX, 0, 0, "The sort code"},
    {"account_no", "accountNumber", FieldKind::Text, true, QEV_TEXT_MAX, 0, 0, "The account number"},
    {"roll_number", nullptr, FieldKind::Text, false, QEV_TEXT_MAX, 0, 0, "A building society's roll number"},
    {"iban", nullptr, FieldKind::Text, false, QEV_TEXT_MAX, 0, 0, "The IBAN the account should have"},
};
constexpr FieldRule kBatchQuery[] = {
    {"flags", nullptr, FieldKind::Integer, false, 0, 0, kFlagsMax,
     "1 UK branches only, 2 Irish branches only, plus 64 to switch roll numbers off"},
};
// The order is tied to the constants in request_fields.h: q at 0, the nine search fields at 1 to
// 9, limit at 10 (kSearchLimit) and flags at 11 (kSearchFlags). A field put in between shifts the
// ones after it.
constexpr FieldRule kSearch[] = {
    {"q", nullptr, FieldKind::Text, false, QEV_SEARCH_LOOKUP_SIZE, 0, 0,
     "The lookup string: a sort code, postcode, bank name, town, dialling code, branch name or bank BIC, "
     "or a directive (S=, P=, C=, R=, N=, B=, T=, #=)"},
    {"sort_code", nullptr, FieldKind::Text, false, QEV_SEARCH_SORT_CODE_SIZE, 0, 0, "Sort code"},
    {"bank_bic", nullptr, FieldKind::Text, false, QEV_SEARCH_BANK_BIC_SIZE, 0, 0, "Bank BIC"},
    {"branch_bic", nullptr, FieldKind::Text, false, QEV_SEARCH_BRANCH_BIC_SIZE, 0, 0, "Branch BIC"},
    {"postcode", nullptr, FieldKind::Text, false, QEV_SEARCH_POSTCODE_SIZE, 0, 0, "Postcode"},
    {"branch_name", nullptr, FieldKind::Text, false, QEV_SEARCH_BRANCH_NAME_SIZE, 0, 0, "Branch name"},
    {"bank_name", nullptr, FieldKind::Text, false, QEV_SEARCH_BANK_NAME_SIZE, 0, 0, "Bank name"},
    {"town", nullptr, FieldKind::Text, false, QEV_SEARCH_TOWN_SIZE, 0, 0, "Town"},
    {"phone", nullptr, FieldKind::Text, false, QEV_SEARCH_PHONE_SIZE, 0, 0, "Telephone number"},
    {"text", nullptr, FieldKind::Text, false, QEV_SEARCH_TEXT_SIZE, 0, 0, "Free text"},
    {"limit", nullptr, FieldKind::Integer, false, 0, 1, kSearchMaxLimit, "The most branches to answer (100 by default)"},
    {"flags", nullptr, FieldKind::Integer, false, 0, 0, kFlagsMax,
     "16 the first branch of each sort code only, plus 1 to leave out branches of BACS status I or 2 for only them"},
};

// Bounds how much of a client's name a message repeats: a name of 70 bytes shows its first 64 and
// then "...".
std::string quotedName(std::string_view s) {
  std::string out = "\"";
  out.append(s.substr(0, 64));
  if (s.size() > 64) out += "...";
  return out + "\"";
}

// The problem of a value of the wrong kind.
Problem wrongKind(const FieldRule &rule, const std::string &name, const char *in, const std::string &where) {
  const char *what = rule.kind == FieldKind::Text      ? "a string"
                     : rule.kind == FieldKind::Boolean ? "true or false"
                                                       : "an integer";
  return fieldProblem(ProblemKind::InvalidField, in, where, name + " must be " + what);
}

// The range is tested on the long long, before narrowing. As rule.min and rule.max are longs
// themselves, a value that passes survives the cast unchanged. On failure *out is left as it was.
bool takeInteger(long long value, const FieldRule &rule, const std::string &name, const char *in,
                 const std::string &where, FieldValue *out, Problem *problem) {
  if (value < rule.min || value > rule.max) {
    *problem = fieldProblem(ProblemKind::InvalidField, in, where,
                            name + " must be an integer from " + std::to_string(rule.min) + " to " +
                                std::to_string(rule.max));
    return false;
  }
  out->present = true;
  out->number = static_cast<long>(value);
  return true;
}

// `fields` must have an entry for each rule of the set. The first missing field in the set's order
// is reported: prefix "/3" gives "/3/sortCode", and an empty prefix gives "/sortCode".
bool checkRequired(const FieldSet &set, const Fields &fields, const char *in, const std::string &prefix,
                   Problem *problem) {
  for (size_t i = 0; i < set.size(); ++i) {
    if (set.rule(i).required && !fields[i].present) {
      *problem = fieldProblem(ProblemKind::MissingField, in, prefix + "/" + set.name(i),
                              set.name(i) + " is required");
      return false;
    }
  }
  return true;
}

// The body's events: an object of the set's fields (rows false), or an
// array of them (rows true).
class BodyReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Holds references and pointers, not copies, so the set, the rows and the problem must outlive
  // the reader.
  BodyReader(const FieldSet &set, bool rows, size_t maxRows, std::vector<Fields> *out, Problem *problem)
      : set_(set), rows_(rows), maxRows_(maxRows), out_(out), problem_(problem) {}

  bool failed() const { return failed_; }

  bool null() override {
    if (!inValue()) return misplaced("null");
    // The key stays marked in seen_, so {"iban": null, "iban": "x"} is still refused as given
    // twice. A required field given as null is found missing when the object ends.
    field_ = -1;  // null is as if the field were not given
    return true;
  }
  bool boolean(bool value) override {
    if (!inValue()) return misplaced("a boolean");
    const FieldRule &rule = set_.rule(static_cast<size_t>(field_));
    if (rule.kind != FieldKind::Boolean) return fail(wrongKind(rule, fieldName(), "body", where()));
    FieldValue &v = current()[static_cast<size_t>(field_)];
    v.present = true;
    v.boolean = value;
    field_ = -1;
    return true;
  }
  bool number_integer(number_integer_t value) override { return integer(value); }
  // Clamped, because a value above the largest long long could turn negative in the cast and be
  // judged as the wrong number. The clamped value still goes through the field's range check.
  bool number_unsigned(number_unsigned_t value) override {
    return integer(value > 0x7fffffffffffffffULL ? 0x7fffffffffffffffLL : static_cast<long long>(value));
  }
  // The parser sends 1.0 and 1e2 here, and integers too large for 64 bits. No field kind takes a
  // float, so even a whole number written this way is refused.
  bool number_float(number_float_t, const string_t &) override {
    if (!inValue()) return misplaced("a number");
    return fail(wrongKind(set_.rule(static_cast<size_t>(field_)), fieldName(), "body", where()));
  }
  bool string(string_t &value) override {
    if (!inValue()) return misplaced("a string");
    const FieldRule &rule = set_.rule(static_cast<size_t>(field_));
    if (rule.kind != FieldKind::Text) return fail(wrongKind(rule, fieldName(), "body", where()));
    // takeText has already written *problem_, so stop() is called here and not fail().
    if (!takeText(value, rule, "body", where(), &current()[static_cast<size_t>(field_)], problem_)) return stop();
    field_ = -1;
    return true;
  }
  bool binary(binary_t &) override { return misplaced("binary"); }
  bool start_object(std::size_t) override {
    // An object may open one level above the fields: at depth 0 for a single object, at depth 1,
    // inside the array, for a row.
    if (depth_ == objectDepth() - 1 && field_ == -1 && !inKeyPosition()) {
      if (rows_) {
        // Tested before the row is added, so no more than maxRows_ rows are held: with a limit of
        // 2, the third "{" ends the parse.
        if (out_->size() == maxRows_) {
          Problem p;
          p.kind = ProblemKind::TooManyRows;
          p.in = "body";
          p.field = "";
          p.detail = "a batch holds at most " + std::to_string(maxRows_) + " rows";
          return fail(p);
        }
      }
      // The values start absent. From here on the row is the last in *out_, which current() and
      // rowPrefix() rely on.
      out_->emplace_back(set_.size());
      ++depth_;
      seen_.assign(set_.size(), false);
      return true;
    }
    if (inValue()) return fail(wrongKind(set_.rule(static_cast<size_t>(field_)), fieldName(), "body", where()));
    return misplaced("an object");
  }
  bool key(string_t &name) override {
    const int i = set_.find(name);
    if (i < 0) {
      return fail(fieldProblem(ProblemKind::UnknownField, "body", rowPrefix() + "/" + pointerToken(name),
                               "unknown field " + quotedName(name) + knownList()));
    }
    // seen_ goes by index, so accountNo and its alias accountNumber in one object also count as
    // the same field given twice.
    if (seen_[static_cast<size_t>(i)]) {
      return fail(fieldProblem(ProblemKind::InvalidField, "body", rowPrefix() + "/" + set_.name(static_cast<size_t>(i)),
                               set_.name(static_cast<size_t>(i)) + " is given twice"));
    }
    seen_[static_cast<size_t>(i)] = true;
    field_ = i;
    return true;
  }
  bool end_object() override {
    --depth_;
    // What is missing is known only once the object closes. The row is still the last in *out_, so
    // rowPrefix() names the right one.
    if (!checkRequired(set_, current(), "body", rowPrefix(), problem_)) return stop();
    return true;
  }
  bool start_array(std::size_t) override {
    if (rows_ && depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (inValue()) return fail(wrongKind(set_.rule(static_cast<size_t>(field_)), fieldName(), "body", where()));
    return misplaced("an array");
  }
  // Reached only for the outer array of a batch, since start_array refuses any other; depth_ goes
  // back to 0.
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &e) override {
    if (failed_) return false;
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    // The parser's message can quote the input it last read, which may be long, so the answer
    // repeats a bounded part of it.
    if (what.size() > 160) what = what.substr(0, 160) + "...";
    Problem p;
    p.kind = ProblemKind::MalformedJson;
    p.in = "body";
    p.detail = "the body is not JSON (byte " + std::to_string(position) + "): " + what;
    return fail(p);
  }

 private:
  int objectDepth() const { return rows_ ? 2 : 1; }
  // A field's value is expected now.
  bool inValue() const { return depth_ == objectDepth() && field_ >= 0; }
  bool inKeyPosition() const { return depth_ == objectDepth(); }
  Fields &current() { return out_->back(); }
  std::string fieldName() const { return set_.name(static_cast<size_t>(field_)); }
  // The index of the row being read, which is already in *out_: with three rows held it gives
  // "/2".
  std::string rowPrefix() const { return rows_ ? "/" + std::to_string(out_->empty() ? 0 : out_->size() - 1) : ""; }
  std::string where() const { return rowPrefix() + "/" + fieldName(); }
  std::string knownList() const {
    std::string known = " (the fields are ";
    for (size_t i = 0; i < set_.size(); ++i) known += (i ? ", " : "") + set_.name(i);
    return known + ")";
  }
  bool misplaced(const char *what) {
    if (depth_ == 0) {
      return fail(fieldProblem(ProblemKind::InvalidField, "body", "",
                               std::string("the body must be ") + (rows_ ? "a JSON array of objects" : "a JSON object") +
                                   ", not " + what));
    }
    // An element of the batch array that is not an object.
    return fail(fieldProblem(ProblemKind::InvalidField, "body", "/" + std::to_string(out_->size()),
                             std::string("a row must be an object, not ") + what));
  }
  bool integer(long long value) {
    if (!inValue()) return misplaced("a number");
    const FieldRule &rule = set_.rule(static_cast<size_t>(field_));
    if (rule.kind != FieldKind::Integer) return fail(wrongKind(rule, fieldName(), "body", where()));
    if (!takeInteger(value, rule, fieldName(), "body", where(), &current()[static_cast<size_t>(field_)], problem_))
      return stop();
    field_ = -1;
    return true;
  }
  // The first problem wins; a later one does not overwrite it.
  bool fail(const Problem &p) {
    if (!failed_) *problem_ = p;
    return stop();
  }
  // An event that returns false makes the parser give up at once.
  bool stop() {
    failed_ = true;
    return false;
  }

  const FieldSet &set_;
  const bool rows_;
  const size_t maxRows_;
  std::vector<Fields> *out_;
  Problem *problem_;
  // Levels entered: 0 outside, 1 in the single object or in the batch's array, 2 in a row of a
  // batch.
  int depth_ = 0;
  // Index of the field whose value is due, set by key(), and -1 again once the value is taken. A
  // stale index would make the next "{" look like a field's value.
  int field_ = -1;
  // By field index, for the object being read; start_object resets it.
  std::vector<bool> seen_;
  bool failed_ = false;
};

// On failure *out can still hold the rows read before the problem, so use it only when this
// returns true.
bool readBody(std::string_view body, const FieldSet &set, bool rows, size_t maxRows, std::vector<Fields> *out,
              Problem *problem) {
  out->clear();
  BodyReader reader(set, rows, maxRows, out, problem);
  const bool ok = nlohmann::json::sax_parse(body.begin(), body.end(), &reader);
  if (ok && !reader.failed()) return true;
  // The parse failed and the reader recorded no reason, but the caller must still find a problem
  // filled in.
  if (!reader.failed()) {
    problem->kind = ProblemKind::MalformedJson;
    problem->in = "body";
    problem->detail = "the body is not JSON";
  }
  return false;
}

}  // namespace

// names_ runs parallel to rules_, so one index serves both. The rules are copied but the strings
// they point to are not, and those must outlive the set.
FieldSet::FieldSet(const FieldRule *rules, size_t count) : rules_(rules, rules + count) {
  for (const FieldRule &s : rules_) names_.push_back(camelCase(s.canonical));
}

// The match is exact, letter case included. In kAccount, accountNo and accountNumber both give 1,
// while the canonical account_no gives -1.
int FieldSet::find(std::string_view name) const {
  for (size_t i = 0; i < rules_.size(); ++i)
    if (names_[i] == name || (rules_[i].alias && name == rules_[i].alias)) return static_cast<int>(i);
  return -1;
}

// Each function builds its set on the first call and returns that same object afterwards; C++ runs
// the initialization once even if threads arrive together. `table` must be an array and not a
// pointer, or the sizeof division would not count its rows.
#define QEV_FIELD_SET(function, table)                             \
  const FieldSet &function() {                                     \
    static const FieldSet set(table, sizeof table / sizeof table[0]); \
    return set;                                                    \
  }
QEV_FIELD_SET(accountFields, kAccount)
QEV_FIELD_SET(ibanFields, kIbanSpecs)
QEV_FIELD_SET(cardFields, kCard)
QEV_FIELD_SET(batchRowFields, kBatchRow)
QEV_FIELD_SET(batchQueryFields, kBatchQuery)
QEV_FIELD_SET(searchFields, kSearch)
#undef QEV_FIELD_SET

const FieldSet &noFields() {
  // With no rules, readQuery refuses whichever parameter comes first, saying that the route takes
  // none.
  static const FieldSet set(nullptr, 0);
  return set;
}

bool takeText(std::string_view raw, const FieldRule &rule, const char *in, const std::string &where, FieldValue *out,
              Problem *problem) {
  const std::string name = camelCase(rule.canonical);
  // Trimmed before the length test, so what is trimmed off does not count against maxLength. A
  // text of exactly maxLength bytes passes.
  const std::string_view text = trimmedInput(raw);
  if (text.size() > rule.maxLength) {
    *problem = fieldProblem(ProblemKind::InvalidField, in, where,
                            name + " is longer than " + std::to_string(rule.maxLength) + " bytes");
    return false;
  }
  if (std::memchr(text.data(), '\0', text.size())) {
    *problem = fieldProblem(ProblemKind::InvalidField, in, where, name + " must not contain NUL characters");
    return false;
  }
  if (!validUtf8(text)) {
    *problem = fieldProblem(ProblemKind::InvalidField, in, where, name + " is not UTF-8");
    return false;
  }
  // A text that is empty after trimming counts as present too, and so satisfies `required`.
  out->present = true;
  out->text.assign(text.data(), text.size());
  return true;
}

bool readJsonObject(std::string_view body, const FieldSet &set, Fields *out, Problem *problem) {
  // Read into a local vector, so *out changes only on success.
  std::vector<Fields> one;
  if (!readBody(body, set, false, 1, &one, problem)) return false;
  if (one.empty()) {
    *problem = fieldProblem(ProblemKind::InvalidField, "body", "", "the body must be a JSON object");
    return false;
  }
  *out = std::move(one.front());
  return true;
}

bool readJsonRows(std::string_view body, const FieldSet &set, size_t maxRows, std::vector<Fields> *out,
                  Problem *problem) {
  return readBody(body, set, true, maxRows, out, problem);
}

bool readQuery(const QueryParams &params, const FieldSet &set, Fields *out, Problem *problem) {
  // One absent value per rule, so parameters can come in any order and be stored by index.
  out->assign(set.size(), FieldValue{});
  for (const auto &[name, value] : params) {
    const int i = set.find(name);
    if (i < 0) {
      std::string known;
      for (size_t k = 0; k < set.size(); ++k) known += (k ? ", " : "") + set.name(k);
      *problem = fieldProblem(ProblemKind::UnknownField, "query", pointerToken(name),
                              "unknown query parameter " + quotedName(name) +
                                  (known.empty() ? " (this route takes none)" : " (the parameters are " + known + ")"));
      return false;
    }
    const size_t at = static_cast<size_t>(i);
    const FieldRule &rule = set.rule(at);
    const std::string &field = set.name(at);
    // `present` is enough to spot a repeat here, because each accepted value sets it. The body
    // reader needs seen_ as well, since a null leaves a field absent.
    if ((*out)[at].present) {
      *problem = fieldProblem(ProblemKind::InvalidField, "query", field, field + " is given twice");
      return false;
    }
    if (rule.kind == FieldKind::Text) {
      if (!takeText(value, rule, "query", field, &(*out)[at], problem)) return false;
    } else if (rule.kind == FieldKind::Boolean) {
      // Exact spelling only: "TRUE", "1" and an empty value are refused.
      if (value != "true" && value != "false") {
        *problem = wrongKind(rule, field, "query", field);
        return false;
      }
      (*out)[at].present = true;
      (*out)[at].boolean = value == "true";
    } else {
      long long n = 0;
      // At most 18 characters, so the number fits a long long and std::stoll below cannot throw.
      // Anything longer is reported as not an integer, even if it is mostly leading zeros.
      bool digits = !value.empty() && value.size() <= 18;
      for (size_t k = 0; k < value.size() && digits; ++k) {
        const char c = value[k];
        // A minus sign may come first if something follows it: "-5" goes on to the range check,
        // while "-" alone is refused. A plus sign is refused as well.
        if (k == 0 && c == '-' && value.size() > 1) continue;
        digits = c >= '0' && c <= '9';
      }
      if (!digits) {
        *problem = wrongKind(rule, field, "query", field);
        return false;
      }
      n = std::stoll(value);
      // limit=0 is well formed and fails here, with "limit must be an integer from 1 to 1000".
      if (!takeInteger(n, rule, field, "query", field, &(*out)[at], problem)) return false;
    }
  }
  // checkRequired() would put a "/" before the name, but a query parameter is named bare: "limit",
  // not "/limit".
  for (size_t i = 0; i < set.size(); ++i) {
    if (set.rule(i).required && !(*out)[i].present) {
      *problem = fieldProblem(ProblemKind::MissingField, "query", set.name(i), set.name(i) + " is required");
      return false;
    }
  }
  return true;
}

}  // namespace qevserver
