// docs/results.md is the library's tables as written: every result,
// reason, card type and answer field, each as one row of its table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "qevbank_vocabulary.h"

namespace {

// Whole lines are kept, heading rows included; that does no harm, as the set is only asked for
// rows the tables call for. The check is an EXPECT because gtest's ASSERT macros cannot be used in
// a function that returns a value.
std::set<std::string> docRows() {
  std::ifstream in(QEV_RESULTS_DOC);
  EXPECT_TRUE(in.good()) << QEV_RESULTS_DOC;
  std::set<std::string> rows;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("| ", 0) == 0) rows.insert(line);
  return rows;
}

// Bit i of the mask stands for names[i], so a mask of 3 gives "account, card". The names must stay
// in the order of the QEV_CALL_ bits.
std::string calls(int c) {
  static const char *const names[] = {"account", "card", "search", "update"};
  std::string out;
  for (int i = 0; i < 4; ++i)
    if (c & (1 << i)) out += (out.empty() ? "" : ", ") + std::string(names[i]);
  return out;
}

// An empty name leaves the cell empty instead of holding two bare backticks.
std::string code(const char *name) { return *name ? "`" + std::string(name) + "`" : ""; }

TEST(ResultsDoc, EveryRowOfTheTables) {
  const std::set<std::string> rows = docRows();
  std::set<std::string> expected;
  for (size_t i = 0; i < qev_result_count(); ++i) {
    const qev_result_info *r = qev_result_at(i);
    expected.insert("| " + std::to_string(r->code) + " | `" + r->name + "` | " + calls(r->calls) + " | " +
                    (r->success ? "yes" : "no") + " | \"" + r->message + "\" |");
  }
  // Row 0 is passed over and needs no line in the document.
  for (size_t i = 1; i < qev_reason_count(); ++i) {
    const qev_reason *r = qev_reason_at(i);
    expected.insert("| `" + std::string(r->name) + "` | " + code(r->input) + " | \"" + r->message + "\" |");
  }
  for (size_t i = 0; i < qev_card_type_count(); ++i) {
    const qev_card_type_info *t = qev_card_type_at(i);
    expected.insert("| " + std::to_string(t->code) + " | `" + t->name + "` | \"" + t->text + "\" |");
  }
  // Indexed by f->type, so the order has to follow the values of that type.
  static const char *const types[] = {"number", "boolean", "text", "name"};
  for (size_t i = 0; i < qev_answer_field_count(); ++i) {
    const qev_answer_field *f = qev_answer_field_at(i);
    expected.insert("| " + std::string(f->answer == QEV_ANSWER_ACCOUNT ? "account" : "card") + " | `" + f->name +
                    "` | " + types[f->type] + (f->nullable ? " or null" : "") + " | " + f->meaning + " |");
  }
  // Checked one way only: a row in the document that no table has goes unnoticed.
  for (const std::string &row : expected) EXPECT_TRUE(rows.count(row)) << "docs/results.md lacks\n" << row;
}

}  // namespace
