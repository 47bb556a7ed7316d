/*
 * Turns the engine's account, card and branch results into Python named tuples, or into a dict of
 * columns for a batch of accounts. setTypes() has to run first: it stores the Python classes and
 * the shared values that the builders reach through known(). An account goes through AccountCall,
 * whose run() works on C buffers, then answerOf(); only accountObject() and accountColumns() make
 * Python objects from the outcome. Values that depend on a code or reason alone are made once and
 * shared by reference, while describe() lists the vocabulary and needs no classes.
 */
#include "answers.h"

#include <cstring>
#include <map>
#include <vector>

#include "qevbank_vocabulary.h"
#include "texts.h"

namespace qevpy {

namespace {

// The classes, and the Python values every answer shares: made once, held
// as long as the module lives.
struct Types {
  py::object account, card, summary, branch, result;
  // Filled from index 1 up; the fields of the branch group sit directly in summary and branch, so
  // index 0 stays an empty object.
  py::object groups[QEV_GROUP_COUNT];
  // By reason id: name (None for none), input (None), message.
  std::vector<py::object> reasonName, reasonInput, reasonMessage;
  // Keyed by the engine's needRoll and flags values; a key that is absent reads as None through
  // lookup().
  std::map<long, py::object> status, region;
  // The descriptor's fields split by group, each list still in the descriptor's order, which is
  // the order of the tuple items.
  std::vector<const qev_field *> fields[QEV_GROUP_COUNT];
};
Types *types = nullptr;

Types &known() {
  if (!types) throw py::type_error("qevbank._native: the answer types were not set (import qevbank)");
  return *types;
}

// What every answer of one code shares: the code (a Result member when the
// vocabulary names it), its name, success and message.
struct CodeValues {
  py::object result, name, success, message;
};

// Called with the interpreter held.  Never freed: Python objects must not
// be released after the interpreter has gone.
const CodeValues &codeValues(int call, long code) {
  // References handed out stay good while the cache grows, because inserting into a std::map does
  // not move its existing entries.
  static auto *cache = new std::map<std::pair<int, long>, CodeValues>();
  auto it = cache->find({call, code});
  if (it != cache->end()) return it->second;
  const qev_result_info *info = qev_result_of(call, code);
  CodeValues v;
  py::object number = py::int_(code);
  v.result = number;
  // Only account results become Result members; card and other calls keep the plain int.
  if (call == QEV_CALL_ACCOUNT && info->calls) {
    try {
      v.result = known().result(number);
    } catch (py::error_already_set &) {
      v.result = number;  // a code the enumeration does not hold
    }
  }
  v.name = py::str(info->name);
  v.success = py::bool_(info->success != 0);
  v.message = py::str(info->message);
  return cache->emplace(std::make_pair(call, code), v).first->second;
}

py::object orNone(const char *s) { return *s ? py::object(py::str(s)) : py::object(py::none()); }

// A named tuple of `cls` from `items`: tuple.__new__(cls, items), as the
// class's own constructor would make it, without a call through Python.
py::object make(const py::object &cls, py::tuple items) {
  // tuple.__new__ takes one iterable, so items is wrapped in a one-element tuple. It does not
  // count the items against the fields of cls: the caller must supply exactly one value for each
  // field, in order.
  py::tuple args = py::make_tuple(items);
  PyObject *o = PyTuple_Type.tp_new(reinterpret_cast<PyTypeObject *>(cls.ptr()), args.ptr(), nullptr);
  if (!o) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

py::object lookup(const std::map<long, py::object> &m, long key) {
  const auto it = m.find(key);
  return it == m.end() ? py::object(py::none()) : it->second;
}

}  // namespace

AccountCall::AccountCall(std::string_view sc, std::string_view acc, std::string_view roll, std::string_view ib,
                         long f, bool alone)
    : flags(f), ibanOnly(alone) {
  putText(sortCode, sc);
  putText(accountNo, acc);
  putText(rollNumber, roll);
  putText(iban, ib);
  // Stays empty when run() answers without calling the engine.
  country[0] = '\0';
}

// An IBAN-only call with an empty IBAN is answered as QEV_ERR_IBAN without asking the engine.
// Otherwise the engine gets the buffers and the addresses of flags, type and needRoll.
void AccountCall::run(qev_session *s) {
  result = ibanOnly && !iban[0]
               ? QEV_ERR_IBAN
               : qev_validate_account(s, &flags, sortCode, accountNo, &type, rollNumber, &needRoll, iban, country);
  // Tells the reason lookup about the IBAN's country: its length when the country is found, -1
  // when there is no match, 0 when the lookup fails otherwise or the result is not an IBAN error.
  long length = 0;
  if (result == QEV_ERR_IBAN) {
    qev_iban_country_info c;
    const long found = qev_iban_country(s, iban, &c);
    length = found == QEV_OK ? c.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
  }
  // An IBAN-only call passes null for the sort code and account number, so the reason cannot rest
  // on those two buffers.
  reason = qev_account_reason(result, ibanOnly ? nullptr : sortCode, ibanOnly ? nullptr : accountNo, rollNumber, iban,
                              length)
               ->id;
}

AccountAnswer answerOf(const AccountCall &c) {
  // Filled by position, so this order must follow the declaration of AccountAnswer.
  return AccountAnswer{c.result,           c.needRoll,          c.type,          c.flags,           c.reason,
                       trimmed(c.sortCode), trimmed(c.accountNo), trimmed(c.iban), trimmed(c.country)};
}

py::object accountObject(const AccountAnswer &a) {
  const Types &t = known();
  const CodeValues &v = codeValues(QEV_CALL_ACCOUNT, a.result);
  // The order must be that of the AccountResult fields and of the row in accountColumns(). The
  // third value is the vocabulary's success flag, while the fourth is true for QEV_OK alone, so
  // the two can differ.
  return make(t.account,
              py::make_tuple(v.result, v.name, v.success, py::bool_(a.result == QEV_OK), v.message,
                             t.reasonName[static_cast<size_t>(a.reason)], t.reasonInput[static_cast<size_t>(a.reason)],
                             t.reasonMessage[static_cast<size_t>(a.reason)], decoded(a.sortCode), decoded(a.accountNo),
                             decoded(a.iban), decoded(a.country), py::int_(a.type), lookup(t.status, a.needRoll),
                             lookup(t.region, a.flags)));
}

// Gives one list of n values for each AccountResult field, keyed by field name; n of 0 gives empty
// lists. The row below holds 15 values, so the class must not have more fields than that.
py::dict accountColumns(const AccountAnswer *answers, size_t n) {
  const Types &t = known();
  const py::tuple names = t.account.attr("_fields");
  std::vector<py::list> cols;
  // A list made with a size starts with null slots, so none may reach Python code before the loop
  // has filled it.
  for (size_t k = 0; k < names.size(); ++k) cols.emplace_back(n);
  for (size_t i = 0; i < n; ++i) {
    const AccountAnswer &a = answers[i];
    const CodeValues &v = codeValues(QEV_CALL_ACCOUNT, a.result);
    const py::object row[] = {v.result,
                              v.name,
                              v.success,
                              py::bool_(a.result == QEV_OK),
                              v.message,
                              t.reasonName[static_cast<size_t>(a.reason)],
                              t.reasonInput[static_cast<size_t>(a.reason)],
                              t.reasonMessage[static_cast<size_t>(a.reason)],
                              decoded(a.sortCode),
                              decoded(a.accountNo),
                              decoded(a.iban),
                              decoded(a.country),
                              py::int_(a.type),
                              lookup(t.status, a.needRoll),
                              lookup(t.region, a.flags)};
    for (size_t k = 0; k < cols.size(); ++k) {
      PyObject *item = row[k].ptr();
      // PyList_SET_ITEM takes over a reference, and row drops its own at the end of the pass, so
      // the list needs one more.
      Py_INCREF(item);
      PyList_SET_ITEM(cols[k].ptr(), static_cast<Py_ssize_t>(i), item);
    }
  }
  py::dict out;
  for (size_t k = 0; k < cols.size(); ++k) out[names[k]] = cols[k];
  return out;
}

// A positive result is itself the card type and appears twice, as the result and as the type. For
// zero or a negative code the type and its name are None and the card text is an empty string.
py::object cardObject(long result, int reason) {
  const Types &t = known();
  const CodeValues &v = codeValues(QEV_CALL_CARD, result);
  const char *typeName = result > 0 ? qev_card_type_name(result) : "";
  return make(t.card, py::make_tuple(py::int_(result), v.name, v.success, v.message,
                                     t.reasonName[static_cast<size_t>(reason)], t.reasonInput[static_cast<size_t>(reason)],
                                     t.reasonMessage[static_cast<size_t>(reason)],
                                     result > 0 ? py::object(py::int_(result)) : py::object(py::none()),
                                     result > 0 ? orNone(typeName) : py::object(py::none()),
                                     py::str(result > 0 ? CardText(result) : "")));
}

namespace {

// The record key and the fields of one group, in the descriptor's order.
void appendGroup(const Types &t, const qev_branch_records &b, int group, std::vector<py::object> *items) {
  for (const qev_field *f : t.fields[group]) {
    const char *text = nullptr;
    const size_t n = qev_field_value(&b, f, &text);
    // The view carries the length n, so the field's text needs no terminator.
    items->push_back(decoded(std::string_view(text, n)));
  }
}

py::tuple tupleOf(std::vector<py::object> &items) {
  py::tuple out(items.size());
  for (size_t i = 0; i < items.size(); ++i) out[i] = std::move(items[i]);
  return out;
}

}  // namespace

py::object summaryObject(const qev_branch_records &b) {
  const Types &t = known();
  std::vector<py::object> items{py::int_(b.bank.RecNo)};
  appendGroup(t, b, QEV_GROUP_BRANCH, &items);
  return make(t.summary, tupleOf(items));
}

py::object branchObject(const qev_branch_records &b) {
  const Types &t = known();
  std::vector<py::object> items{py::int_(b.bank.RecNo)};
  appendGroup(t, b, QEV_GROUP_BRANCH, &items);
  // Each further group becomes a named tuple nested as one item, after the record key and the flat
  // branch fields that a summary also has.
  for (int g = 1; g < QEV_GROUP_COUNT; ++g) {
    std::vector<py::object> group;
    appendGroup(t, b, g, &group);
    items.push_back(make(t.groups[g], tupleOf(group)));
  }
  return make(t.branch, tupleOf(items));
}

py::dict describe() {
  py::list fields, answers, results, reasons, cards;
  // Indexed by the field's record number, so the order here must match the library's numbering.
  static const char *const records[] = {"BankRec", "BACSRec", "CHAPSRec", "CCCCRec", "FPSRec"};
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    fields.append(py::make_tuple(f->group_name, f->name, f->column, records[f->record], f->member, f->width,
                                 f->kind_name));
  }
  for (size_t i = 0; i < qev_answer_field_count(); ++i) {
    const qev_answer_field *f = qev_answer_field_at(i);
    answers.append(py::make_tuple(f->answer == QEV_ANSWER_ACCOUNT ? "account" : "card", f->name));
  }
  for (size_t i = 0; i < qev_result_count(); ++i) {
    const qev_result_info *r = qev_result_at(i);
    results.append(py::make_tuple(r->code, r->name, r->message, r->calls, r->success != 0));
  }
  for (size_t i = 0; i < qev_reason_count(); ++i) {
    const qev_reason *r = qev_reason_at(i);
    reasons.append(py::make_tuple(r->id, r->name, r->input, r->message));
  }
  for (size_t i = 0; i < qev_card_type_count(); ++i) {
    const qev_card_type_info *c = qev_card_type_at(i);
    cards.append(py::make_tuple(c->code, c->name, c->text));
  }
  py::dict out;
  out["fields"] = fields;
  out["answers"] = answers;
  out["results"] = results;
  out["reasons"] = reasons;
  out["card_types"] = cards;
  return out;
}

// Must run before any answer is built, with the interpreter held.
void setTypes(py::dict given) {
  auto *t = new Types();  // lives as long as the process: the module is never unloaded
  t->account = given["AccountResult"];
  t->card = given["CardResult"];
  t->summary = given["BranchSummary"];
  t->branch = given["Branch"];
  t->result = given["Result"];
  const py::dict groups = given["groups"];
  for (int g = 1; g < QEV_GROUP_COUNT; ++g) t->groups[g] = groups[py::str(qev_group_name(g))];
  // Stored by position but read by reason id, so the library's reason at position i must have the
  // id i.
  for (size_t i = 0; i < qev_reason_count(); ++i) {
    const qev_reason *r = qev_reason_at(i);
    t->reasonName.push_back(orNone(r->name));
    t->reasonInput.push_back(orNone(r->input));
    t->reasonMessage.push_back(py::str(r->message));
  }
  // A needRoll outside -1 to 2, or flags outside 1 to 3, has no entry: flags of 0, for example,
  // give a region of None.
  for (const long need : {-1L, 0L, 1L, 2L}) t->status[need] = py::str(qev_roll_number_status(need));
  for (const long flags : {1L, 2L, 3L}) t->region[flags] = py::str(qev_branch_region(flags));
  for (size_t i = 0; i < qev_field_count(); ++i) t->fields[qev_field_at(i)->group].push_back(qev_field_at(i));
  // Published last, so an exception above, such as a class absent from the dict, leaves the
  // earlier state in place.
  types = t;
}

}  // namespace qevpy
