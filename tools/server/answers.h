// The engine's calls and their answers as JSON, in the library's
// vocabulary: the fields of an account and a card answer are those
// qev_answer_field_at lists, camel-cased; a branch's are the descriptor's
// (qev_field_at), the branch record's at the top and each scheme's under
// its group.  Nothing here names a field by hand but to say where its value
// comes from.
#ifndef QEVSERVER_ANSWERS_H
#define QEVSERVER_ANSWERS_H

#include <string>
#include <string_view>

#include "qevbank_session.h"

namespace qevserver {

// One account or IBAN validation: the texts given (trimmed), and what the
// engine writes back over them.
struct AccountCall {
  long flags = 0;
  char sortCode[QEV_TEXT_SIZE] = "";
  char accountNo[QEV_TEXT_SIZE] = "";
  char rollNumber[QEV_TEXT_SIZE] = "";
  char iban[QEV_TEXT_SIZE] = "";
  char country[QEV_TEXT_SIZE] = "";
  long accountType = 0;
  long needRollNumber = 0;
  long result = 0;
  int reason = 0;
  bool ibanOnly = false;  // an IBAN alone: sort code and account come from it
};

// Copies a text (at most QEV_TEXT_MAX bytes, no NUL) into a buffer.
void putText(char (&buffer)[QEV_TEXT_SIZE], std::string_view text);

// Runs the validation on the session and finds its reason, as every binding
// does: an IBAN check of an empty IBAN is refused without the engine.
void runAccount(qev_session *s, AccountCall *c);

// The answer object of an account or IBAN validation, appended to *out.
void appendAccountAnswer(std::string *out, const AccountCall &c);

// A card validation and its answer object.
struct CardCall {
  std::string number, expiry;
  bool noNumberTests = false;
  long result = 0;
};
void runCard(qev_session *s, CardCall *c);
void appendCardAnswer(std::string *out, const CardCall &c);

// The session's current branch: every presented field (recordKey, the
// branch record's fields, then "bacs", "chaps", "chapsEuro", "cccc", "fps"),
// or only the recordKey and the branch record's fields (a search result).
void appendBranch(std::string *out, const qev_branch_records &b);
void appendBranchSummary(std::string *out, const qev_branch_records &b);

// Checks, once at start, that every answer field of the vocabulary has a
// value here; false with the missing name in *missing.
bool answersComplete(std::string *missing);

}  // namespace qevserver

#endif
