// The texts of the engine's result codes and card types: constant strings,
// handed out without the engine lock, so that any thread and any session may
// ask for them at any time.
#include "qevbank.h"

namespace qev {

namespace {

// Each case returns a string literal, so the pointer stays valid between calls, needs no buffer
// from the caller and must not be freed or written to.
const char *resultText(long code) {
  switch (code) {
    // These three codes share one text, so a caller that must tell them apart has to test the code
    // itself.
    case QEV_OK:
    case QEV_CANNOT_TEST:
    case QEV_ERR_NO_MORE: return "";
    // runChecks also sets this code internally when a sort code has no further weight row; there
    // it just ends the loop.
    case QEV_ERR_NO_MATCH: return "No Matching Records Found";
    case QEV_ERR_OPENING_FILES: return "Error Opening Files";
    case QEV_ERR_LOOKUP_STAR: return "No Search Data Specified";
    case QEV_ERR_LOOKUP_TYPE: return "Invalid Lookup Type";
    case QEV_ERR_SORT_CODE: return "Invalid Sortcode";
    // runChecks puts this code in funcReturn after a decisive failure.
    case QEV_ERR_ACCOUNT: return "Invalid Account Number";
    case QEV_ERR_EXPIRY: return "Invalid Expiry Date";
    case QEV_ERR_EXPIRED: return "Card Expired";
    case QEV_ERR_CARD_NUMBER: return "Invalid Card Number";
    case QEV_ERR_CARD_ATM_ONLY: return "Visa Card Valid for ATM Use Only";
    case QEV_ERR_CARD_TYPE: return "Unrecognised Card Type";
    case QEV_ERR_ROLL_NUMBER: return "Invalid Roll Number";
    case QEV_ERR_IBAN: return "Invalid IBAN Supplied";
    case QEV_ERR_IBAN_COUNTRY: return "Unrecognised Country in IBAN";
    case QEV_ERR_IBAN_MISMATCH: return "IBAN/Account Number Mismatch";
    case QEV_UPDATE_UNSIGNED: return "Update Package Not Signed";
    case QEV_UPDATE_UNTRUSTED_KEY: return "Update Package Signed by an Unknown Key";
    case QEV_UPDATE_BAD_SIGNATURE: return "Update Package Signature Invalid";
    case QEV_UPDATE_OLDER_RELEASE: return "Update Package Older than Installed Release";
    case QEV_UPDATE_BAD_KEY: return "Invalid Update Public Key";
    case QEV_UPDATE_PENDING: return "Update Interrupted; Completed at the Next Open";
    case QEV_ERR_DATA_CHANGED: return "Data Set Replaced; Try Again";
    // Catches every code without a case, so the result is never null; a new result code reads as
    // this until it gets its own case above.
    default: return "Unexpected Error";
  }
}

const char *cardText(long type) {
  switch (type) {
    case QEV_CARD_MASTERCARD: return "Mastercard";
    case QEV_CARD_VISA: return "Visa";
    case QEV_CARD_AMERICAN_EXPRESS: return "American Express";
    case QEV_CARD_VISA_DEBIT: return "Visa Debit";
    case QEV_CARD_UK_ELECTRON: return "UK Electron";
    case QEV_CARD_VISA_PURCHASING: return "Visa Purchasing";
    case QEV_CARD_UK_MAESTRO: return "UK Maestro";
    case QEV_CARD_INTERNATIONAL_MAESTRO: return "International Maestro";
    case QEV_CARD_SOLO_AND_MAESTRO: return "Solo and Maestro";
    case QEV_CARD_JCB: return "JCB";
    case QEV_CARD_CHARITIES_AID_FOUNDATION: return "Charities Aid Foundation";
    case QEV_CARD_MASTERCARD_DEBIT: return "MasterCard Debit";
    // An unlisted type still yields a printable text, not null.
    default: return "Unrecognised Card";
  }
}

}  // namespace

}  // namespace qev

extern "C" {

// The qualified name reaches resultText because members of an unnamed namespace are visible
// through the namespace that encloses it.
QEV_API const char *ResultText(long code) { return qev::resultText(code); }
// Takes a card type, not a result code; both are long, so the compiler will not catch a mix-up.
QEV_API const char *CardText(long cardType) { return qev::cardText(cardType); }

}  // extern "C"
