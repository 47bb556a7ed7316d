/*
 * Runs account and card validations on an engine session and turns their results, and branch
 * records, into JSON objects. A call struct is filled in by the caller, completed by its run
 * function and then read by the matching append function, so the run has to come first. The
 * vocabulary decides which fields an answer has: the tables here tie its names to small value
 * writers, and the joined lists are built once and kept in function statics. Branch output follows
 * the field descriptor in the same way, sorted once into groups.
 */
#include "answers.h"

#include <cstring>
#include <functional>
#include <vector>

#include "json_writer.h"
#include "qevbank_vocabulary.h"
#include "text_input.h"

namespace qevserver {

namespace {

using AccountValue = void (*)(JsonWriter &, const AccountCall &);
using CardValue = void (*)(JsonWriter &, const CardCall &);

// A null pointer and an empty text both become JSON null, so a client sees one form of "no name".
void nameOrNull(JsonWriter &w, const char *name) {
  if (name && *name) w.string(name);
  else w.null();
}

// The id that runAccount stored is used here as a position, so this relies on reason ids being
// equal to their index in the engine's reason list.
const qev_reason *reasonOf(const AccountCall &c) { return qev_reason_at(static_cast<size_t>(c.reason)); }

// Where each answer field's value comes from, by the vocabulary's canonical
// name.
struct AccountSource {
  const char *name;
  AccountValue value;
};
// The order of entries is free, since output order comes from the vocabulary. "valid" follows the
// success flag of the result, while "checked" is true for QEV_OK alone, so the two can differ. The
// normalised texts are read from the buffers the engine wrote back into.
const AccountSource kAccountSources[] = {
    {"result", [](JsonWriter &w, const AccountCall &c) { w.number(c.result); }},
    {"result_name", [](JsonWriter &w, const AccountCall &c) { w.string(qev_result_name(QEV_CALL_ACCOUNT, c.result)); }},
    {"valid", [](JsonWriter &w, const AccountCall &c) { w.boolean(qev_result_of(QEV_CALL_ACCOUNT, c.result)->success); }},
    {"checked", [](JsonWriter &w, const AccountCall &c) { w.boolean(c.result == QEV_OK); }},
    {"message", [](JsonWriter &w, const AccountCall &c) { w.string(qev_result_message(QEV_CALL_ACCOUNT, c.result)); }},
    {"reason", [](JsonWriter &w, const AccountCall &c) { nameOrNull(w, reasonOf(c)->name); }},
    {"reason_input", [](JsonWriter &w, const AccountCall &c) { nameOrNull(w, reasonOf(c)->input); }},
    {"reason_message", [](JsonWriter &w, const AccountCall &c) { w.string(reasonOf(c)->message); }},
    {"normalised_sort_code",
     [](JsonWriter &w, const AccountCall &c) { w.string(fieldText(c.sortCode, sizeof c.sortCode)); }},
    {"normalised_account_no",
     [](JsonWriter &w, const AccountCall &c) { w.string(fieldText(c.accountNo, sizeof c.accountNo)); }},
    {"account_iban", [](JsonWriter &w, const AccountCall &c) { w.string(fieldText(c.iban, sizeof c.iban)); }},
    {"country_name", [](JsonWriter &w, const AccountCall &c) { w.string(fieldText(c.country, sizeof c.country)); }},
    {"account_type", [](JsonWriter &w, const AccountCall &c) { w.number(c.accountType); }},
    {"roll_number_status",
     [](JsonWriter &w, const AccountCall &c) { w.string(qev_roll_number_status(c.needRollNumber)); }},
    {"branch_region", [](JsonWriter &w, const AccountCall &c) { nameOrNull(w, qev_branch_region(c.flags)); }},
};

struct CardSource {
  const char *name;
  CardValue value;
};
// CardCall keeps no reason, so each reason field works it out again from the result, number and
// expiry. These must still be what runCard used.
const qev_reason *cardReason(const CardCall &c) {
  return qev_card_reason(c.result, c.number.c_str(), c.expiry.c_str());
}
const CardSource kCardSources[] = {
    {"result", [](JsonWriter &w, const CardCall &c) { w.number(c.result); }},
    {"result_name", [](JsonWriter &w, const CardCall &c) { w.string(qev_result_name(QEV_CALL_CARD, c.result)); }},
    {"valid", [](JsonWriter &w, const CardCall &c) { w.boolean(qev_result_of(QEV_CALL_CARD, c.result)->success); }},
    {"message", [](JsonWriter &w, const CardCall &c) { w.string(qev_result_message(QEV_CALL_CARD, c.result)); }},
    {"reason", [](JsonWriter &w, const CardCall &c) { nameOrNull(w, cardReason(c)->name); }},
    {"reason_input", [](JsonWriter &w, const CardCall &c) { nameOrNull(w, cardReason(c)->input); }},
    {"reason_message", [](JsonWriter &w, const CardCall &c) { w.string(cardReason(c)->message); }},
    {"card_type",
     [](JsonWriter &w, const CardCall &c) {
       // A positive result doubles as the card type. A result of 3 writes type 3 and its names; a
       // result of -1 writes null for the type, null for the type name and "" for the card name.
       if (c.result > 0) w.number(c.result);
       else w.null();
     }},
    {"card_type_name",
     [](JsonWriter &w, const CardCall &c) { nameOrNull(w, c.result > 0 ? qev_card_type_name(c.result) : ""); }},
    {"card_name", [](JsonWriter &w, const CardCall &c) { w.string(c.result > 0 ? CardText(c.result) : ""); }},
};

// The answer fields of one kind in the vocabulary's order, each with its
// JSON name and its source.
template <typename Source>
struct AnswerField {
  std::string name;
  decltype(Source::value) value;
};

// Joins the vocabulary with a source table: the vocabulary gives the order and the names, the
// table gives the writers.
template <typename Source, size_t N>
std::vector<AnswerField<Source>> answerFields(int answer, const Source (&sources)[N], std::string *missing) {
  std::vector<AnswerField<Source>> out;
  for (size_t i = 0; i < qev_answer_field_count(); ++i) {
    const qev_answer_field *f = qev_answer_field_at(i);
    if (f->answer != answer) continue;
    decltype(Source::value) value = nullptr;
    // The search runs on after a match, so with two entries of one name the later one would count.
    for (const Source &s : sources)
      if (std::strcmp(s.name, f->name) == 0) value = s.value;
    // A field without a writer is left out rather than failing. With several of them, *missing
    // ends up holding the last.
    if (!value) {
      if (missing) *missing = f->name;
      continue;
    }
    out.push_back({camelCase(f->name), value});
  }
  return out;
}

// Built on first use; initialisation of a function static is thread-safe, and afterwards the list
// is only read. A null missing means gaps go unreported here, which is why answersComplete exists.
const std::vector<AnswerField<AccountSource>> &accountAnswerFields() {
  static const auto fields = answerFields(QEV_ANSWER_ACCOUNT, kAccountSources, nullptr);
  return fields;
}

const std::vector<AnswerField<CardSource>> &cardAnswerFields() {
  static const auto fields = answerFields(QEV_ANSWER_CARD, kCardSources, nullptr);
  return fields;
}

// The descriptor's fields by group, with their JSON names.
struct Group {
  std::string name;  // "" for the branch record's own fields
  // Runs parallel to fields: names[i] is the JSON key of fields[i].
  std::vector<std::string> names;
  std::vector<const qev_field *> fields;
};

// Indexed by group number. Naming starts at 1, and appendBranch nests groups from 1 up, so the
// branch record's group has to be number 0. The descriptor pointers are kept for good and must
// stay valid.
const std::vector<Group> &groups() {
  static const std::vector<Group> built = [] {
    std::vector<Group> g(QEV_GROUP_COUNT);
    for (int i = 1; i < QEV_GROUP_COUNT; ++i) g[static_cast<size_t>(i)].name = camelCase(qev_group_name(i));
    for (size_t i = 0; i < qev_field_count(); ++i) {
      const qev_field *f = qev_field_at(i);
      Group &to = g[static_cast<size_t>(f->group)];
      to.names.push_back(camelCase(f->name));
      to.fields.push_back(f);
    }
    return g;
  }();
  return built;
}

// Writes into an object the caller has already opened. Every value goes out as a JSON string, with
// its length given explicitly rather than found from a terminator.
void writeGroup(JsonWriter &w, const qev_branch_records &b, const Group &g) {
  for (size_t i = 0; i < g.fields.size(); ++i) {
    const char *text = nullptr;
    const size_t n = qev_field_value(&b, g.fields[i], &text);
    w.key(g.names[i]);
    w.string(std::string_view(text, n));
  }
}

}  // namespace

// Longer text is cut at QEV_TEXT_MAX bytes, leaving room for the terminator. The copy is skipped
// for an empty view, whose data pointer may be null.
void putText(char (&buffer)[QEV_TEXT_SIZE], std::string_view text) {
  const size_t n = text.size() < QEV_TEXT_MAX ? text.size() : QEV_TEXT_MAX;
  if (n) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

void runAccount(qev_session *s, AccountCall *c) {
  if (c->ibanOnly && !c->iban[0]) {
    c->result = QEV_ERR_IBAN;
  } else {
    c->result = qev_validate_account(s, &c->flags, c->sortCode, c->accountNo, &c->accountType, c->rollNumber,
                                     &c->needRollNumber, c->iban, c->country);
  }
  // Tells the reason lookup about the IBAN's country: its expected length if known, -1 if no
  // country matches, and 0 if the lookup failed otherwise or the result is not an IBAN error.
  long length = 0;
  if (c->result == QEV_ERR_IBAN) {
    qev_iban_country_info country;
    const long found = qev_iban_country(s, c->iban, &country);
    length = found == QEV_OK ? country.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
  }
  // For an IBAN alone the sort code and account are passed as null, because the caller gave none
  // and the buffers may hold what the engine wrote.
  c->reason = qev_account_reason(c->result, c->ibanOnly ? nullptr : c->sortCode, c->ibanOnly ? nullptr : c->accountNo,
                                 c->rollNumber, c->iban, length)
                  ->id;
}

void appendAccountAnswer(std::string *out, const AccountCall &c) {
  JsonWriter w(out);
  w.beginObject();
  for (const auto &f : accountAnswerFields()) {
    w.key(f.name);
    f.value(w, c);
  }
  w.endObject();
}

// Stores only the result; the reason is derived later, in cardReason.
void runCard(qev_session *s, CardCall *c) {
  const long revision = c->noNumberTests ? QEV_CARD_REVISION_NO_NUMBER_TESTS : 2;
  c->result = qev_validate_card(s, revision, c->number.c_str(), c->expiry.c_str());
}

void appendCardAnswer(std::string *out, const CardCall &c) {
  JsonWriter w(out);
  w.beginObject();
  for (const auto &f : cardAnswerFields()) {
    w.key(f.name);
    f.value(w, c);
  }
  w.endObject();
}

// The record key is written first and by hand, as a number, since it does not come through the
// descriptor. The branch's own fields follow at the top level, then one nested object for each
// further group, present even if it has no fields.
void appendBranch(std::string *out, const qev_branch_records &b) {
  const std::vector<Group> &g = groups();
  JsonWriter w(out);
  w.beginObject();
  w.key("recordKey");
  w.number(b.bank.RecNo);
  writeGroup(w, b, g[QEV_GROUP_BRANCH]);
  for (int i = 1; i < QEV_GROUP_COUNT; ++i) {
    const Group &group = g[static_cast<size_t>(i)];
    w.key(group.name);
    w.beginObject();
    writeGroup(w, b, group);
    w.endObject();
  }
  w.endObject();
}

void appendBranchSummary(std::string *out, const qev_branch_records &b) {
  JsonWriter w(out);
  w.beginObject();
  w.key("recordKey");
  w.number(b.bank.RecNo);
  writeGroup(w, b, groups()[QEV_GROUP_BRANCH]);
  w.endObject();
}

// Repeats the joins with a place to report gaps, leaving the cached lists alone. Card fields are
// looked at only once the account fields are complete.
bool answersComplete(std::string *missing) {
  missing->clear();
  answerFields(QEV_ANSWER_ACCOUNT, kAccountSources, missing);
  if (!missing->empty()) return false;
  answerFields(QEV_ANSWER_CARD, kCardSources, missing);
  return missing->empty();
}

}  // namespace qevserver
