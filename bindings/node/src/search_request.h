// A search request from its JavaScript form: a lookup string, or an object
// of separate fields.
#ifndef QEV_NODE_SEARCH_REQUEST_H
#define QEV_NODE_SEARCH_REQUEST_H

#include <napi.h>

#include "qevbank.h"

namespace qevnode {

// Fills `request` (cleared first) from `query`: a string is the lookup
// string; an object's properties sortCode, bankBic, branchBic, postcode,
// branchName, bankName, town, phone and text are the fields.  Throws a
// TypeError for any other value, an unknown property, a value that is not
// a string, or a text longer than its field.  Every text is trimmed of the
// white space around it.
void readSearchRequest(napi_env env, napi_value query, SearchRec *request);

}  // namespace qevnode

#endif
