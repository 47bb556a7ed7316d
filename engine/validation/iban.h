// IBANs: the country table of "bacsi.qev" and the modulus 97-10 check
// arithmetic.
#ifndef QEV_VALIDATION_IBAN_H
#define QEV_VALIDATION_IBAN_H

#include "../core/engine_state.h"
#include "../engine_limits.h"
#include "qevbank.h"

namespace qev {

constexpr int kMaxIbanFormats = 10;     // format elements a row holds
constexpr int kMaxCountryName = 99;     // characters of a country name
// kIbanTextMax (engine_limits.h): characters of an IBAN the check reads.

// Finds the row of the country whose code is the first two characters of
// iban, ignoring case, in the IBAN country table of the engine state's data
// set.  Returns 1 and fills *ibanRec; -2 when no row before the end of the
// table has that code; -4 when the data set has no IBAN table (or none is
// open).  Every row passed over leaves its name and code in *ibanRec, so
// after -2 they are those of the table's last row.  A row that runs past
// the end of the file or is too short for its own fields ends the table.
long findIbanRecord(const char *iban, ibanData *ibanRec, const tlsType *tls);

// The remainder of the decimal number pInput divided by 97, taken piecewise
// (nine digits, then seven at a time), each piece read as atol reads it.
// 0 for an empty or null text.
long calcMod97(const char *pInput);

// The modulus-97 remainder of iban rearranged for the check: its characters
// from the fifth on, then the first four, spaces skipped, digits kept and any
// other character c replaced by the decimal form of (upper-case c) - 55
// (A = 10 ... Z = 35).  1 for an IBAN with correct check digits.  The first
// 255 characters are read.
long calcIBANChecksum(const char *iban);

// calcIBANChecksum of the IBAN "CC00 BBBB SSSS SSAA AAAA AA" built from a
// two-letter country, a bank code of up to four letters or digits and the
// 6 + 8 digits of a sort code and account, without building its text; -1
// when the parts are not of those forms (the caller then builds the text).
long builtIbanChecksum(const char country[2], const char *bankCode, const char sortCode[6], const char accountNo[8]);

}  // namespace qev

#endif
