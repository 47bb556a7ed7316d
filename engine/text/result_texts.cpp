// The texts of the engine's result codes and card types.
#include "../lock.h"
#include "qevbank.h"

namespace qev {

namespace {

const char *resultText(long code) {
  switch (code) {
    case 0:
    case 1:
    case -6: return "";
    case -2: return "No Matching Records Found";
    case -4: return "Error Opening Files";
    case -10: return "No Search Data Specified";
    case -11: return "Invalid Lookup Type";
    case -13: return "Invalid Sortcode";
    case -14: return "Invalid Account Number";
    case -15: return "Invalid Expiry Date";
    case -16: return "Card Expired";
    case -18: return "Invalid Card Number";
    case -19: return "Visa Card Valid for ATM Use Only";
    case -20: return "Unrecognised Card Type";
    case -21: return "Invalid Roll Number";
    case -22: return "Invalid IBAN Supplied";
    case -23: return "Unrecognised Country in IBAN";
    case -24: return "IBAN/Account Number Mismatch";
    case -25: return "Update Package Not Signed";
    case -26: return "Update Package Signed by an Unknown Key";
    case -27: return "Update Package Signature Invalid";
    case -28: return "Update Package Older than Installed Release";
    case -29: return "Invalid Update Public Key";
    default: return "Unexpected Error";
  }
}

const char *cardText(long type) {
  switch (type) {
    case 1: return "Mastercard";
    case 2: return "Visa";
    case 3: return "American Express";
    case 5: return "Visa Debit";
    case 6: return "UK Electron";
    case 7: return "Visa Purchasing";
    case 8: return "UK Maestro";
    case 9: return "International Maestro";
    case 10: return "Solo and Maestro";
    case 11: return "JCB";
    case 12: return "Charities Aid Foundation";
    case 13: return "MasterCard Debit";
    default: return "Unrecognised Card";
  }
}

}  // namespace

}  // namespace qev

extern "C" {

QEV_API const char *ResultText(long code) {
  qev::EngineLock lock;
  return qev::resultText(code);
}
QEV_API const char *CardText(long cardType) {
  qev::EngineLock lock;
  return qev::cardText(cardType);
}

}  // extern "C"
