// One account or IBAN validation as the client runs it, on a session: the
// texts trimmed as people paste them, then validated.
#ifndef QEVCLI_ACCOUNT_CHECK_H
#define QEVCLI_ACCOUNT_CHECK_H

#include <string>
#include <string_view>

#include "commands.h"
#include "qevbank_session.h"

namespace qevcli {

// The request's texts and what the validation writes back over them.
// Only the texts are set before the engine runs: a validation writes each
// buffer it answers in, NUL-terminated.
struct Validation {
  long result;
  char sortCode[QEV_TEXT_MAX], accountNo[QEV_TEXT_MAX], rollNumber[QEV_TEXT_MAX], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  long flags, type, needRoll;
  bool ibanOnly;  // an IBAN checked alone (the iban command)
};

// A request's texts where the caller keeps them (a batch line's fields),
// and the flags of its --uk and --irish options.
struct AccountTexts {
  std::string_view sortCode, accountNo, rollNumber, iban;
  long flags = 0;
  bool ibanOnly = false;
};

// Each text trimmed with qev_trim_input, then qev_validate_account on
// `session` (null gives QEV_ERR_OPENING_FILES).  An IBAN checked alone
// without any IBAN is refused as an IBAN (-22) without the engine, as every
// binding refuses it.
void validateOne(const AccountTexts &t, qev_session *session, Validation *v);

AccountTexts textsOf(const AccountRequest &r);

// `s` without its leading and trailing spaces, as the engine's buffers hold
// it.
std::string_view spacesTrimmed(const char *s);

}  // namespace qevcli

#endif
