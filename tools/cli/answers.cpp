/*
 * Writes account and card answers as JSON members, in the order of the vocabulary's field table.
 * For accounts, neighbouring fields that depend on the same value are grouped into runs, and each
 * run's text is rendered at construction for every value in a small range. Appending an answer
 * then copies the ready text by index, or writes the fields one by one when the value lies outside
 * that range. An AccountAnswer holds views into its Validation, so the Validation must stay alive
 * and unchanged until the answer is written. Card answers are matched by field name and written
 * directly.
 */
#include "answers.h"

#include <cstring>

#include "json_text.h"

namespace qevcli {

namespace {

using Value = AccountFields::Value;
using Field = AccountFields::Field;

// Families of values: the fields that follow from one thing.
enum Family { kOwn = 0, kCode, kReason, kStatus, kRegion };

// The result codes whose fields are written ahead (every account result
// lies here).
constexpr long kLowestCode = -64, kHighestCode = 63;

// A field name missing from this table becomes Unknown and is written as null, so its member still
// appears in the answer.
Value valueNamed(const char *name) {
  static const struct {
    const char *name;
    Value value;
  } known[] = {{"result", Value::Result},
               {"result_name", Value::ResultName},
               {"valid", Value::Valid},
               {"checked", Value::Checked},
               {"message", Value::Message},
               {"reason", Value::Reason},
               {"reason_input", Value::ReasonInput},
               {"reason_message", Value::ReasonMessage},
               {"normalised_sort_code", Value::SortCode},
               {"normalised_account_no", Value::AccountNo},
               {"account_iban", Value::Iban},
               {"country_name", Value::Country},
               {"account_type", Value::Type},
               {"roll_number_status", Value::RollStatus},
               {"branch_region", Value::Region}};
  for (const auto &k : known)
    if (std::strcmp(k.name, name) == 0) return k.value;
  return Value::Unknown;
}

// Fields may share a family only if appendValue writes them from that family's value alone. A
// field that also read something else would get the sample's value in the text written ahead.
int familyOf(Value v) {
  switch (v) {
    case Value::Result:
    case Value::ResultName:
    case Value::Valid:
    case Value::Checked:
    case Value::Message: return kCode;
    case Value::Reason:
    case Value::ReasonInput:
    case Value::ReasonMessage: return kReason;
    case Value::RollStatus: return kStatus;
    case Value::Region: return kRegion;
    default: return kOwn;
  }
}

// A name of the vocabulary: "" is none, null where the field may be null.
void appendName(TextBuffer *out, const Field &f, const char *name) {
  if (!*name && f.field->nullable) {
    out->append(f.key);
    out->append("null");
    return;
  }
  out->append(f.key);
  appendJsonString(out, name);
}

void appendText(TextBuffer *out, const Field &f, std::string_view text) {
  out->append(f.keyQuote);
  // keyQuote has already written the opening quote. Only that one character is taken back below,
  // so this relies on appendPlainJson leaving nothing behind when it returns false.
  if (appendPlainJson(out, text)) {
    out->push('"');
    return;
  }
  out->truncate(out->size() - 1);  // the quote: the library writes its own
  appendJsonString(out, text);
}

void appendBool(TextBuffer *out, const Field &f, bool b) {
  out->append(f.key);
  if (b)
    out->append("true");
  else
    out->append("false");
}

void appendNumber(TextBuffer *out, const Field &f, long n) {
  out->append(f.key);
  out->appendNumber(n);
}

// One field of `a`, written as it is.
void appendValue(TextBuffer *out, const Field &f, const AccountAnswer &a) {
  switch (f.value) {
    case Value::Result: return appendNumber(out, f, a.result);
    case Value::ResultName: return appendName(out, f, a.info->name);
    case Value::Valid: return appendBool(out, f, a.info->success != 0);
    // Stricter than "valid": a result the vocabulary counts as a success but that is not QEV_OK
    // gives valid true and checked false.
    case Value::Checked: return appendBool(out, f, a.result == QEV_OK);
    case Value::Message: return appendText(out, f, a.info->message);
    case Value::Reason: return appendName(out, f, a.reason->name);
    case Value::ReasonInput: return appendName(out, f, a.reason->input);
    case Value::ReasonMessage: return appendText(out, f, a.reason->message);
    case Value::SortCode: return appendText(out, f, a.sortCode);
    case Value::AccountNo: return appendText(out, f, a.accountNo);
    case Value::Iban: return appendText(out, f, a.iban);
    case Value::Country: return appendText(out, f, a.country);
    case Value::Type: return appendNumber(out, f, a.type);
    case Value::RollStatus: return appendName(out, f, qev_roll_number_status(a.needRoll));
    case Value::Region: return appendName(out, f, qev_branch_region(a.flags));
    case Value::Unknown: break;
  }
  out->append(f.key);
  out->append("null");
}

// The values of a family written ahead, and the index of a's value among
// them (out of range: written field by field).
size_t valueCount(int family) {
  switch (family) {
    case kCode: return static_cast<size_t>(kHighestCode - kLowestCode + 1);
    case kReason: return qev_reason_count();
    case kStatus: return 4;  // -1 to 2
    case kRegion: return 4;  // 0 to 3
    default: return 0;
  }
}

size_t indexOf(int family, const AccountAnswer &a) {
  switch (family) {
    // Result -22 gives index 42. A code below -64 turns into a huge unsigned number and one above
    // 63 gives 128 or more, so a single upper-bound test in appendRun catches both.
    case kCode: return static_cast<size_t>(a.result - kLowestCode);
    // sampleOf fetches reasons by position, so a reason's id must equal its position in the
    // vocabulary.
    case kReason: return static_cast<size_t>(a.reason->id);
    case kStatus: return static_cast<size_t>(a.needRoll + 1);
    case kRegion: return static_cast<size_t>(a.flags);
    default: return SIZE_MAX;
  }
}

// An answer whose value of `family` has index i.
AccountAnswer sampleOf(int family, size_t i) {
  // Only the value of `family` matters in a sample; the rest is filler that the run's fields do
  // not read. The reason is set nonetheless, so that the pointer is not null.
  AccountAnswer a{};
  a.result = QEV_OK;
  a.reason = qev_reason_at(QEV_REASON_NONE);
  switch (family) {
    case kCode: a.result = kLowestCode + static_cast<long>(i); break;
    case kReason: a.reason = qev_reason_at(i); break;
    case kStatus: a.needRoll = static_cast<long>(i) - 1; break;
    case kRegion: a.flags = static_cast<long>(i); break;
  }
  // Looked up after the switch, because kCode changes the result that info must describe.
  a.info = qev_result_of(QEV_CALL_ACCOUNT, a.result);
  return a;
}

std::vector<Field> fieldsOf(int answer) {
  std::vector<Field> fields;
  for (size_t i = 0; const qev_answer_field *f = qev_answer_field_at(i); ++i) {
    if (f->answer != answer) continue;
    // The comma is part of the key, so members and whole runs can be joined by plain copying.
    const std::string key = ",\"" + std::string(f->name) + "\":";
    // Card fields keep the value Unknown, since appendCardFields goes by their names instead.
    fields.push_back({f, answer == QEV_ANSWER_ACCOUNT ? valueNamed(f->name) : Value::Unknown, key, key + "\""});
  }
  return fields;
}

}  // namespace

AccountAnswer accountAnswer(const Validation &v, qev_session *session, const qev_result_info *info) {
  // What the reason look-up is told of the IBAN's country: its length when found, -1 when there is
  // no such country, and 0 when nothing was asked or the look-up failed otherwise. The look-up is
  // made only for QEV_ERR_IBAN with some text, which spares other lines its cost.
  long length = 0;
  if (v.result == QEV_ERR_IBAN && v.iban[0]) {
    qev_iban_country_info c;
    const long found = qev_iban_country(session, v.iban, &c);
    length = found == QEV_OK ? c.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
  }
  AccountAnswer a;
  a.result = v.result;
  // A caller's `info` is taken unchecked, so it must be the one for v.result.
  a.info = info ? info : qev_result_of(QEV_CALL_ACCOUNT, v.result);
  a.reason = qev_account_reason(v.result, v.ibanOnly ? nullptr : v.sortCode, v.ibanOnly ? nullptr : v.accountNo,
                                v.rollNumber, v.iban, length);
  a.sortCode = spacesTrimmed(v.sortCode);
  a.accountNo = spacesTrimmed(v.accountNo);
  a.iban = spacesTrimmed(v.iban);
  a.country = spacesTrimmed(v.country);
  a.type = v.type;
  a.needRoll = v.needRoll;
  a.flags = v.flags;
  return a;
}

CardAnswer cardAnswer(long result, const char *number, const char *expiry) {
  return {result, qev_result_of(QEV_CALL_CARD, result), qev_card_reason(result, number, expiry)};
}

// Splits the fields into runs that cover them all, in order and without gaps. Fields of one family
// that are not neighbours land in separate runs, so the vocabulary's order is kept.
AccountFields::AccountFields() : fields_(fieldsOf(QEV_ANSWER_ACCOUNT)) {
  for (size_t i = 0; i < fields_.size();) {
    const int family = familyOf(fields_[i].value);
    // A kOwn field stays in a run of one with nothing written ahead, because its text differs from
    // answer to answer.
    size_t n = 1;
    while (family != kOwn && i + n < fields_.size() && familyOf(fields_[i + n].value) == family) ++n;
    Run run{i, n, family, {}};
    for (size_t v = 0; v < valueCount(family); ++v) {
      const AccountAnswer sample = sampleOf(family, v);
      TextBuffer text;
      for (size_t k = i; k < i + n; ++k) appendValue(&text, fields_[k], sample);
      run.ahead.emplace_back(text.view());
    }
    runs_.push_back(std::move(run));
    i += n;
  }
}

// With result -22 a kCode run copies entry 42; with result 100 the index is 164, past the 128
// entries, and the fields are written singly. Both ways give the same text, as both come from
// appendValue.
void AccountFields::appendRun(TextBuffer *out, const Run &run, const AccountAnswer &a) const {
  const size_t i = indexOf(run.family, a);
  if (i < run.ahead.size()) {
    out->append(run.ahead[i]);
    return;
  }
  for (size_t k = run.first; k < run.first + run.count; ++k) appendValue(out, fields_[k], a);
}

void AccountFields::append(TextBuffer *out, const AccountAnswer &a) const {
  for (const Run &run : runs_) appendRun(out, run, a);
}

void AccountFields::appendNone(TextBuffer *out, std::string_view message) const {
  for (const Field &f : fields_) {
    // Tested before the type, or the message would be written as an empty text like the other text
    // fields.
    if (f.value == Value::Message) {
      appendText(out, f, message);
    } else if (f.field->type == QEV_VALUE_BOOL) {
      appendBool(out, f, false);
    } else if (f.field->type == QEV_VALUE_TEXT) {
      appendText(out, f, "");
    } else {
      out->append(f.key);
      out->append("null");
    }
  }
}

void appendCardFields(TextBuffer *out, const CardAnswer &c) {
  // Built on the first call and kept; C++ makes this initialisation happen once even if several
  // threads arrive together.
  static const std::vector<Field> fields = fieldsOf(QEV_ANSWER_CARD);
  const bool valid = c.result > 0;
  for (const Field &f : fields) {
    const std::string_view name = f.field->name;
    if (name == "result") {
      appendNumber(out, f, c.result);
    } else if (name == "result_name") {
      appendName(out, f, c.info->name);
    } else if (name == "valid") {
      appendBool(out, f, c.info->success != 0);
    } else if (name == "message") {
      appendText(out, f, c.info->message);
    } else if (name == "reason") {
      appendName(out, f, c.reason->name);
    } else if (name == "reason_input") {
      appendName(out, f, c.reason->input);
    } else if (name == "reason_message") {
      appendText(out, f, c.reason->message);
    } else if (name == "card_type" && valid) {
      // For a result of 0 or below the `valid` test fails, and card_type and card_type_name fall
      // through to the last branch, which writes null. card_name differs: it becomes "" and
      // CardText is not called.
      appendNumber(out, f, c.result);
    } else if (name == "card_type_name" && valid) {
      appendName(out, f, qev_card_type_name(c.result));
    } else if (name == "card_name") {
      appendText(out, f, valid ? CardText(c.result) : "");
    } else {
      out->append(f.key);
      out->append("null");
    }
  }
}

}  // namespace qevcli
