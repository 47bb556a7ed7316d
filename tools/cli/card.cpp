// card: a card number and expiry date checked and typed.
#include <cstdio>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {

namespace {

const char *cardName(long type) {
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

const char *cardError(long code) {
  switch (code) {
    case QEV_ERR_EXPIRY: return "Invalid Expiry Date";
    case QEV_ERR_EXPIRED: return "Card Expired";
    case QEV_ERR_CARD_NUMBER: return "Invalid Card Number";
    case QEV_ERR_CARD_TYPE: return "Unrecognised Card Type";
    default: return resultText(code);
  }
}

}  // namespace

int card(const Output &out, const std::string &number, const std::string &expiry) {
  const long result = ValidateCard(2, number.c_str(), expiry.c_str());
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no card number ranges can be read: no data set, or it has no card table");
    return kFailure;
  }
  const bool valid = result > 0;
  if (out.json) {
    nlohmann::json o = {{"number", number}, {"expiry", expiry}, {"result", result}, {"valid", valid}};
    o["type"] = valid ? nlohmann::json(result) : nlohmann::json(nullptr);
    o["typeName"] = valid ? cardName(result) : "";
    o["message"] = valid ? "" : cardError(result);
    out.emit(o);
  } else if (valid) {
    std::printf("valid  %s (type %ld)\n", cardName(result), result);
  } else {
    std::printf("invalid  %s (%ld)\n", cardError(result), result);
  }
  return valid ? kPositive : kNegative;
}

}  // namespace qevcli
