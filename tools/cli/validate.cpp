// validate: a sort code and account number (with roll number and IBAN);
// iban: an IBAN checked on its own.  A stream of pairs is batch.cpp's.
#include <cstdio>
#include <string>

#include "account_check.h"
#include "answers.h"
#include "commands.h"
#include "data_session.h"
#include "json_text.h"

namespace qevcli {

namespace {

void printLine(const char *label, std::string_view value) {
  std::printf("  %-13s %.*s\n", label, static_cast<int>(value.size()), value.data());
}

// The answer's first lines for people: its message and code, and why it
// failed.
void printHeadline(const AccountAnswer &a) {
  std::printf("%s (%ld)\n", a.info->message, a.result);
  if (*a.reason->name)
    std::printf("  %-13s %s: %s\n", "reason", a.reason->name, a.reason->message);
}

void printAccount(const AccountAnswer &a) {
  printHeadline(a);
  printLine("sort code", a.sortCode);
  printLine("account", a.accountNo);
  if (a.type) std::printf("  %-13s %ld\n", "account type", a.type);
  printLine("roll number", qev_roll_number_status(a.needRoll));
  if (!a.iban.empty()) printLine("IBAN", a.iban);
  if (!a.country.empty()) printLine("country", a.country);
  if (*qev_branch_region(a.flags)) printLine("region", qev_branch_region(a.flags));
}

void printIban(const AccountAnswer &a) {
  printHeadline(a);
  if (!a.iban.empty()) printLine("IBAN", a.iban);
  if (!a.country.empty()) printLine("country", a.country);
  if (!a.sortCode.empty()) printLine("sort code", a.sortCode);
  if (!a.accountNo.empty()) printLine("account", a.accountNo);
  if (*qev_branch_region(a.flags)) printLine("region", qev_branch_region(a.flags));
}

// {"input":{...},...the answer's members}
void emitAccount(const AccountAnswer &a, const std::pair<const char *, const std::string *> *inputs, size_t n) {
  TextBuffer text;
  text.append("{\"input\":{");
  for (size_t i = 0; i < n; ++i) {
    if (i) text.push(',');
    appendJsonString(&text, inputs[i].first);
    text.push(':');
    appendJsonString(&text, *inputs[i].second);
  }
  text.push('}');
  AccountFields().append(&text, a);
  text.append("}\n");
  writeOut(text.view());
}

bool noDataSet(const Validation &v) {
  if (v.result != QEV_ERR_OPENING_FILES) return false;
  complain("no data set can be opened in the data directory");
  return true;
}

}  // namespace

int validateAccount(const Output &out, const AccountRequest &request) {
  Validation v;
  validateOne(textsOf(request), dataSession(), &v);
  if (noDataSet(v)) return kFailure;
  const AccountAnswer a = accountAnswer(v, dataSession());
  if (out.json) {
    const std::pair<const char *, const std::string *> inputs[] = {{"sort_code", &request.sortCode},
                                                                   {"account_no", &request.accountNo},
                                                                   {"roll_number", &request.rollNumber},
                                                                   {"iban", &request.iban}};
    emitAccount(a, inputs, 4);
  } else {
    printAccount(a);
  }
  return a.info->success ? kPositive : kNegative;
}

int ibanCheck(const Output &out, const std::string &iban) {
  AccountTexts t;
  t.iban = iban;
  t.ibanOnly = true;
  Validation v;
  validateOne(t, dataSession(), &v);
  if (noDataSet(v)) return kFailure;
  // A UK or Irish IBAN is validated with the account it holds; a foreign
  // IBAN is checked on its own.
  const AccountAnswer a = accountAnswer(v, dataSession());
  if (out.json) {
    const std::pair<const char *, const std::string *> inputs[] = {{"iban", &iban}};
    emitAccount(a, inputs, 1);
  } else {
    printIban(a);
  }
  return a.info->success ? kPositive : kNegative;
}

}  // namespace qevcli
