// The two source tables of the search beside the branch directory: replaced
// postcodes, and sort-code redirects.
#ifndef QEVBUILD_SEARCH_SOURCES_H
#define QEVBUILD_SEARCH_SOURCES_H

#include <string>
#include <vector>

#include "search_indexes.h"

namespace qevbuild {

// "OldPostcode,NewPostcode": a postcode that was replaced and its
// replacement.  Errors are "file:line:column: rule"; all are collected.
bool readPostcodeAliasesCsv(const std::string &path, std::vector<PostcodeAlias> *aliases,
                            std::vector<std::string> *errors);

// "SortCode,RedirectTo": a redirected sort code and one of its targets; a
// sort code with several targets has a row for each, in order.
bool readRedirectsCsv(const std::string &path, std::vector<SortCodeRedirect> *redirects,
                      std::vector<std::string> *errors);

}  // namespace qevbuild

#endif
