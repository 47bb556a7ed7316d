/*
 * Turns a branch's records into JavaScript objects by walking the library's field descriptor
 * instead of naming fields in code. groups() sorts the descriptor into per-group lists of names
 * and field pointers, and setFields reads each value through its pointer and stores it under the
 * matching name. branchObject puts the branch group on the object itself and nests the others,
 * while branchSummary stops after the branch group.
 */
#include "branch_fields.h"

#include <cctype>
#include <string>
#include <vector>

#include "texts.h"

namespace qevnode {

namespace {

// The descriptor's fields with their JavaScript names, by group: made once
// for the process from qev_field_at.
struct Group {
  std::string name;  // of the property holding the group; "" for the branch record's
  std::vector<std::string> names;
  std::vector<const qev_field *> fields;
};

const std::vector<Group> &groups() {
  // A function-local static is initialised once even when several workers call in at the same
  // moment, and it is only read afterwards.
  static const std::vector<Group> built = [] {
    std::vector<Group> g(QEV_GROUP_COUNT);
    for (int i = 1; i < QEV_GROUP_COUNT; ++i) g[static_cast<size_t>(i)].name = camelCase(qev_group_name(i));
    for (size_t i = 0; i < qev_field_count(); ++i) {
      const qev_field *f = qev_field_at(i);
      // names and fields grow together, so index i in one belongs to index i in the other;
      // setFields relies on that.
      Group &to = g[static_cast<size_t>(f->group)];
      to.names.push_back(camelCase(f->name));
      to.fields.push_back(f);
    }
    return g;
  }();
  return built;
}

napi_value number(napi_env env, double value) {
  napi_value out = nullptr;
  check(env, napi_create_double(env, value, &out));
  return out;
}

void setFields(napi_env env, napi_value object, const qev_branch_records &b, const Group &g) {
  for (size_t i = 0; i < g.fields.size(); ++i) {
    const char *text = nullptr;
    const size_t n = qev_field_value(&b, g.fields[i], &text);
    check(env, napi_set_named_property(env, object, g.names[i].c_str(), makeText(env, text, n)));
  }
}

napi_value object(napi_env env) {
  napi_value out = nullptr;
  check(env, napi_create_object(env, &out));
  return out;
}

}  // namespace

std::string camelCase(const char *snake) {
  std::string out;
  bool up = false;
  for (const char *p = snake; *p; ++p) {
    if (*p == '_') {
      up = true;
      continue;
    }
    // The cast matters because toupper is undefined for negative char values. An underscore only
    // sets the flag, so "a__b" gives "aB" and a trailing one vanishes.
    out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
    up = false;
  }
  return out;
}

napi_value branchObject(napi_env env, const qev_branch_records &b) {
  const std::vector<Group> &g = groups();
  napi_value out = object(env);
  check(env, napi_set_named_property(env, out, "recordKey", number(env, static_cast<double>(b.bank.RecNo))));
  setFields(env, out, b, g[QEV_GROUP_BRANCH]);
  for (int i = 1; i < QEV_GROUP_COUNT; ++i) {
    const Group &group = g[static_cast<size_t>(i)];
    napi_value part = object(env);
    setFields(env, part, b, group);
    check(env, napi_set_named_property(env, out, group.name.c_str(), part));
  }
  return out;
}

napi_value branchSummary(napi_env env, const qev_branch_records &b) {
  napi_value out = object(env);
  check(env, napi_set_named_property(env, out, "recordKey", number(env, static_cast<double>(b.bank.RecNo))));
  setFields(env, out, b, groups()[QEV_GROUP_BRANCH]);
  return out;
}

}  // namespace qevnode
