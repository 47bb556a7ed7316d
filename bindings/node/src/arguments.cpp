/*
 * Checks loosely typed JavaScript arguments and turns them into C++ values. Undefined stands for
 * "not given" throughout: optionsArgument turns it into a null object, optionValue turns that null
 * back into undefined, and the two readers answer undefined with a default. A caller can therefore
 * chain them without asking whether options were passed.
 */
#include "arguments.h"

#include <cmath>
#include <string>

#include "addon_data.h"
#include "texts.h"

namespace qevnode {

napi_valuetype typeOf(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  check(env, napi_typeof(env, value, &type));
  return type;
}

bool isArray(napi_env env, napi_value value) {
  bool array = false;
  check(env, napi_is_array(env, value, &array));
  return array;
}

napi_value optionsArgument(napi_env env, napi_value value, const char *what) {
  const napi_valuetype type = typeOf(env, value);
  if (type == napi_undefined) return nullptr;
  // Node-API reports an array as an object, so it needs its own test; JavaScript null has a type
  // of its own and is refused too.
  if (type != napi_object || isArray(env, value)) throwTypeError(env, std::string(what) + " must be an object");
  return value;
}

napi_value optionValue(napi_env env, napi_value object, const char *name) {
  napi_value out = nullptr;
  if (!object) {
    check(env, napi_get_undefined(env, &out));
    return out;
  }
  check(env, napi_get_named_property(env, object, name, &out));
  return out;
}

long readInteger(napi_env env, napi_value value, const char *what, long min, long max, long fallback) {
  const napi_valuetype type = typeOf(env, value);
  if (type == napi_undefined) return fallback;
  double d = 0;
  if (type == napi_number) check(env, napi_get_value_double(env, value, &d));
  // NaN, infinities and fractions such as 1.5 are refused before the cast below, which is
  // undefined for a double outside the range of long.
  if (type != napi_number || !std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(min) ||
      d > static_cast<double>(max))
    throwTypeError(env, std::string(what) + " must be an integer from " + std::to_string(min) + " to " +
                            std::to_string(max));
  return static_cast<long>(d);
}

bool readBoolean(napi_env env, napi_value value, const char *what) {
  const napi_valuetype type = typeOf(env, value);
  if (type == napi_undefined) return false;
  if (type != napi_boolean) throwTypeError(env, std::string(what) + " must be a boolean");
  bool b = false;
  check(env, napi_get_value_bool(env, value, &b));
  return b;
}

}  // namespace qevnode
