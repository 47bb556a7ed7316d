// Option objects and numbers among the arguments of a call, checked: a
// wrong type throws a TypeError naming the argument.
#ifndef QEV_NODE_ARGUMENTS_H
#define QEV_NODE_ARGUMENTS_H

#include <napi.h>

namespace qevnode {

// The options argument: null when it is undefined, the object otherwise;
// anything else throws.
napi_value optionsArgument(napi_env env, napi_value value, const char *what);

// The property `name` of `object` (undefined when the object is null or
// lacks it).
napi_value optionValue(napi_env env, napi_value object, const char *name);

// An integer number in [min, max]; undefined gives `fallback`.
long readInteger(napi_env env, napi_value value, const char *what, long min, long max, long fallback);

// An optional boolean; undefined gives false.
bool readBoolean(napi_env env, napi_value value, const char *what);

bool isArray(napi_env env, napi_value value);
napi_valuetype typeOf(napi_env env, napi_value value);

}  // namespace qevnode

#endif
