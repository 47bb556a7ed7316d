/*
 * Renders one branch as JSON members or as indented text, both driven by the library's field
 * descriptor instead of a list of names kept here. groupFields() sorts the descriptor by group
 * once; both writers walk those lists and fetch each text through fieldValue(). The JSON keeps
 * empty values, while the printed form leaves them out.
 */
#include "branch_fields.h"

#include <cstdio>
#include <string>
#include <vector>

#include "json_text.h"

namespace qevcli {

namespace {

// The descriptor's fields of each group, in its order.
const std::vector<const qev_field *> &groupFields(int group) {
  // Built on the first call, which C++ makes thread-safe for a local static, and only read
  // afterwards.
  static const std::vector<std::vector<const qev_field *>> groups = [] {
    std::vector<std::vector<const qev_field *>> g(QEV_GROUP_COUNT);
    for (size_t i = 0; i < qev_field_count(); ++i) {
      const qev_field *f = qev_field_at(i);
      if (f->group >= 0 && f->group < QEV_GROUP_COUNT) g[static_cast<size_t>(f->group)].push_back(f);
    }
    return g;
  }();
  // The index is not checked: `group` must be from 0 to QEV_GROUP_COUNT - 1.
  return groups[static_cast<size_t>(group)];
}

// A group's heading for people.
const char *titleOf(int group) {
  switch (group) {
    case QEV_GROUP_BRANCH: return "Branch";
    case QEV_GROUP_BACS: return "BACS";
    case QEV_GROUP_CHAPS: return "CHAPS";
    case QEV_GROUP_CHAPS_EURO: return "CHAPS euro";
    case QEV_GROUP_CCCC: return "CCCC";
    case QEV_GROUP_FPS: return "FPS";
    default: return qev_group_name(group);
  }
}

// Pass `first` as false when members already precede the group, so that a comma comes before its
// first field.
void appendGroup(TextBuffer *out, const qev_branch_records &b, int group, bool first) {
  for (const qev_field *f : groupFields(group)) {
    if (!first) out->push(',');
    first = false;
    appendJsonString(out, f->name);
    out->push(':');
    appendJsonString(out, fieldValue(b, f));
  }
}

}  // namespace

std::string_view fieldValue(const qev_branch_records &b, const qev_field *f) {
  const char *text = nullptr;
  const size_t n = qev_field_value(&b, f, &text);
  return std::string_view(text, n);
}

// Writes no braces around the members, so the caller has to supply them.
void appendBranchMembers(TextBuffer *out, const qev_branch_records &b, bool schemes) {
  out->append("\"record_key\":");
  out->appendNumber(b.bank.RecNo);
  appendGroup(out, b, QEV_GROUP_BRANCH, false);
  if (!schemes) return;
  for (int group = QEV_GROUP_BRANCH + 1; group < QEV_GROUP_COUNT; ++group) {
    out->push(',');
    appendJsonString(out, qev_group_name(group));
    out->append(":{");
    appendGroup(out, b, group, true);
    out->push('}');
  }
}

void printBranch(const qev_branch_records &b) {
  std::printf("%s\n  %-34s %ld\n", titleOf(QEV_GROUP_BRANCH), "record_key", b.bank.RecNo);
  for (int group = QEV_GROUP_BRANCH; group < QEV_GROUP_COUNT; ++group) {
    if (group != QEV_GROUP_BRANCH) std::printf("%s\n", titleOf(group));
    for (const qev_field *f : groupFields(group)) {
      // Copied because %s needs a terminating zero, which a string_view does not promise.
      const std::string value(fieldValue(b, f));
      if (!value.empty()) std::printf("  %-34s %s\n", f->name, value.c_str());
    }
  }
}

}  // namespace qevcli
