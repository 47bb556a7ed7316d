// card: a card number and expiry date checked and typed.
#include <cstdio>
#include <string>

#include "answers.h"
#include "commands.h"
#include "data_session.h"
#include "json_text.h"

namespace qevcli {

namespace {

// Returns a trimmed copy. The trim moves p as well as returning the length, so it has to finish
// before the string is built from both.
std::string trimmedText(const std::string &s) {
  const char *p = s.data();
  const size_t n = qev_trim_input(&p, s.size());
  return std::string(p, n);
}

}  // namespace

int card(const Output &out, const CardRequest &request) {
  const std::string number = trimmedText(request.number), expiry = trimmedText(request.expiry);
  const long result = qev_validate_card(dataSession(), request.numberTests ? 2 : QEV_CARD_REVISION_NO_NUMBER_TESTS,
                                        number.c_str(), expiry.c_str());
  // Only a missing card table counts as a command that could not run; any other result goes on to
  // be explained as an answer about the card.
  if (result == QEV_ERR_OPENING_FILES) {
    complain("no card number ranges can be read: no data set, or it has no card table");
    return kFailure;
  }
  const CardAnswer c = cardAnswer(result, number.c_str(), expiry.c_str());
  if (out.json) {
    TextBuffer text;
    text.append("{\"input\":{\"card_number\":");
    // The input is echoed as given, spaces included, although the check saw the trimmed texts.
    appendJsonString(&text, request.number);
    text.append(",\"expiry\":");
    appendJsonString(&text, request.expiry);
    text.push('}');
    appendCardFields(&text, c);
    text.append("}\n");
    writeOut(text.view());
  } else if (result > 0) {
    std::printf("valid  %s (type %ld)\n", CardText(result), result);
  } else {
    std::printf("invalid  %s (%ld)\n", c.info->message, result);
    // An empty reason name means there is nothing to add, so the line is left out.
    if (*c.reason->name) std::printf("  reason  %s: %s\n", c.reason->name, c.reason->message);
  }
  return c.info->success ? kPositive : kNegative;
}

}  // namespace qevcli
