// card: a card number and expiry date checked and typed.
#include <cstdio>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {


int card(const Output &out, const std::string &number, const std::string &expiry) {
  const long result = ValidateCard(2, number.c_str(), expiry.c_str());
  // Tested before the validity check, so that a data set that cannot be read ends as a failure and
  // not as an invalid card.
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no card number ranges can be read: no data set, or it has no card table");
    return kFailure;
  }
  // A positive result is itself the card type; zero or below means not valid and selects the
  // message.
  const bool valid = result > 0;
  if (out.json) {
    nlohmann::json o = {{"number", number}, {"expiry", expiry}, {"result", result}, {"valid", valid}};
    // Null when invalid, so a result code is never shown as a type.
    o["type"] = valid ? nlohmann::json(result) : nlohmann::json(nullptr);
    o["typeName"] = valid ? CardText(result) : "";
    o["message"] = valid ? "" : ResultText(result);
    out.emit(o);
  } else if (valid) {
    std::printf("valid  %s (type %ld)\n", CardText(result), result);
  } else {
    std::printf("invalid  %s (%ld)\n", ResultText(result), result);
  }
  return valid ? kPositive : kNegative;
}

}  // namespace qevcli
