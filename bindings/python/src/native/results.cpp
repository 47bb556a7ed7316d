// IbanResult, CardResult and BranchSummary (AccountResult is account_type.cpp's).
#include "results.h"

#include "record_protocol.h"
#include "texts.h"

namespace qevpy {

namespace {

// A text member as a read-only str property.
template <class T>
void text(py::class_<T> &cls, const char *name, std::string T::*member, const char *doc) {
  // The lambda keeps the member pointer by value, since it outlives this call. The bytes become a
  // str on each read, so a bad byte shows as U+FFFD there and raises nothing.
  cls.def_property_readonly(name, [member](const T &r) { return decoded(r.*member); }, doc);
}

// A presented BankRec field of a summary, trimmed.
#define QEV_SUMMARY_FIELD(cls, name, field, doc)                                                      \
  cls.def_property_readonly(                                                                          \
      name, [](const BranchSummary &s) { return decoded(fieldView(s.bank.field, sizeof s.bank.field)); }, \
      doc)

}  // namespace

py::str resultMessage(long code) { return decoded(ResultText(code)); }

// Each class gets its properties first and addRecordProtocol last, with the same names. A name
// without a property would register without complaint and fail with AttributeError at the first
// repr or hash.
void defineResults(py::module_ &m) {
  py::class_<IbanResult> iban(m, "IbanResult", "An IBAN checked; a UK or Irish one with the account it holds.");
  iban.def_property_readonly("valid", [](const IbanResult &r) { return r.result == QEV_OK; },
                             "True when the IBAN (and for GB and IE its account) is valid.");
  iban.def_readonly("result", &IbanResult::result, "The engine's result code: 0, -22, -23, or an account's result.");
  // Worked out from the code at each read; the record stores no message.
  iban.def_property_readonly("message", [](const IbanResult &r) { return resultMessage(r.result); },
                             "The engine's message for the result code.");
  text(iban, "iban", &IbanResult::iban, "The IBAN in groups of four once accepted, else as given.");
  text(iban, "country", &IbanResult::country, "The country's name, once the country is known.");
  text(iban, "sort_code", &IbanResult::sortCode, "The bank or sort-code part of the IBAN.");
  text(iban, "account_no", &IbanResult::accountNo, "The account part of the IBAN.");
  iban.def_readonly("account_type", &IbanResult::accountType, "The IBAN's account-type part, else 0.");
  // The order here is the order of the repr and of positional patterns: in case IbanResult(v, r),
  // v takes valid and r takes result.
  addRecordProtocol(iban, {"valid", "result", "message", "iban", "country", "sort_code", "account_no", "account_type"});

  py::class_<CardResult> card(m, "CardResult", "A payment card number and expiry date validated.");
  // The sign of result decides every derived card property. A result of 3 gives valid True,
  // card_type 3, an empty message and the name from CardText(3); -15 gives valid False, card_type
  // 0, an empty name and the message from ResultText(-15).
  card.def_property_readonly("valid", [](const CardResult &r) { return r.result > 0; },
                             "True when the number is of a known card type and the date is good.");
  card.def_readonly("result", &CardResult::result,
                    "The card type (1 to 13) when valid, else -4, -15, -16, -18 or -20.");
  // A positive value is a card type, not a result code, so it must not reach resultMessage.
  card.def_property_readonly("message", [](const CardResult &r) { return r.result > 0 ? py::str("") : resultMessage(r.result); },
                             "The engine's message for an error code; '' when valid.");
  card.def_property_readonly("card_type", [](const CardResult &r) { return r.result > 0 ? r.result : 0L; },
                             "The card-type code when valid, else 0.");
  card.def_property_readonly("card_name", [](const CardResult &r) { return r.result > 0 ? decoded(CardText(r.result)) : py::str(""); },
                             "The card type's name ('Visa', ...) when valid, else ''.");
  addRecordProtocol(card, {"valid", "result", "message", "card_type", "card_name"});

  py::class_<BranchSummary> summary(m, "BranchSummary", "A branch found by a search.");
  summary.def_property_readonly("record_key", [](const BranchSummary &s) { return s.bank.RecNo; },
                                "The branch's record key: Session.branch(record_key) gives every field.");
  // The macro passes sizeof the field as its width, so a field that fills its array without a NUL
  // is still read within bounds. That holds only while the members are arrays; a pointer would
  // give the wrong size.
  QEV_SUMMARY_FIELD(summary, "sort_code", SortCode, "Six digits.");
  QEV_SUMMARY_FIELD(summary, "sub_branch_suffix", SubBranchSuffix, "Two digits; branches of one sort code differ by it.");
  QEV_SUMMARY_FIELD(summary, "branch_name", BranchName, "The branch name.");
  QEV_SUMMARY_FIELD(summary, "short_branch_title", ShortBranchTitle, "The short branch title.");
  QEV_SUMMARY_FIELD(summary, "bank_name", OwnerBankFullName, "The owner bank's full name.");
  QEV_SUMMARY_FIELD(summary, "town", Town, "The town.");
  QEV_SUMMARY_FIELD(summary, "postcode", Postcode, "The postcode.");
  QEV_SUMMARY_FIELD(summary, "country_indicator", CountryIndicator, "'U' a UK branch, 'I' an Irish one.");
  // Equality and hash cover these nine properties only, so a difference elsewhere in the BankRec
  // goes unnoticed.
  addRecordProtocol(summary, {"record_key", "sort_code", "sub_branch_suffix", "branch_name", "short_branch_title",
                              "bank_name", "town", "postcode", "country_indicator"});
}

}  // namespace qevpy
