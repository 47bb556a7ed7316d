// The limits: each answer computed with only the work it needs, over the
// mapped structures of limit_data.h.  Each covers the kind of input the
// bench times it on and says kUnsupported for anything else (the bench then
// stops: a limit must answer exactly what the engine answers).
#ifndef QEV_BENCH_LIMITS_LIMITS_H
#define QEV_BENCH_LIMITS_LIMITS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "limit_data.h"
#include "qevbank.h"

namespace qevlimit {

constexpr long kUnsupported = -99;

// BankGetFirst of a lookup string without comma or directive (sort code,
// then the cascade: postcode, bank name, town, dialling code, branch name,
// BIC): the record number of the first branch, 0 when nothing matches.
long firstBranch(const LimitData &d, const char *lookup);
// The same of "FREE TEXT,NAME": the name through the cascade with the free
// text as an extra filter.
long firstBranchWithText(const LimitData &d, const char *lookup);
// Every hit of free text alone ("TEXT,X=A": the whole directory), in file
// order, into *hits; false when unsupported.
bool freeTextHits(const LimitData &d, const char *text, std::vector<uint32_t> *hits);

// The five presented records of record `rec`.
struct Presented {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};
void present(const LimitData &d, uint32_t rec, Presented *out);
// Only the branch record.
void presentBank(const LimitData &d, uint32_t rec, BankRec *out);

// ValidateAcc3's answer: what it returns and writes back.
struct AccountAnswer {
  long result, flags, type, need;
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
};
// ValidateAcc3 of the texts already in *a (sortCode, accountNo, roll, iban,
// flags), rewritten in place as the engine rewrites them.  Covers an empty
// roll number, and an IBAN of a country other than GB and IE.
void validateAccount(const LimitData &d, AccountAnswer *a);

// ValidateCard.
long validateCard(const LimitData &d, long revision, const char *number, const char *expiry);

// validate --batch over the CSV lines of [begin, end): "N,result,sort
// code,account,message" lines appended to *out, numbered from `first`.
// False on a line the limit does not cover.
bool batchLines(const LimitData &d, const char *begin, const char *end, long first, std::string *out);
// The whole input on `threads` threads, output (header included) in *out.
bool batch(const LimitData &d, const char *begin, const char *end, int threads, std::string *out);

}  // namespace qevlimit

#endif
