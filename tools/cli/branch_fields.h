// A branch as the client shows it: every presented field, as the library's
// descriptor lists them (qev_field_count, qev_field_at), under its canonical
// name.
#ifndef QEVCLI_BRANCH_FIELDS_H
#define QEVCLI_BRANCH_FIELDS_H

#include <string_view>

#include "qevbank_fields.h"
#include "text_buffer.h"

namespace qevcli {

using qevtools::TextBuffer;

// The value of field `f` of `b`, without its surrounding spaces.
std::string_view fieldValue(const qev_branch_records &b, const qev_field *f);

// JSON members `"record_key":N` and the branch fields (`"sort_code":...`),
// then, with `schemes`, each scheme's group as an object of its fields
// (`"bacs":{"status":...}`, `"chaps_euro":{...}`).
void appendBranchMembers(TextBuffer *out, const qev_branch_records &b, bool schemes);

// For people: each group under its title, its non-empty fields a line each.
void printBranch(const qev_branch_records &b);

}  // namespace qevcli

#endif
