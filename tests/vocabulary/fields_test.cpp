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

// Each underscore is dropped and the character after it raised: "sort_code" becomes "sortCode".
// Two different snake names can meet here: "line_1" and "line1" both give "line1", since a digit
// has no upper case. That is why uniqueness in snake case does not prove uniqueness in camel case.
std::string camel(const std::string &snake) {
  std::string out;
  bool up = false;
  for (const char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    // toupper is undefined for a negative value other than EOF, and char may be signed, hence the
    // cast.
    out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  return out;
}

TEST(Fields, TheRunTimeTableIsTheCompileTimeOne) {
  size_t i = 0;
// Expanded once per row of the field list, with i stepping along the run-time table, so a row out
// of order fails as surely as a wrong one. ASSERT_NE leaves the test before a null f is read. A
// field has two offsets: offset counts from the start of its record, branch_offset from the start
// of qev_branch_records, and they differ by the place of the record R. The width is checked both
// against the real member and against the W written in the list.
#define QEV_EXPECT_FIELD(G, R, M, N, W, K, J, C)                                            \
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
    EXPECT_EQ(f->in_engine, std::string(#C) == "ENGINE");                                    \
  }
  QEV_PRESENTED_FIELDS(QEV_EXPECT_FIELD)
#undef QEV_EXPECT_FIELD
  EXPECT_EQ(qev_field_count(), i);
  // After the expansion i is the number of rows, so it is the first index past the end. The
  // largest size_t is tried too, as it would slip past a bound check that adds one or compares as
  // signed.
  EXPECT_EQ(qev_field_at(i), nullptr);
  EXPECT_EQ(qev_field_at(static_cast<size_t>(-1)), nullptr);
}

// Each record's fields tile it: from its first character field to its end
// or to its reserved tail, with no gap (a field left out) and no overlap.
TEST(Fields, EveryMemberOnceInRecordOrder) {
  struct Record {
    size_t first, size, reserved;  // where its fields start, its size, its reserved tail's size
  };
  // Indexed by f->record, so the order here must be that of the record numbers. BankRec starts at
  // SortCode because what stands before it is not a presented field. The null pointers are never
  // followed: sizeof does not evaluate its operand.
  const Record records[] = {
      {offsetof(BankRec, SortCode), sizeof(BankRec), sizeof(static_cast<BankRec *>(nullptr)->Reserved)},
      {0, sizeof(BACSRec), sizeof(static_cast<BACSRec *>(nullptr)->Reserved)},
      {0, sizeof(CHAPSRec), sizeof(static_cast<CHAPSRec *>(nullptr)->Reserved)},
      {0, sizeof(CCCCRec), sizeof(static_cast<CCCCRec *>(nullptr)->Reserved)},
      {0, sizeof(FPSRec), sizeof(static_cast<FPSRec *>(nullptr)->reserved)},
  };
  // end[r] is where the next field of record r has to begin. A further record needs an entry here,
  // one in records, and a higher bound in the last loop.
  size_t end[5] = {records[0].first, 0, 0, 0, 0};
  int lastRecord = -1;
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    ASSERT_GE(f->record, lastRecord) << f->column;
    lastRecord = f->record;
    // With end at 6, a field at offset 6 of width 4 moves it to 10. A next offset of 12 would be a
    // gap, one of 8 an overlap.
    EXPECT_EQ(f->offset, end[f->record]) << f->column << ": a gap or an overlap before it";
    // Taken from the field's own offset, not summed from the widths, so one gap is reported once
    // and not again for each later field.
    end[f->record] = f->offset + f->width;
  }
  for (int r = 0; r < 5; ++r) {
    // Fields may stop at the reserved tail, or at the very end where the tail is itself presented.
    // BankRec may also stop up to sizeof(long) short of the tail: with a size of 200, a tail of 10
    // and an 8-byte long, 182 to 190 passes.
    const size_t size = records[r].size;
    // Padding after the last field of a record of a long (BankRec) aside.
    EXPECT_TRUE(end[r] == size - records[r].reserved || end[r] == size ||
                (r == 0 && end[r] >= size - records[r].reserved - sizeof(long) && end[r] <= size - records[r].reserved))
        << "record " << r << " ends its fields at " << end[r] << " of " << size;
  }
}

TEST(Fields, NamesAreUniqueInEveryConvention) {
  std::set<std::string> columns, getters, camelColumns;
  std::set<std::pair<int, std::string>> inGroup, camelInGroup;
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    const std::string name = f->name, column = f->column;
    for (const char c : name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(c) || c == '_') << name;
    // A name has to be unique within its group only; the group's name in front makes the column
    // unique over the whole table. Fields of the branch group go without a prefix.
    EXPECT_EQ(column, f->group == QEV_GROUP_BRANCH ? name : std::string(f->group_name) + "_" + name);
    EXPECT_STREQ(f->group_name, qev_group_name(f->group));
    // Pointers are compared: the lookup gives the table's own row, not a copy.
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
// descriptor's rows marked ENGINE (all but the CHAPS euro fields, which the
// Engine does not hand out).
TEST(Fields, EngineGettersAreTheDescriptorsMarkedEngine) {
  std::ifstream java(QEV_ENGINE_JAVA);
  // Stops here, or an unreadable source would be reported as one missing getter after another.
  ASSERT_TRUE(java.good());
  std::set<std::string> declared;
  std::string line;
  while (std::getline(java, line)) {
    // The match is on plain text, so a getter counts only if it is declared with exactly this
    // spacing and has its name on the same line.
    const size_t at = line.find("native String get");
    if (at == std::string::npos) continue;
    // Skips the type but not "get": "native String getTown(" yields "getTown", the form
    // java_getter has.
    const size_t start = at + std::strlen("native String ");
    declared.insert(line.substr(start, line.find('(', start) - start));
  }
  std::set<std::string> described;
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    if (f->in_engine) described.insert(f->java_getter);
    if (f->group == QEV_GROUP_CHAPS_EURO) {
      EXPECT_FALSE(f->in_engine) << f->column;
    }
  }
  for (const std::string &g : described) EXPECT_TRUE(declared.count(g)) << "Engine.java lacks " << g;
  for (const std::string &g : declared) {
    // rfind at position 0 is a prefix test. The getValidate methods and getListItem return no
    // presented field, so they need no row.
    if (g.rfind("getValidate", 0) != 0 && g != "getListItem") {
      EXPECT_TRUE(described.count(g)) << g;
    }
  }
}

TEST(Fields, ValueIsTheTrimmedFieldUpToANul) {
  qev_branch_records b;
  // Unwritten fields stay all blanks, which is how "street" comes out empty below.
  std::memset(&b, ' ', sizeof b);
  // Fifteen bytes are two blanks and thirteen letters, without the NUL; the blanks of the memset
  // follow, so both ends need trimming.
  std::memcpy(b.bank.BranchName, "  Market Square", 15);
  std::memcpy(b.bank.SortCode, "089999", 6);
  std::memcpy(b.fps.Status, "A", 1);
  b.cccc.ReturnIndicator = 'R';
  // Ten bytes take in the NUL and "Junk" after it; the value must end at the NUL.
  std::memcpy(b.bank.Town, "Leeds\0Junk", 10);
  struct Case {
    const char *column, *expected;
  } cases[] = {
      {"branch_name", "Market Square"}, {"sort_code", "089999"}, {"fps_status", "A"},
      {"cccc_return_indicator", "R"},   {"town", "Leeds"},       {"street", ""},
  };
  for (const Case &c : cases) {
    const char *text = nullptr;
    // The text points to a field that may have no terminator, so only the returned length tells
    // where it ends.
    const size_t n = qev_field_value(&b, qev_field_named(c.column), &text);
    EXPECT_EQ(std::string(text, n), c.expected) << c.column;
  }
  // Full width: never read past it.
  std::memset(b.bank.BankBIC, 'X', sizeof b.bank.BankBIC);
  const char *text = nullptr;
  EXPECT_EQ(qev_field_value(&b, qev_field_named("bank_bic"), &text), 8u);
  // With no records or no field the length is 0, and text is set to an empty string rather than
  // left as it was.
  EXPECT_EQ(qev_field_value(nullptr, qev_field_at(0), &text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(qev_field_value(&b, nullptr, &text), 0u);
  EXPECT_EQ(qev_field_value(&b, qev_field_at(0), nullptr), 0u);
}

}  // namespace
