/*
 * Turns a JavaScript search argument into the fixed-width SearchRec the engine reads. A string
 * goes whole into the lookup field; an object is walked property by property, each name being
 * looked up in a table of byte offsets and widths, so one copy routine serves every field. Errors
 * leave by exception, possibly with the record half filled.
 */
#include "search_request.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "addon_data.h"
#include "arguments.h"
#include "texts.h"

namespace qevnode {

namespace {

struct SearchField {
  const char *name;
  size_t offset;
  size_t width;
};

#define QEV_SEARCH_FIELD(name, member) \
  SearchField{name, offsetof(SearchRec, member), sizeof(static_cast<SearchRec *>(nullptr)->member)}

constexpr SearchField kFields[] = {
    QEV_SEARCH_FIELD("sortCode", sortCode),     QEV_SEARCH_FIELD("bankBic", bankBIC),
    QEV_SEARCH_FIELD("branchBic", branchBIC),   QEV_SEARCH_FIELD("postcode", postcode),
    QEV_SEARCH_FIELD("branchName", branchName), QEV_SEARCH_FIELD("bankName", bankName),
    QEV_SEARCH_FIELD("town", town),             QEV_SEARCH_FIELD("phone", phone),
    QEV_SEARCH_FIELD("text", searchText),
};

#undef QEV_SEARCH_FIELD

// Copies the text into a field of `width` bytes: NUL-terminated when
// shorter, filling it when as long.
void putText(napi_env env, napi_value value, const std::string &what, char *field, size_t width) {
  // Sized for QEV_SEARCH_TEXT_SIZE, so `width` must not exceed that: readText may write
  // textRoom(width) bytes here, more than the field itself has.
  char buf[textRoom(QEV_SEARCH_TEXT_SIZE)];
  const size_t n = readText(env, value, what.c_str(), buf, width);
  // The terminator is left out because a text of exactly `width` bytes has no room for it; a
  // shorter one ends in a NUL only because readSearchRequest zeroed the record.
  std::memcpy(field, buf, n);
}

const SearchField *fieldNamed(const char *name) {
  for (const SearchField &f : kFields)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

}  // namespace

void readSearchRequest(napi_env env, napi_value query, SearchRec *request) {
  std::memset(request, 0, sizeof *request);
  const napi_valuetype type = typeOf(env, query);
  if (type == napi_string) {
    putText(env, query, "the lookup string", request->lookup, sizeof request->lookup);
    return;
  }
  // An array also has the type object, so it needs its own test.
  if (type != napi_object || isArray(env, query))
    throwTypeError(env, "the search must be a lookup string or an object of search fields");
  napi_value names = nullptr;
  check(env, napi_get_all_property_names(env, query, napi_key_own_only,
                                         static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols),
                                         napi_key_numbers_to_strings, &names));
  uint32_t count = 0;
  check(env, napi_get_array_length(env, names, &count));
  for (uint32_t i = 0; i < count; ++i) {
    napi_value key = nullptr, value = nullptr;
    check(env, napi_get_element(env, names, i, &key));
    // A longer name is cut to 63 bytes and still matches nothing, the table's names being far
    // shorter.
    char name[64];
    size_t n = 0;
    check(env, napi_get_value_string_utf8(env, key, name, sizeof name, &n));
    const SearchField *f = fieldNamed(name);
    if (!f) {
      std::string known;
      for (const SearchField &k : kFields) known += (known.empty() ? "" : ", ") + std::string(k.name);
      throwTypeError(env, std::string("unknown search field \"") + name + "\" (the fields are " + known + ")");
    }
    check(env, napi_get_property(env, query, key, &value));
    // Undefined counts as a field left out, but only after the name was looked up: an unknown name
    // throws even with an undefined value.
    if (typeOf(env, value) == napi_undefined) continue;
    putText(env, value, std::string("search field ") + f->name, reinterpret_cast<char *>(request) + f->offset,
            f->width);
  }
}

}  // namespace qevnode
