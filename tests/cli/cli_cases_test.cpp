// The shared cases (tests/cases) through the qevbank client, as every
// binding's tests read them: its JSON answers name and give every field as
// the vocabulary does, for single commands and for batch lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../cases/case_tables.h"
#include "cli_support.h"
#include "qevbank_fields.h"
#include "qevbank_vocabulary.h"

namespace {

using qevcases::input;
using qevcases::Row;

// QEV_SOURCE_DIR needs no slash at its end, since one is put in here.
std::string table(const char *name) { return std::string(QEV_SOURCE_DIR) + "/tests/cases/" + name; }

// A word for the shell, as it is: quoted, a quote inside written '\''.
std::string quoted(const std::string &word) {
  // The word a'b comes out as 'a'\''b': the quoted part closes, an escaped quote stands bare, and
  // a new quoted part opens. An empty word gives '', which the shell still passes on, so an empty
  // field keeps its place among the arguments.
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The status is the client's exit code, or -1 when the shell command did not exit, as
// qevclitest::shell reports it.
struct ClientRun {
  int status;
  std::string out, err;
};

// Quotes each argument, so that a case with blanks, quotes or line breaks reaches the client as
// one word.
ClientRun client(const std::vector<std::string> &args) {
  qevclitest::ScratchDir dir;
  std::string command = std::string(QEV_CLI) + " --data " + QEV_SAMPLE;
  for (const std::string &a : args) command += " " + quoted(a);
  // The / binds tighter than the +, so dir / "err" is a whole path before it is joined to the
  // command.
  const qevclitest::Run r = qevclitest::shell(command + " 2>" + dir / "err");
  // Read before the return, since the folder and the file in it go when dir leaves scope.
  const std::vector<uint8_t> err = qevclitest::readBytes(dir / "err");
  return {r.status, r.out, std::string(err.begin(), err.end())};
}

// Parses line by line; parse throws on a line that is not JSON, a blank one included, which fails
// the test. No output gives an empty list.
std::vector<nlohmann::json> jsonLines(const std::string &out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// A JSON value as the tables write it.
std::string cell(const nlohmann::json &v) {
  // The types are tested before the string read, which throws on a value of another type. Numbers
  // go through long, so -14 becomes "-14".
  if (v.is_null()) return "<null>";
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return std::to_string(v.get<long>());
  return v.get<std::string>();
}

// Every expected column of `row` that the answer has, as the table says.
void expectAnswer(const Row &row, const nlohmann::json &answer, const std::string &how) {
  // Counts the columns really compared, for the floor checked at the end.
  size_t compared = 0;
  for (const auto &[column, value] : row) {
    // Columns the answer lacks at its top level are passed over, so a row can carry more than the
    // answer does.
    if (!answer.contains(column)) continue;
    EXPECT_EQ(cell(answer.at(column)), value) << how << ": " << row.at("why") << ": " << column;
    ++compared;
  }
  // Without this floor, renamed members would be skipped one after another and the row would pass
  // with nothing compared.
  EXPECT_GE(compared, 8u) << row.at("why") << ": the answer names the table's columns";
}

// Walks the vocabulary until qev_answer_field_at returns null and keeps its order, which the
// comparison with membersAfter depends on.
std::vector<std::string> answerNames(int answer) {
  std::vector<std::string> names;
  for (size_t i = 0; const qev_answer_field *f = qev_answer_field_at(i); ++i)
    if (f->answer == answer) names.emplace_back(f->name);
  return names;
}

// The members of `o`, in order, after those named in `before`.
std::vector<std::string> membersAfter(const nlohmann::ordered_json &o, const std::vector<std::string> &before) {
  // Members go to first until it is as long as before, then to names: with before {"input"}, one
  // member is checked and the rest are returned. This needs ordered_json, as plain nlohmann::json
  // sorts its keys. A mismatch is reported, but the names still come back.
  std::vector<std::string> names, first;
  for (const auto &item : o.items()) (first.size() < before.size() ? first : names).push_back(item.key());
  EXPECT_EQ(first, before);
  return names;
}

TEST(ClientCases, Accounts) {
  const auto rows = qevcases::readTable(table("accounts.tsv"));
  // An empty or cut-short table would otherwise pass without testing anything.
  ASSERT_GT(rows.size(), 30u);
  // The rows a CSV line can hold (no line break, both fields there, no
  // IBAN) go through a batch too, and answer alike.
  std::string batch;
  // Points into rows, which must outlive it unchanged; entry i is the row behind line i + 1 of the
  // batch.
  std::vector<const Row *> batched;
  for (const Row &r : rows) {
    std::vector<std::string> args = {"--json", "validate", input(r.at("sort_code")), input(r.at("account_no"))};
    // An empty cell leaves the option out altogether, instead of giving it an empty value.
    if (!r.at("roll_number").empty()) args.insert(args.end(), {"--roll", input(r.at("roll_number"))});
    if (!r.at("iban").empty()) args.insert(args.end(), {"--iban", input(r.at("iban"))});
    const ClientRun run = client(args);
    ASSERT_EQ(run.err, "") << r.at("why");
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << r.at("why");
    expectAnswer(r, lines[0], "validate");
    // The exit status must agree with the answer's own valid member.
    EXPECT_EQ(run.status, lines[0].at("valid").get<bool>() ? 0 : 1) << r.at("why");
    const std::string sc = input(r.at("sort_code")), acc = input(r.at("account_no")),
                      roll = input(r.at("roll_number"));
    // The fields are written to the batch without CSV quoting, so a comma, quote or line break in
    // one of them would change how the line splits.
    if (!r.at("iban").empty() || sc.empty() || acc.empty() || (sc + acc + roll).find_first_of(",\"\n") != std::string::npos)
      continue;
    // With no roll number the line has two fields and no trailing comma.
    batch += sc + "," + acc + (roll.empty() ? "" : "," + roll) + "\n";
    batched.push_back(&r);
  }
  qevclitest::ScratchDir dir;
  qevclitest::writeText(dir / "batch.csv", batch);
  for (const char *threads : {"1", "3"}) {
    const ClientRun run = client({"--json", "validate", "--threads", threads, "--batch", dir / "batch.csv"});
    const auto lines = jsonLines(run.out);
    // Fatal, because the loop indexes batched by the number of answers.
    ASSERT_EQ(lines.size(), batched.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // Lines count from 1 and this batch has no header, so answer i is line i + 1.
      EXPECT_EQ(lines[i].at("line"), i + 1);
      EXPECT_EQ(lines[i].at("malformed"), false);
      expectAnswer(*batched[i], lines[i], std::string("batch, threads ") + threads);
    }
  }
  // Guards against the filter above quietly leaving out too many rows.
  EXPECT_GT(batched.size(), 25u);
}

TEST(ClientCases, Ibans) {
  const auto rows = qevcases::readTable(table("ibans.tsv"));
  ASSERT_GT(rows.size(), 10u);
  for (const Row &r : rows) {
    const ClientRun run = client({"--json", "iban", input(r.at("iban"))});
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << r.at("why") << run.err;
    expectAnswer(r, lines[0], "iban");
    EXPECT_EQ(run.status, r.at("valid") == "true" ? 0 : 1) << r.at("why");
  }
}

TEST(ClientCases, Cards) {
  const auto rows = qevcases::readTable(table("cards.tsv"));
  ASSERT_GT(rows.size(), 8u);
  for (const Row &r : rows) {
    // The expiry is passed even when it is empty, as the word ''.
    std::vector<std::string> args = {"--json", "card", input(r.at("card_number")), input(r.at("expiry"))};
    if (r.at("number_tests") == "no") args.push_back("--no-number-tests");
    const ClientRun run = client(args);
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << r.at("why") << run.err;
    expectAnswer(r, lines[0], "card");
    EXPECT_EQ(run.status, r.at("valid") == "true" ? 0 : 1) << r.at("why");
  }
}

TEST(ClientCases, Searches) {
  const auto rows = qevcases::readTable(table("searches.tsv"));
  ASSERT_GT(rows.size(), 10u);
  // The field names of the table and the client options that search by them.
  const std::map<std::string, std::string> options = {{"town", "--town"}, {"bank_name", "--bank"}, {"text", "--text"}};
  for (const Row &r : rows) {
    std::vector<std::string> args = {"--json", "lookup", "--limit", r.at("limit")};
    if (r.at("flags") == "16") args.push_back("--first-only");
    // A cell such as town=LEEDS;text=PARK becomes --town LEEDS --text PARK. The cut is at the
    // first =, so a value may hold another one, but not a semicolon.
    if (!r.at("fields").empty()) {
      std::istringstream parts(r.at("fields"));
      for (std::string part; std::getline(parts, part, ';');) {
        const std::string name = part.substr(0, part.find('='));
        ASSERT_TRUE(options.count(name)) << name;
        args.insert(args.end(), {options.at(name), input(part.substr(part.find('=') + 1))});
      }
    } else {
      args.push_back(input(r.at("lookup")));
    }
    const ClientRun run = client(args);
    std::string codes;
    const auto lines = jsonLines(run.out);
    // Joined in the order of the answer, so a right set of branches in the wrong order fails too.
    for (const auto &branch : lines) codes += (codes.empty() ? "" : " ") + branch.at("sort_code").get<std::string>();
    EXPECT_EQ(codes, r.at("sort_codes")) << r.at("why");
    EXPECT_EQ(std::to_string(lines.size()), r.at("count")) << r.at("why");
    EXPECT_EQ(run.status, lines.empty() ? 1 : 0) << r.at("why");
    if (!r.at("error").empty()) {
      EXPECT_NE(run.err.find("(" + r.at("error") + ")"), std::string::npos) << r.at("why") << ": " << run.err;
    }
  }
}

TEST(ClientCases, Branches) {
  const auto rows = qevcases::readTable(table("branches.tsv"));
  ASSERT_GT(rows.size(), 100u);
  // Rows check one column each, and rows that ask for the same branch share one client run.
  std::map<std::string, nlohmann::json> shown;  // by "by key"
  for (const Row &r : rows) {
    const std::string key = input(r.at("key"));
    const std::string id = r.at("by") + " " + key;
    if (!shown.count(id)) {
      const ClientRun run = r.at("by") == "record_key" ? client({"--json", "show", "--key", key})
                                                       : client({"--json", "show", key});
      const auto lines = jsonLines(run.out);
      ASSERT_EQ(lines.size(), 1u) << id << run.err;
      EXPECT_EQ(run.status, lines[0].at("found").get<bool>() ? 0 : 1) << id;
      shown[id] = lines[0];
    }
    const nlohmann::json &b = shown[id];
    // Such a row expects that no branch is found, so there is no column to read.
    if (r.at("value") == "<null>") {
      EXPECT_FALSE(b.at("found").get<bool>()) << r.at("why");
      continue;
    }
    ASSERT_TRUE(b.at("found").get<bool>()) << r.at("why");
    // The record key is a number and is read apart from the descriptor's fields, whose values are
    // strings.
    if (r.at("column") == "record_key") {
      EXPECT_EQ(cell(b.at("record_key")), r.at("value")) << r.at("why");
      continue;
    }
    const qev_field *f = qev_field_named(r.at("column").c_str());
    ASSERT_NE(f, nullptr) << r.at("column");
    // Branch fields stand at the top of the answer, the others in an object named after their
    // group, as status does in chaps_euro.
    const nlohmann::json &group = f->group == QEV_GROUP_BRANCH ? b : b.at(f->group_name);
    EXPECT_EQ(group.at(f->name).get<std::string>(), r.at("value")) << r.at("why") << ": " << r.at("column");
  }
}

TEST(ClientCases, Redirects) {
  for (const Row &r : qevcases::readTable(table("redirects.tsv"))) {
    const ClientRun run = client({"--json", "redirects", input(r.at("sort_code"))});
    // The client refuses such input as a usage error, with a message and no JSON to parse.
    if (r.at("error") == "ERR_NO_MATCH") {
      EXPECT_EQ(run.status, 2) << r.at("why");
      EXPECT_NE(run.err.find("is not a sort code"), std::string::npos) << r.at("why") << run.err;
      continue;
    }
    ASSERT_EQ(r.at("error"), "") << "a result the client has no answer for";
    const auto lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << r.at("why") << run.err;
    std::string targets;
    for (const auto &t : lines[0].at("redirected_to")) targets += (targets.empty() ? "" : " ") + t.get<std::string>();
    EXPECT_EQ(targets, r.at("targets")) << r.at("why");
    // A sort code without redirections still gets its JSON line, with an empty list and status 1.
    EXPECT_EQ(run.status, targets.empty() ? 1 : 0) << r.at("why");
  }
}

// Every row of the published modulus cases through one batch: 0, or -14
// with the reason of a failed check.
TEST(ClientCases, PublishedModulusCasesInABatch) {
  const auto rows = qevcases::readTable(std::string(QEV_SOURCE_DIR) + "/data/reference/modulus/published_cases.tsv");
  ASSERT_EQ(rows.size(), 34u);
  std::string batch = "sortcode,account\n";
  for (const Row &r : rows) batch += r.at("sortcode") + "," + r.at("account") + "\n";
  qevclitest::ScratchDir dir;
  qevclitest::writeText(dir / "batch.csv", batch);
  // --no-header drops the header of the output; the one in the input is still recognised.
  const ClientRun run = client({"--no-header", "validate", "--batch", dir / "batch.csv"});
  std::istringstream out(run.out);
  size_t i = 0;
  for (std::string line; std::getline(out, line); ++i) {
    // Checked before rows[i] is read, so surplus output fails instead of indexing past the end.
    ASSERT_LT(i, rows.size());
    const bool valid = rows[i].at("expected") == "valid";
    // For the first row, if valid, this is "2,0,", the two fields and ",Valid,": the reason after
    // the last comma is empty.
    const std::string expected = std::to_string(i + 2) + (valid ? ",0," : ",-14,") + rows[i].at("sortcode") + "," +
                                 rows[i].at("account") +
                                 (valid ? ",Valid,\n" : ",Invalid Account Number,account_no_check\n");
    EXPECT_EQ(line + "\n", expected) << rows[i].at("what it tests");
  }
  // Catches output that ends too early, which the loop alone would accept.
  EXPECT_EQ(i, rows.size());
}

// The members of every answer are the vocabulary's fields, in its order,
// after what the client puts before them.
TEST(ClientCases, AnswersHaveTheVocabularysFields) {
  // Keeps the members in the order written, which is what is under test.
  const auto parse = [](const std::string &out) { return nlohmann::ordered_json::parse(out); };
  const std::vector<std::string> account = answerNames(QEV_ANSWER_ACCOUNT), card = answerNames(QEV_ANSWER_CARD);
  EXPECT_EQ(membersAfter(parse(client({"--json", "validate", "089999", "66374958"}).out), {"input"}), account);
  EXPECT_EQ(membersAfter(parse(client({"--json", "iban", "DE89370400440532013000"}).out), {"input"}), account);
  EXPECT_EQ(membersAfter(parse(client({"--json", "card", "4111111111111111"}).out), {"input"}), card);
  // A card that fails its check must give the same members as one that passes.
  EXPECT_EQ(membersAfter(parse(client({"--json", "card", "4111111111111112"}).out), {"input"}), card);
  qevclitest::ScratchDir dir;
  // The second line is malformed and must still have the full set of members.
  qevclitest::writeText(dir / "batch.csv", "089999,66374958\nno comma\n");
  std::istringstream lines(client({"--json", "validate", "--batch", dir / "batch.csv"}).out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(membersAfter(parse(line), {"line", "malformed", "input"}), account) << line;
  // The branch fields of a lookup and of show are the descriptor's.
  std::vector<std::string> branch = {"record_key"};
  for (size_t i = 0; i < qev_field_count(); ++i)
    if (qev_field_at(i)->group == QEV_GROUP_BRANCH) branch.emplace_back(qev_field_at(i)->name);
  EXPECT_EQ(membersAfter(parse(client({"--json", "lookup", "089999"}).out), {}), branch);
  const nlohmann::ordered_json shown = parse(client({"--json", "show", "--key", "2"}).out);
  // show gives found, then the branch members, then one object for each further group in group
  // order.
  std::vector<std::string> all = {"found"};
  all.insert(all.end(), branch.begin(), branch.end());
  for (int g = QEV_GROUP_BRANCH + 1; g < QEV_GROUP_COUNT; ++g) all.emplace_back(qev_group_name(g));
  EXPECT_EQ(membersAfter(shown, {}), all);
  size_t schemeFields = 0;
  for (int g = QEV_GROUP_BRANCH + 1; g < QEV_GROUP_COUNT; ++g) schemeFields += shown.at(qev_group_name(g)).size();
  // The 1 taken off is record_key, which the descriptor does not count.
  EXPECT_EQ(branch.size() - 1 + schemeFields, qev_field_count()) << "every presented field is shown";
}

}  // namespace
