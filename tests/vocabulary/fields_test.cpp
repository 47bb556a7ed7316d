// The descriptor of the presented fields: every field once, where the
// records hold it, under names every host can derive its own from.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "qevbank_fields.h"

namespace {

std::string camel(const std::string &snake) {
  std::string out;
  bool up = false;
  for (const char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  return out;
}

TEST(Fields, TheRunTimeTableIsTheCompileTimeOne) {
  size_t i = 0;
#define QEV_EXPECT_FIELD(G, R, M, N, W, K, J)                                               \
  {                                                                                          \
    const qev_field *f = qev_field_at(i++);                                                  \
    ASSERT_NE(f, nullptr);                                                                   \
    EXPECT_STREQ(f->name, #N);                                                               \
    EXPECT_EQ(f->group, QEV_GROUP_##G);                                                      \
    EXPECT_STREQ(f->member, #M);                                                             \
    EXPECT_EQ(f->branch_offset, offsetof(qev_branch_records, R.M));                          \
    EXPECT_EQ(f->offset + offsetof(qev_branch_records, R), f->branch_offset);                \
    EXPECT_EQ(f->width, sizeof(static_cast<qev_branch_records *>(nullptr)->R.M));            \
    EXPECT_EQ(f->width, static_cast<size_t>(W));                                             \
    EXPECT_EQ(f->kind, QEV_FIELD_##K);                                                       \
    EXPECT_STREQ(f->java_getter, #J);                                                        \
  }
  QEV_PRESENTED_FIELDS(QEV_EXPECT_FIELD)
#undef QEV_EXPECT_FIELD
  EXPECT_EQ(qev_field_count(), i);
  EXPECT_EQ(qev_field_at(i), nullptr);
  EXPECT_EQ(qev_field_at(static_cast<size_t>(-1)), nullptr);
}

// 31 branch fields and the schemes' 61: every member of the five records but
// the reserved ones, each once, in record order within its group.
TEST(Fields, EveryPresentedMemberOnceInRecordOrder) {
  EXPECT_EQ(qev_field_count(), 92u);
  std::set<std::pair<int, size_t>> seen;
  size_t lastOffset = 0;
  int lastRecord = -1;
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    EXPECT_TRUE(seen.insert({f->record, f->offset}).second) << f->column;
    if (f->record == lastRecord) {
      EXPECT_GT(f->offset, lastOffset) << f->column;
    }
    EXPECT_GE(f->record, lastRecord) << f->column;
    lastRecord = f->record;
    lastOffset = f->offset;
    EXPECT_STRNE(f->member, "Reserved");
    EXPECT_STRNE(f->member, "reserved");
  }
}

TEST(Fields, NamesAreUniqueInEveryConvention) {
  std::set<std::string> columns, getters, camelColumns;
  std::set<std::pair<int, std::string>> inGroup, camelInGroup;
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    const std::string name = f->name, column = f->column;
    for (const char c : name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(c) || c == '_') << name;
    EXPECT_EQ(column, f->group == QEV_GROUP_BRANCH ? name : std::string(f->group_name) + "_" + name);
    EXPECT_STREQ(f->group_name, qev_group_name(f->group));
    EXPECT_EQ(qev_field_named(f->column), f);
    EXPECT_TRUE(columns.insert(column).second) << column;
    EXPECT_TRUE(camelColumns.insert(camel(column)).second) << column;
    EXPECT_TRUE(inGroup.insert({f->group, name}).second) << column;
    EXPECT_TRUE(camelInGroup.insert({f->group, camel(name)}).second) << column;
    EXPECT_TRUE(getters.insert(f->java_getter).second) << f->java_getter;
  }
  EXPECT_EQ(qev_field_named("no_such_field"), nullptr);
  EXPECT_EQ(qev_field_named(nullptr), nullptr);
  EXPECT_STREQ(qev_group_name(QEV_GROUP_COUNT), "");
  EXPECT_STREQ(qev_group_name(-1), "");
}

// The Java getters of the Engine are the specified ones: exactly the
// descriptor's, the CHAPS euro fields aside (the Engine has none).
TEST(Fields, EngineGettersAreTheDescriptorsButEuro) {
  std::ifstream java(QEV_ENGINE_JAVA);
  ASSERT_TRUE(java.good());
  std::set<std::string> declared;
  std::string line;
  while (std::getline(java, line)) {
    const size_t at = line.find("native String get");
    if (at == std::string::npos) continue;
    const size_t start = at + std::strlen("native String ");
    declared.insert(line.substr(start, line.find('(', start) - start));
  }
  std::set<std::string> described;
  for (size_t i = 0; i < qev_field_count(); ++i)
    if (qev_field_at(i)->group != QEV_GROUP_CHAPS_EURO) described.insert(qev_field_at(i)->java_getter);
  for (const std::string &g : described) EXPECT_TRUE(declared.count(g)) << "Engine.java lacks " << g;
  for (const std::string &g : declared)
    if (g.rfind("getValidate", 0) != 0 && g != "getListItem") {
      EXPECT_TRUE(described.count(g)) << g;
    }
  EXPECT_EQ(described.size(), 83u);
}

TEST(Fields, ValueIsTheTrimmedFieldUpToANul) {
  qev_branch_records b;
  std::memset(&b, ' ', sizeof b);
  std::memcpy(b.bank.BranchName, "  Market Square", 15);
  std::memcpy(b.bank.SortCode, "089999", 6);
  std::memcpy(b.fps.Status, "A", 1);
  b.cccc.ReturnIndicator = 'R';
  std::memcpy(b.bank.Town, "Leeds\0Junk", 10);
  struct Case {
    const char *column, *expected;
  } cases[] = {
      {"branch_name", "Market Square"}, {"sort_code", "089999"}, {"fps_status", "A"},
      {"cccc_return_indicator", "R"},   {"town", "Leeds"},       {"street", ""},
  };
  for (const Case &c : cases) {
    const char *text = nullptr;
    const size_t n = qev_field_value(&b, qev_field_named(c.column), &text);
    EXPECT_EQ(std::string(text, n), c.expected) << c.column;
  }
  // Full width: never read past it.
  std::memset(b.bank.BankBIC, 'X', sizeof b.bank.BankBIC);
  const char *text = nullptr;
  EXPECT_EQ(qev_field_value(&b, qev_field_named("bank_bic"), &text), 8u);
  EXPECT_EQ(qev_field_value(nullptr, qev_field_at(0), &text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(qev_field_value(&b, nullptr, &text), 0u);
  EXPECT_EQ(qev_field_value(&b, qev_field_at(0), nullptr), 0u);
}

}  // namespace
