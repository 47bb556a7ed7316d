// IBANs: the country table of "bacsi.qev" and the modulus 97-10 check
// arithmetic.
#ifndef QEV_VALIDATION_IBAN_H
#define QEV_VALIDATION_IBAN_H

#include <cstddef>
#include <cstdint>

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

// ---- The kept country table ------------------------------------------------------

constexpr int kMaxIbanLength = 127;  // ibanLen is a signed byte
constexpr int kIbanFormatWords = (kMaxIbanLength + 7) / 8;

// The classes a row's format allows at the positions of one 8-byte word of
// the compact form: in each of the three, the high bit of a byte is set
// where its position allows only that class.  A position that allows any
// character, and the first four, are in none.
struct IbanFormatWord {
  uint64_t onlyDigits;
  uint64_t onlyCapitals;
  uint64_t onlyLettersOrDigits;
};

// A country row with its format laid out by position.
struct IbanCountryRow {
  ibanData data;
  uint8_t nameLength;  // characters of countryName a caller is given
  bool home;           // GB or IE, either case: the account's own validation follows
  bool formatFits;     // the elements fill ibanLen exactly; no IBAN matches a row without
  uint8_t words;       // the words the row's length spans
  IbanFormatWord format[kIbanFormatWords];
};

// The country table of a snapshot, decoded and kept (iban_table.cpp).
struct IbanCountries;

// The kept table of the engine state's data set; null when the data set has
// no table, or keeps none (a record without a snapshot, a table of more rows
// than are kept): findIbanRecord then reads the file.
const IbanCountries *keptIbanCountries(const tlsType *tls);

// The row findIbanRecord finds for an IBAN that begins with a, b; null when
// it finds none.
const IbanCountryRow *keptIbanCountry(const IbanCountries *table, char a, char b);

// The supplied IBAN's part of ValidateAcc3 (`iban` not empty), after the
// frame: the check digits, the country's row and pattern, the caller's
// sort code and account number against the IBAN's parts, then the parts
// filled in, the IBAN regrouped in fours, the account type and the
// country name written.  An error code; or 0 with *answered true when that
// is the whole answer (a country other than GB and IE: no roll number is
// needed), or with *answered false when the account's own validation
// follows.
long checkSuppliedIban(const tlsType *S, char *sortCode, char *accountNo, long *typeOfAccountCode, char *rollNumber,
                       long *needRollNumber, char *iban, char *countryName, bool *answered);

// ---- The check arithmetic ----------------------------------------------------------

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

// calcIBANChecksum of the IBAN whose `length` characters without spaces are
// `compact`, all of them letters or digits, of which the first `front`
// (at most four) are those that the check moves to the end; -1 when some
// character is not a letter or a digit (the caller then takes the text's).
long compactIbanChecksum(const char *compact, size_t length, size_t front);

// calcIBANChecksum of the IBAN "CC00 BBBB SSSS SSAA AAAA AA" built from a
// two-letter country, a bank code of up to four letters or digits and the
// 6 + 8 digits of a sort code and account, without building its text; -1
// when the parts are not of those forms (the caller then builds the text).
long builtIbanChecksum(const char country[2], const char *bankCode, const char sortCode[6], const char accountNo[8]);

}  // namespace qev

#endif
