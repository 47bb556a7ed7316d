// Texts as a request carries them: percent-decoded query strings and path
// segments, trimmed the way every host of the library trims its inputs, and
// names turned from the library's snake_case into the camelCase of JSON.
#ifndef QEVSERVER_TEXT_INPUT_H
#define QEVSERVER_TEXT_INPUT_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qevserver {

// "settlement_bank_code" -> "settlementBankCode", "branch_name2" ->
// "branchName2": each "_" dropped and the letter after it capitalised.
std::string camelCase(std::string_view snake);

// The text without the spaces, tabs, carriage returns and newlines around it
// (qev_trim_input).
std::string_view trimmedInput(std::string_view text);

// A field of a presented record or a validation buffer: up to its first NUL
// (at most `width` bytes), without the spaces around it.
std::string_view fieldText(const char *field, size_t width);

// Percent-decodes `in` (and "+" as a space when `plusIsSpace`, as in a
// query).  False for a "%" not followed by two hex digits.
bool percentDecode(std::string_view in, bool plusIsSpace, std::string *out);

// The parameters of a query string ("a=1&b=2"), decoded, in order.  False,
// with the offending parameter's name (or text) in *bad, for a malformed
// escape; an empty part ("a=1&&b=2") is skipped.
using QueryParams = std::vector<std::pair<std::string, std::string>>;
bool parseQuery(std::string_view query, QueryParams *out, std::string *bad);

// The length of the well-formed UTF-8 sequence at `in` (1 to 4, of the
// `left` bytes there), or 0 when the bytes do not start one: overlong
// forms, surrogates and code points past U+10FFFF are not well formed.
size_t utf8SequenceLength(const unsigned char *in, size_t left);

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool validUtf8(std::string_view s);

}  // namespace qevserver

#endif
