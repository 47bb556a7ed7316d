// The answers of the library's vocabulary (qevbank_vocabulary.h; the table
// of docs/results.md) as the client gives them: an account or IBAN
// validation and a card validation, their JSON members named and ordered as
// the vocabulary's answer fields (qev_answer_field_at), in snake_case.
#ifndef QEVCLI_ANSWERS_H
#define QEVCLI_ANSWERS_H

#include <string>
#include <string_view>
#include <vector>

#include "account_check.h"
#include "qevbank_vocabulary.h"
#include "text_buffer.h"

namespace qevcli {

using qevtools::TextBuffer;

// What an account validation answers, in the vocabulary's terms.  The texts
// are views into the Validation it was made from.
struct AccountAnswer {
  long result;
  const qev_result_info *info;  // qev_result_of(QEV_CALL_ACCOUNT, result)
  const qev_reason *reason;     // qev_account_reason: none for 0 and 1
  std::string_view sortCode, accountNo, iban, country;  // normalised: the buffers without their spaces
  long type, needRoll, flags;
};

// The answer of `v`; `session` gives the IBAN country's length that tells a
// -22's reasons apart.  `info`, when given, is what the vocabulary says of
// v.result (a caller that keeps them saves the look-up).
AccountAnswer accountAnswer(const Validation &v, qev_session *session, const qev_result_info *info = nullptr);

struct CardAnswer {
  long result;  // the card type above 0
  const qev_result_info *info;
  const qev_reason *reason;
};
// `number` and `expiry` as validated (trimmed).
CardAnswer cardAnswer(long result, const char *number, const char *expiry);

// The members of the account answer, each written `,"name":value` in the
// vocabulary's order after the members before them.  Built once from the
// vocabulary; what follows from the result code, the reason, the roll-number
// status or the branch region is written ahead for each value, so that a
// batch line costs a few copies.  Safe to share among threads once built.
class AccountFields {
 public:
  AccountFields();
  void append(TextBuffer *out, const AccountAnswer &a) const;
  // The members of a line with no answer (a malformed batch line): false,
  // "" or null each, and `message` as the message.
  void appendNone(TextBuffer *out, std::string_view message) const;

  enum class Value {
    Result, ResultName, Valid, Checked, Message, Reason, ReasonInput, ReasonMessage,
    SortCode, AccountNo, Iban, Country, Type, RollStatus, Region, Unknown
  };
  struct Field {
    const qev_answer_field *field;
    Value value;
    std::string key;       // ,"name":
    std::string keyQuote;  // ,"name":"
  };

 private:
  // Fields next to one another that follow from one value, and what they
  // read as for each value (by index); empty when written field by field.
  struct Run {
    size_t first, count;
    int family;
    std::vector<std::string> ahead;
  };
  void appendRun(TextBuffer *out, const Run &run, const AccountAnswer &a) const;

  std::vector<Field> fields_;
  std::vector<Run> runs_;
};

// The members of the card answer, `,"name":value` each.
void appendCardFields(TextBuffer *out, const CardAnswer &c);

}  // namespace qevcli

#endif
