// The presented records of a branch as JavaScript objects, named after the
// library's descriptor (qevbank_fields.h) in camelCase: the branch record's
// fields at the top, the scheme records' under bacs, chaps, chapsEuro, cccc
// and fps.
#ifndef QEV_NODE_BRANCH_FIELDS_H
#define QEV_NODE_BRANCH_FIELDS_H

#include <napi.h>

#include "qevbank_fields.h"

namespace qevnode {

// The canonical snake_case name in camelCase: "owner_bank_full_name" is
// "ownerBankFullName", "chaps_euro" "chapsEuro".
std::string camelCase(const char *snake);

// Every presented field, trimmed, and the record key.
napi_value branchObject(napi_env env, const qev_branch_records &branch);

// The record key and the fields of the branch record alone (only
// branch.bank is read): what a search lists.
napi_value branchSummary(napi_env env, const qev_branch_records &branch);

}  // namespace qevnode

#endif
