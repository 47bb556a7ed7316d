// The IBAN of a valid UK or Irish account: CC00 BBBB SSSS SSAA AAAA AA from
// the country, the branch's bank code and the written-back sort code and
// account number, with its check number.
#ifndef QEV_VALIDATION_HOME_IBAN_H
#define QEV_VALIDATION_HOME_IBAN_H

namespace qev {

// Writes the IBAN into `iban` (at least 28 bytes).  `country` holds two
// letters, `bankCode` up to four characters, `sortCode` and `accountNo`
// start with their six and eight digits.
void buildHomeIban(const char country[2], const char *bankCode, const char *sortCode, const char *accountNo,
                   char *iban);

}  // namespace qev

#endif
