// qevdescribe: writes what the bindings cannot take from the C header
// themselves, from the library's own descriptor and vocabulary (the same
// tables every binding reads at run time):
//
//   qevdescribe java        BranchFields.java, the getters of qev.vq.Session
//   qevdescribe java-results Result.java, the result codes by name
//   qevdescribe typescript  the field, answer and name types of index.d.ts
//   qevdescribe python      the stubs of the Python package's records and enums
//   qevdescribe sql         the composite types of the PostgreSQL extension
//
// The build runs it; nothing it writes is edited by hand.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "qevbank_fields.h"
#include "qevbank_vocabulary.h"

namespace {

// Drops each underscore and upper-cases the character after it: "sort_code" becomes "sortCode", or
// "SortCode" with capitalFirst. A leading underscore therefore capitalises the first letter too,
// and a trailing one just disappears. Characters that are not letters pass through unchanged.
std::string camel(const std::string &snake, bool capitalFirst = false) {
  std::string out;
  bool up = capitalFirst;
  for (const char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    // toupper is defined only for EOF and values an unsigned char can hold, so a plain char that
    // may be negative is cast first.
    out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  return out;
}

// With the default of -1 the whole descriptor is returned, otherwise the fields of one group, in
// both cases in descriptor order. The vector holds pointers to the library's own entries; nothing
// here frees them.
std::vector<const qev_field *> fields(int group = -1) {
  std::vector<const qev_field *> out;
  for (size_t i = 0; i < qev_field_count(); ++i)
    if (group < 0 || qev_field_at(i)->group == group) out.push_back(qev_field_at(i));
  return out;
}

// What a field holds, in a line of documentation.
std::string fieldDoc(const qev_field *f) {
  // Both arrays are indexed directly by the numbers in the descriptor, f->record and f->kind, so
  // their order has to follow the numbering in qevbank_fields.h. A new record or kind there needs
  // its text here at the same position.
  static const char *const records[] = {"BankRec", "BACSRec", "CHAPSRec", "CCCCRec", "FPSRec"};
  static const char *const kinds[] = {"a text", "a code", "a date DD/MM/YYYY", "one character"};
  // A flag has no length worth printing, so only the other kinds get their width. A field of kind
  // 0, width 6, record 0 and member SortCode gives "a text of up to 6 characters
  // (BankRec.SortCode)".
  const std::string what =
      f->kind == QEV_FIELD_FLAG ? kinds[f->kind] : std::string(kinds[f->kind]) + " of up to " + std::to_string(f->width) + " characters";
  return what + " (" + records[f->record] + "." + f->member + ")";
}

// The result names, each once, with their codes, in table order.
std::vector<const qev_result_info *> resultNames() {
  std::vector<const qev_result_info *> out;
  // insert().second is true only the first time a name is met, so when a name is listed more than
  // once the first entry supplies both the code and the message. Repeats have to go because the
  // names become Java constants and enum members, which must be unique. Two different names for
  // one code are both kept.
  std::set<std::string> seen;
  for (size_t i = 0; i < qev_result_count(); ++i)
    if (seen.insert(qev_result_at(i)->name).second) out.push_back(qev_result_at(i));
  return out;
}

// The distinct reason names in table order, which feed the ReasonName types of TypeScript and
// Python. The loop starts at 1, so entry 0 contributes no name; the absence of a reason is
// expressed by null or None in those types instead.
std::vector<std::string> reasonNames() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (size_t i = 1; i < qev_reason_count(); ++i)
    if (seen.insert(qev_reason_at(i)->name).second) out.push_back(qev_reason_at(i)->name);
  return out;
}

// These two lists are spelled out here and not read from the vocabulary. A status or region added
// to the library must be added by hand, or the TypeScript unions will not admit it. Their order
// affects only the order within the printed union.
const char *const kStatuses[] = {"none", "not_used", "required", "given"};
const char *const kRegions[] = {"uk", "irish", "uk_and_irish"};

// The fields of one kind of answer, in table order. That order is visible to users: it becomes the
// attribute order of the SQL composite types and the tuple positions of the Python records.
std::vector<const qev_answer_field *> answerFields(int answer) {
  std::vector<const qev_answer_field *> out;
  for (size_t i = 0; i < qev_answer_field_count(); ++i)
    if (qev_answer_field_at(i)->answer == answer) out.push_back(qev_answer_field_at(i));
  return out;
}

// Indexed by group number, as is kGroupTitles, so both need one entry per group in the same order,
// up to QEV_GROUP_COUNT. Entry 0 must stay the branch record itself, because the loops that start
// at 1 treat the remaining groups as clearing schemes.
const char *const kGroupClasses[] = {"BranchFields", "BacsFields", "ChapsFields", "ChapsEuroFields", "CcccFields",
                                     "FpsFields"};
const char *const kGroupTitles[] = {"The branch record itself", "The branch in BACS", "The branch in CHAPS sterling",
                                    "The branch in CHAPS euro", "The branch in the Cheque and Credit Clearing",
                                    "The branch in Faster Payments"};

// ---- Java --------------------------------------------------------------------------------

void java() {
  // This text is a printf format whose single argument fills the %zu, so a literal percent sign
  // added to the Java code would have to be doubled.
  std::printf(
      "package qev.vq;\n\n"
      "// Written by qevdescribe from the library's descriptor of the presented\n"
      "// fields (qevbank_fields.h) when the jar is built; not edited by hand.\n\n"
      "/**\n"
      " * The fields of the current branch: one getter for each of the %zu presented\n"
      " * fields, named as the getters of {@link Engine} (which has the fields the\n"
      " * descriptor marks ENGINE). Each returns the field of the last branch found, trimmed of\n"
      " * spaces; the empty string before any branch was found and after a clear.\n"
      " */\n"
      "public abstract class BranchFields {\n"
      "  BranchFields() {}\n\n"
      "  /** The field at this index of the library's descriptor, trimmed. */\n"
      "  abstract String field(int index);\n\n"
      "  /** The column names of the fields (\"sort_code\", \"fps_status\", ...), in the descriptor's order. */\n"
      "  public static final java.util.List<String> COLUMNS = java.util.List.of(\n",
      qev_field_count());
  // The last name is followed by ");" instead of a comma, which closes the List.of( opened at the
  // end of the text above. This relies on the descriptor having at least one field.
  for (size_t i = 0; i < qev_field_count(); ++i)
    std::printf("      \"%s\"%s\n", qev_field_at(i)->column, i + 1 < qev_field_count() ? "," : ");");
  // For an unknown column the generated method calls field(-1) before its own check, so that a
  // closed session is reported in preference to the bad name. An implementation of field must let
  // a negative index return normally for the IllegalArgumentException to be reached.
  std::printf("\n  /**\n   * The field of a column name of {@link #COLUMNS}.\n"
              "   * @throws IllegalArgumentException for a name that is not one\n   */\n"
              "  public final String get(String column) {\n"
              "    int index = COLUMNS.indexOf(column);\n"
              "    String value = field(index);  // a closed session throws first\n"
              "    if (index < 0) throw new IllegalArgumentException(\"no field \" + column);\n"
              "    return value;\n  }\n");
  // No group has the number -1, so the first field prints a heading as well. A heading appears at
  // each change of group, which gives one per group as long as the descriptor keeps a group's
  // fields together.
  int group = -1;
  for (size_t i = 0; i < qev_field_count(); ++i) {
    const qev_field *f = qev_field_at(i);
    if (f->group != group) {
      group = f->group;
      std::printf("\n  // ---- %s\n", kGroupTitles[group]);
    }
    // The getter carries the field's index as a constant, the same index the name has in COLUMNS,
    // so get(column) and the getter read the same field. The jar therefore has to run with a
    // library whose descriptor has the order it was generated from.
    std::printf("\n  /** %s: %s. */\n  public final String %s() { return field(%zu); }\n",
                f->column, fieldDoc(f).c_str(), f->java_getter, i);
  }
  std::printf("}\n");
}

void javaResults() {
  std::printf(
      "package qev.vq;\n\n"
      "// Written by qevdescribe from the library's vocabulary (qevbank_vocabulary.h)\n"
      "// when the jar is built; not edited by hand.\n\n"
      "/**\n"
      " * The engine's result codes by name, as the C header names them without\n"
      " * \"QEV_\" (docs/results.md). {@link Session#resultName} and\n"
      " * {@link Session#resultMessage} name and explain a code.\n"
      " */\n"
      "public final class Result {\n"
      "  private Result() {}\n");
  // The message goes unescaped into a Javadoc comment, so it must not contain the characters that
  // end one. The code is a C long printed as a Java int and has to fit in 32 bits.
  for (const qev_result_info *r : resultNames())
    std::printf("\n  /** %s. */\n  public static final int %s = %ld;\n", r->message, r->name, r->code);
  std::printf("}\n");
}

// ---- TypeScript ----------------------------------------------------------------------------

std::string union_(const std::vector<std::string> &names) {
  // Joins the names into a union of string literals: uk and irish give 'uk' | 'irish'. The
  // separator is left out while the output is still empty, and names are not escaped, so they must
  // contain no single quote.
  std::string out;
  for (const std::string &n : names) out += (out.empty() ? "" : " | ") + ("'" + n + "'");
  return out;
}

std::string tsType(const qev_answer_field *f) {
  std::string t;
  // The names are compared before the value type is looked at, because these fields would
  // otherwise fall through to their general type and lose the narrower union. Any field not
  // listed, result included, is typed by its value type alone.
  if (std::strcmp(f->name, "result_name") == 0) t = "ResultName";
  else if (std::strcmp(f->name, "reason") == 0) t = "ReasonName";
  else if (std::strcmp(f->name, "reason_input") == 0) t = "ReasonInput";
  else if (std::strcmp(f->name, "roll_number_status") == 0) t = "RollNumberStatus";
  else if (std::strcmp(f->name, "branch_region") == 0) t = "BranchRegion";
  else if (std::strcmp(f->name, "card_type_name") == 0) t = "CardTypeName";
  else if (f->type == QEV_VALUE_INT) t = "number";
  else if (f->type == QEV_VALUE_BOOL) t = "boolean";
  else t = "string";
  return f->nullable ? t + " | null" : t;
}

void typescript() {
  std::printf("// Written by qevdescribe from the library's descriptor and vocabulary\n"
              "// (qevbank_fields.h, qevbank_vocabulary.h) when the package is built.\n\n");
  for (int g = 0; g < QEV_GROUP_COUNT; ++g) {
    std::printf("/** %s. */\nexport interface %s {\n", kGroupTitles[g], kGroupClasses[g]);
    for (const qev_field *f : fields(g))
      std::printf("  /** %s */\n  %s: string;\n", fieldDoc(f).c_str(), camel(f->name).c_str());
    std::printf("}\n\n");
  }
  // BranchFields is written out here but comes from kGroupClasses[0] in the loop above, so
  // renaming that entry means changing this text as well.
  std::printf("/** A branch a search finds: its record key and the fields of the branch record. */\n"
              "export interface BranchSummary extends BranchFields {\n  /** The key branch() takes. */\n"
              "  recordKey: number;\n}\n\n"
              "/** Every presented field of a branch: the branch record and its clearing schemes. */\n"
              "export interface Branch extends BranchSummary {\n");
  // Group 0 is skipped since its fields are already inherited through BranchSummary. Each other
  // group becomes one nested object, not a set of flattened fields.
  for (int g = 1; g < QEV_GROUP_COUNT; ++g)
    std::printf("  %s: %s;\n", camel(qev_group_name(g)).c_str(), kGroupClasses[g]);
  std::printf("}\n\n");

  std::vector<std::string> results;
  for (const qev_result_info *r : resultNames()) results.push_back(r->name);
  // UNEXPECTED is added to the type by hand and does not come from the table, so the Result object
  // declared further down gains no member from it.
  std::printf("/** The name of a result code (docs/results.md). */\nexport type ResultName = %s | 'UNEXPECTED';\n",
              union_(results).c_str());
  std::printf("/** Why a validation failed. */\nexport type ReasonName = %s;\n", union_(reasonNames()).c_str());
  std::printf("/** The input a reason is about. */\nexport type ReasonInput = %s;\n",
              union_({"sort_code", "account_no", "roll_number", "iban", "card_number", "expiry"}).c_str());
  std::printf("export type RollNumberStatus = %s;\n",
              union_(std::vector<std::string>(std::begin(kStatuses), std::end(kStatuses))).c_str());
  std::printf("export type BranchRegion = %s;\n",
              union_(std::vector<std::string>(std::begin(kRegions), std::end(kRegions))).c_str());
  // Unlike the result names, the card types are taken without removing repeats. The table's names
  // have to be distinct, as they also become members of CardType here and in Python.
  std::vector<std::string> cards;
  for (size_t i = 0; i < qev_card_type_count(); ++i) cards.push_back(qev_card_type_at(i)->name);
  std::printf("export type CardTypeName = %s;\n\n", union_(cards).c_str());

  const struct {
    int answer;
    const char *name, *doc;
  } answers[] = {{QEV_ANSWER_ACCOUNT, "AccountResult", "An account or IBAN validated."},
                 {QEV_ANSWER_CARD, "CardResult", "A payment card validated."}};
  for (const auto &a : answers) {
    std::printf("/** %s */\nexport interface %s {\n", a.doc, a.name);
    for (const qev_answer_field *f : answerFields(a.answer))
      std::printf("  /** %s. */\n  %s: %s;\n", f->meaning, camel(f->name).c_str(), tsType(f).c_str());
    std::printf("}\n\n");
  }

  std::printf("/** The result codes by name (one code may have two names: 1 is also UPDATE_INSTALLED). */\n"
              "export const Result: Readonly<{\n");
  // Each code is printed as a literal type, so a member's type is that one number and must agree
  // with the value the object holds at run time.
  for (const qev_result_info *r : resultNames()) std::printf("  %s: %ld;\n", r->name, r->code);
  std::printf("}>;\n\n/** The card types by name. */\nexport const CardType: Readonly<{\n");
  for (size_t i = 0; i < qev_card_type_count(); ++i)
    std::printf("  %s: %ld;\n", qev_card_type_at(i)->name, qev_card_type_at(i)->code);
  std::printf("}>;\n");
}

// ---- Python stubs ------------------------------------------------------------------------------

std::string pyType(const qev_answer_field *f) {
  // Anything that is neither an integer nor a boolean is a str. A nullable integer comes out as
  // Optional[int].
  std::string t = f->type == QEV_VALUE_INT ? "int" : f->type == QEV_VALUE_BOOL ? "bool" : "str";
  if (std::strcmp(f->name, "result") == 0) t = "int";
  return f->nullable ? "Optional[" + t + "]" : t;
}

void python() {
  std::printf("# Written by qevdescribe from the library's descriptor and vocabulary\n"
              "# (qevbank_fields.h, qevbank_vocabulary.h) when the package is built.\n"
              "from enum import IntEnum\nfrom typing import Literal, NamedTuple, Optional, Tuple\n\n");
  std::string reasons;
  for (const std::string &r : reasonNames()) reasons += (reasons.empty() ? "'" : ", '") + r + "'";
  std::printf("ReasonName = Literal[%s]\n\n", reasons.c_str());
  for (int g = 0; g < QEV_GROUP_COUNT; ++g) {
    // Python has no separate BranchFields class: group 0 is emitted as BranchSummary, with
    // record_key placed ahead of its fields.
    const char *cls = g == 0 ? "BranchSummary" : kGroupClasses[g];
    std::printf("class %s(NamedTuple):\n    \"\"\"%s.\"\"\"\n", cls, g == 0 ? "A branch a search finds" : kGroupTitles[g]);
    if (g == 0) std::printf("    record_key: int\n");
    for (const qev_field *f : fields(g)) std::printf("    %s: str\n", f->name);
    std::printf("\n");
  }
  // Inheriting from a NamedTuple class does not extend its fields, so Branch repeats record_key
  // and the branch fields where TypeScript can use extends. The scheme groups follow as nested
  // records.
  std::printf("class Branch(NamedTuple):\n    \"\"\"Every presented field of a branch.\"\"\"\n    record_key: int\n");
  for (const qev_field *f : fields(QEV_GROUP_BRANCH)) std::printf("    %s: str\n", f->name);
  for (int g = 1; g < QEV_GROUP_COUNT; ++g) std::printf("    %s: %s\n", qev_group_name(g), kGroupClasses[g]);
  std::printf("\n");
  const struct {
    int answer;
    const char *name;
  } answers[] = {{QEV_ANSWER_ACCOUNT, "AccountResult"}, {QEV_ANSWER_CARD, "CardResult"}};
  for (const auto &a : answers) {
    std::printf("class %s(NamedTuple):\n", a.name);
    for (const qev_answer_field *f : answerFields(a.answer)) {
      // Only the account answer has its result typed as the Result enum; the card answer gets a
      // plain int. The reason is written as Optional whatever its nullable mark says.
      if (std::strcmp(f->name, "result") == 0) std::printf("    result: %s\n", a.answer == QEV_ANSWER_ACCOUNT ? "Result" : "int");
      else if (std::strcmp(f->name, "reason") == 0) std::printf("    reason: Optional[ReasonName]\n");
      else std::printf("    %s: %s\n", f->name, pyType(f).c_str());
    }
    std::printf("\n");
  }
  // The account record above already refers to Result, which a stub file allows before the
  // definition. In an IntEnum a second name for the same value is an alias of the first, so table
  // order decides which name is the main one for a shared code such as 1.
  std::printf("class Result(IntEnum):\n");
  for (const qev_result_info *r : resultNames()) std::printf("    %s = %ld\n", r->name, r->code);
  std::printf("\nclass CardType(IntEnum):\n");
  for (size_t i = 0; i < qev_card_type_count(); ++i)
    std::printf("    %s = %ld\n", qev_card_type_at(i)->name, qev_card_type_at(i)->code);
  // Fixed text that no table feeds: a change to the shape of Reason or Field, or to the accepted
  // call names, has to be made here by hand.
  std::printf("\nclass Reason(NamedTuple):\n    name: ReasonName\n    input: str\n    message: str\n\n"
              "REASONS: Tuple[Reason, ...]\n\n"
              "class Field(NamedTuple):\n    group: str\n    name: str\n    column: str\n    record: str\n"
              "    member: str\n    width: int\n    kind: str\n\n"
              "FIELDS: Tuple[Field, ...]\n\n"
              "Call = Literal['account', 'card', 'search', 'update']\n\n"
              "def result_name(code: int, call: Call = ...) -> str: ...\n"
              "def result_message(code: int, call: Call = ...) -> str: ...\n");
}

// ---- SQL ----------------------------------------------------------------------------------------

std::string sqlType(const qev_answer_field *f) {
  // The nullable mark is not used, because attributes of a PostgreSQL composite type cannot carry
  // a NOT NULL constraint.
  return f->type == QEV_VALUE_INT ? "integer" : f->type == QEV_VALUE_BOOL ? "boolean" : "text";
}

void sql() {
  std::printf("-- Written by qevdescribe from the library's descriptor and vocabulary.\n\n");
  const struct {
    int answer;
    const char *type, *doc;
  } answers[] = {{QEV_ANSWER_ACCOUNT, "qev_account", "An account or IBAN validation"},
                 {QEV_ANSWER_CARD, "qev_card", "A card validation"}};
  for (const auto &a : answers) {
    std::printf("-- %s (docs/results.md).\nCREATE TYPE %s AS (\n", a.doc, a.type);
    const std::vector<const qev_answer_field *> list = answerFields(a.answer);
    // The loop runs by index to recognise the last attribute, since SQL rejects a comma before the
    // closing parenthesis.
    for (size_t i = 0; i < list.size(); ++i)
      std::printf("  %s %s%s\n", list[i]->name, sqlType(list[i]).c_str(), i + 1 < list.size() ? "," : "");
    std::printf(");\n\n");
  }
  std::printf("-- A branch: its record key and every presented field, trimmed (NULL when\n"
              "-- blank), the scheme records' columns named after their group.\n"
              "CREATE TYPE qev_branch AS (\n  record_key integer");
  // All groups share one flat type here, so the attribute is the column name, which must be unique
  // over the whole descriptor. Each line starts with its comma because record_key always precedes
  // it, so the last field needs no special case.
  for (const qev_field *f : fields()) std::printf(",\n  %s text", f->column);
  std::printf("\n);\n");
}

}  // namespace

int main(int argc, char **argv) {
  // Anything but exactly one argument leaves the mode empty, which matches no branch below and
  // ends in the usage message.
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode == "java") java();
  else if (mode == "java-results") javaResults();
  else if (mode == "typescript") typescript();
  else if (mode == "python") python();
  else if (mode == "sql") sql();
  else {
    // The message goes to stderr to keep it out of a generated file when stdout is redirected.
    // Status 2 marks wrong usage, as distinct from 1 for a failed write.
    std::fprintf(stderr, "usage: qevdescribe java|java-results|typescript|python|sql\n");
    return 2;
  }
  // The printf results above are not checked one by one; the stream's error flag stays set after a
  // failed write, so testing it here makes the build step fail.
  return std::ferror(stdout) ? 1 : 0;
}
