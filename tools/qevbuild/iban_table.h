// The IBAN country table of "bacsi.qev", compiled from a tab-separated
// country list with a header row.  The columns read (by name; others are
// ignored):
//
//   country_code       two capital letters
//   country_name       up to 99 characters
//   iban_length        the IBAN's length without spaces, up to 127
//   bban_structure     the part after the first four characters as elements
//                      "<count>!<class>": n digits, a capital letters,
//                      c letters or digits, e any character (at most ten
//                      elements once neighbours of one class are joined)
//   sort_or_bank_code_offset_and_length, account_offset_and_length,
//   account_type_offset_and_length
//                      "offset,length" within the IBAN without spaces,
//                      offset from 0; empty where the country has none
//
// Stored rows are in file order; a zero byte ends the table.
#ifndef QEVBUILD_IBAN_TABLE_H
#define QEVBUILD_IBAN_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset_writer.h"

namespace qevbuild {

constexpr size_t kMaxIbanElements = 10;
constexpr size_t kMaxCountryNameChars = 99;
constexpr size_t kMaxIbanRowLength = 127;  // the length byte of a row

// Element classes as stored.
enum IbanCharClass : uint8_t { kIbanLetterOrDigit = 0, kIbanCapital = 1, kIbanDigit = 2, kIbanAny = 3 };

struct IbanCountry {
  std::string code;  // two capital letters
  std::string name;
  int32_t ibanLength = 0;
  std::vector<std::pair<uint8_t, uint8_t>> format;  // (class, count) after the first four characters
  int32_t sortStart = 0, sortLength = 0;          // 0, 0: none
  int32_t accountStart = 0, accountLength = 0;
  int32_t typeStart = 0, typeLength = 0;
};

bool parseIbanCountries(std::string_view text, const std::string &name, std::vector<IbanCountry> *countries,
                        std::string *error);
bool readIbanCountries(const std::string &path, std::vector<IbanCountry> *countries, std::string *error);

// The rows and the ending zero byte.  Fails (country and rule in *error) on
// a row the engine cannot hold.
bool encodeIbanTable(const std::vector<IbanCountry> &countries, std::vector<uint8_t> *bytes, std::string *error);

// Adds the table to `source`; the tail's ibanCountry names it.  The data set
// must have a tail (format version 1001 or later).
bool addIbanTable(DatasetSource *source, const std::vector<IbanCountry> &countries, std::string *error);

}  // namespace qevbuild

#endif
