// The qevbank client end to end on the sample data set: output, JSON and
// exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cli_support.h"
#include "packer.h"

namespace {

// The header line of a batch's CSV output.
#define QEV_BATCH_HEADER "line,result,normalised_sort_code,normalised_account_no,message,reason\n"

// The status is the one qevclitest::shell gives, so -1 stands for a command that did not exit by
// itself.
struct CliRun {
  int status;
  std::string out;
  std::string err;  // standard error, where kept apart
};

// Runs the client with `args` (a shell word list) on the sample; standard
// output and standard error apart.
CliRun run(const std::string &args) {
  // The arguments go into the command unquoted, so the shell splits and expands them. That lets a
  // case use "$(printf ...)" to make control characters, and it is why a case with a bare * or
  // blanks has to bring its own quotes.
  qevclitest::ScratchDir dir;
  const std::string errFile = dir / "stderr";
  const qevclitest::Run r =
      qevclitest::shell(std::string(QEV_CLI) + " --data " + QEV_SAMPLE + " " + args + " 2>" + errFile);
  // Has to be read before the return, since the scratch folder is removed with dir.
  const std::vector<uint8_t> err = qevclitest::readBytes(errFile);
  return {r.status, r.out, std::string(err.begin(), err.end())};
}

// Names the stream in which a case looks for its text.
enum Stream { kOut, kErr };

// A case passes when the text occurs somewhere in the chosen stream, so it may give just the
// telling part of the output.
struct CliCase {
  const char *args;
  int status;
  const char *contains;  // text the output must hold
  Stream where = kOut;   // kErr: on standard error, and nothing on standard output
};

// Adds nothing to the base class; it ties the one test body below to both tables of cases,
// Commands and Habits.
class CliTable : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliTable, OutputAndStatus) {
  const CliCase &c = GetParam();
  // An empty text is found at position 0 of whatever is printed, so such a case would check the
  // status alone.
  ASSERT_STRNE(c.contains, "") << c.args << ": a case must name an outcome";
  const CliRun r = run(c.args);
  EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
  const std::string &text = c.where == kOut ? r.out : r.err;
  EXPECT_NE(text.find(c.contains), std::string::npos) << c.args << "\n" << r.out << r.err;
  // A message on standard error must leave standard output empty, so that a program reading the
  // output does not take a failure for an answer. Cases on standard output make no demand on
  // standard error.
  if (c.where == kErr) {
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// Status 0 goes with a positive answer, 1 with a negative one such as an invalid account or a
// branch not found, and 2 with a command that is wrongly given. Text and JSON differ in where a
// negative lookup shows: "show --key 99999" writes a message to standard error, while "--json show
// --key 0" answers found false on standard output.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliTable,
    ::testing::Values(
        CliCase{"show --key 2", 0, "sort_code"}, CliCase{"show 040071", 0, "040071"},
        CliCase{"show 04-00-71", 0, "Cambridge"}, CliCase{"--json show 999998", 1, "\"found\":false"}, CliCase{"show --key 2", 0, "BACS\n"},
        CliCase{"--json show --key 2", 0, "\"found\":true"},
        CliCase{"show --key 99999", 1, "no branch has the record key 99999", kErr},
        CliCase{"--json show --key 0", 1, "\"found\":false"}, CliCase{"show", 2, "show needs SORTCODE or --key N", kErr},
        CliCase{"lookup 040071", 0, "040071"}, CliCase{"lookup 04-00-71", 0, "040071"},
        CliCase{"--json lookup 040071", 0, "\"sort_code\":\"040071\""},
        CliCase{"lookup LEEDS --limit 2", 0, "Leeds"}, CliCase{"lookup zzqqxxnothing", 1, "no branch found", kErr},
        CliCase{"lookup --fields --town LEEDS --limit 1", 0, "Leeds"},
        CliCase{"lookup", 2, "lookup needs TEXT, or a field option such as --town NAME", kErr},
        CliCase{"redirects 040071", 0, "040043\n040068"},
        CliCase{"--json redirects 040071", 0, "{\"redirected_to\":[\"040043\",\"040068\"],\"sort_code\":\"040071\"}"},
        CliCase{"redirects 401276", 1, "401276 is not redirected", kErr},
        CliCase{"redirects ABC", 2, "\"ABC\" is not a sort code", kErr},
        CliCase{"card 4111111111111111", 0, "Visa"}, CliCase{"--json card 4111111111111112", 1, "\"valid\":false"},
        CliCase{"card 4111111111111111 13/99", 1, "Invalid Expiry Date"},
        CliCase{"validate 089999 66374958", 0, "Valid (0)"},
        CliCase{"validate 08-99-99 66374958", 0, "GB63 VXDB 0899 9966 3749 58"},
        CliCase{"validate 089999 66374959", 1, "Invalid Account Number"},
        CliCase{"--json validate 089999 66374958", 0, "\"account_iban\":\"GB63 VXDB 0899 9966 3749 58\""},
        CliCase{"validate 12345 1", 1, "Invalid Sortcode"},
        CliCase{"validate 089999 663749581", 1,
                "Invalid Account Number (-14)\n  reason        account_no_length: An account number has 6 to 8 digits"},
        CliCase{"validate 040063 12345678", 0, "Valid; this sort code's accounts have no check (1)\n"},
        CliCase{"--json validate 040063 12345678", 0, "\"result_name\":\"CANNOT_TEST\",\"valid\":true,\"checked\":false,"},
        CliCase{"validate \"\" 66374958", 1, "  reason        missing: Enter the sort code.\n"},
        CliCase{"validate \"$(printf '08-99-99\\r\\n')\" \" 66374958\"", 0, "Valid (0)"},
        CliCase{"card 4111111111111112", 1, "  reason  card_number_invalid: The card number is not valid"},
        CliCase{"--json card \" 4111 1111 1111 1111 \"", 0,
                "\"input\":{\"card_number\":\" 4111 1111 1111 1111 \",\"expiry\":\"\"},\"result\":2,\"result_name\":\"OK\","},
        CliCase{"card 4111111111111112 --no-number-tests", 0, "valid  Visa (type 2)"},
        CliCase{"--json show 089999", 0, "{\"found\":true,\"record_key\":55,\"sort_code\":\"089999\","},
        CliCase{"--json show --key 2", 0, "\"chaps_euro\":{\"status\":\"N\","},
        CliCase{"--json iban \"\"", 1, "\"reason\":\"missing\",\"reason_input\":\"iban\""},
        CliCase{"lookup \"*\"", 1, "qevbank: \"*\" alone matches nothing (ERR_LOOKUP_STAR)\n", kErr},
        CliCase{"validate 089999", 2, "validate needs SORTCODE and ACCOUNT, or --batch FILE", kErr},
        CliCase{"validate --batch /dev/null --threads 0", 2, "--threads: Value 0 not in range", kErr},
        CliCase{"validate --batch /dev/null --threads -1", 2, "--threads: Value -1 not in range", kErr},
        CliCase{"validate --batch /dev/null --threads 257", 2, "--threads: Value 257 not in range", kErr},
        CliCase{"iban DE89370400440532013000", 0, "Germany"},
        CliCase{"iban DE89370400440532013001", 1, "Invalid IBAN Supplied (-22)"},
        CliCase{"--json iban GB63VXDB08999966374958", 0, "\"valid\":true"},
        CliCase{"update need 1", 0, "is wanted"}, CliCase{"--json update need 1", 0, "\"needed\":true"},
        CliCase{"update apply", 1, "there is no \"update.tmp\" in the data directory", kErr},
        CliCase{"--help", 0, "lookup"}));

// The forms people type, as they type them: the help for no command, the
// nearest command for a slip, options anywhere, a field option alone, a
// header over the rows and a count of those --limit left out, the version;
// the IBAN check digits that no IBAN has, and white space around an IBAN.
INSTANTIATE_TEST_SUITE_P(
    Habits, CliTable,
    ::testing::Values(
        CliCase{"", 2, "Subcommands:\n  lookup"},
        CliCase{"--json", 2, "Subcommands:\n  lookup"},
        CliCase{"bogus", 2, "qevbank: unknown command \"bogus\" (qevbank --help lists the commands)\n", kErr},
        CliCase{"valdate 089999 66374958", 2,
                "qevbank: unknown command \"valdate\"; did you mean \"validate\"? (qevbank --help lists the commands)",
                kErr},
        CliCase{"--json lokup 040071", 2, "unknown command \"lokup\"; did you mean \"lookup\"?", kErr},
        CliCase{"update aply", 2, "unknown command \"update aply\"; did you mean \"update apply\"?", kErr},
        CliCase{"validate 089999 --threads 0", 2, "--threads: Value 0 not in range", kErr},
        CliCase{"--version", 0, "qevbank 0.1.0, libqevbank 0.1.0\ndata set "},
        CliCase{"--version", 0, ": no release recorded, format 2000\n"},
        CliCase{"--json --version", 0, "\"client\":\"0.1.0\""},
        CliCase{"show --key 2 --version", 0, "libqevbank 0.1.0"},
        CliCase{"lookup 040071 --json", 0, "{\"record_key\":9,\"sort_code\":\"040071\","},
        CliCase{"validate 089999 66374958 --json", 0, "\"valid\":true"},
        CliCase{"redirects 040071 --json --no-header", 0, "\"redirected_to\":[\"040043\",\"040068\"]"},
        CliCase{"lookup --town LEEDS", 0, "Sort code  Branch                               Bank"},
        CliCase{"lookup --bank Meridian --limit 1", 0, "Dumfries"},
        CliCase{"lookup --postcode \"LS1 8XB\"", 0, "404736 00  Leeds Park Road"},
        CliCase{"lookup LEEDS --town LEEDS", 2, "lookup takes TEXT or field options", kErr},
        CliCase{"lookup 040047 --limit 1", 0, "\n... and 2 more (--limit 3 or --limit 0 shows them)\n"},
        CliCase{"redirects 040071", 0, "Redirected to\n040043\n"},
        CliCase{"iban GB00HLFX11016111455365", 1, "Invalid IBAN Supplied (-22)"},
        CliCase{"iban DE97370400440532013050", 0, "Germany"},
        CliCase{"iban DE00370400440532013050", 1, "Invalid IBAN Supplied (-22)"},
        CliCase{"iban DE98370400440532013032", 0, "Germany"},
        CliCase{"iban DE01370400440532013032", 1, "Invalid IBAN Supplied (-22)"},
        CliCase{"iban DE02370400440532013014", 0, "Germany"},
        CliCase{"iban DE99370400440532013014", 1, "Invalid IBAN Supplied (-22)"},
        CliCase{"iban \"  DE89 3704 0044 0532 0130 00 \"", 0, "IBAN          DE89 3704 0044 0532 0130 00\n"},
        CliCase{"iban \"$(printf '\\tDE89370400440532013000\\r\\n')\"", 0, "Germany"},
        CliCase{"iban \"DE 89 3704 0044 0532 0130 00\"", 0, "Germany"},
        CliCase{"iban \"G B63VXDB08999966374958\"", 0, "GB63 VXDB 0899 9966 3749 58"},
        CliCase{"validate 089999 66374958 --iban \" GB63VXDB08999966374958 \"", 0, "Valid (0)"},
        CliCase{"iban \"  \"", 1, "Invalid IBAN Supplied (-22)"}));

// Branches of one sort code differ by their sub-branch suffix, shown beside
// the sort code in the table and in the JSON.
TEST(Cli, LookupShowsTheSubBranchSuffix) {
  // The sample has three branches under this sort code, with the suffixes 00, 01 and 02, and the
  // checks below count on that number.
  const CliRun r = run("lookup 040047");
  EXPECT_EQ(r.status, 0) << r.err;
  // Compared whole, so the column widths and the order of the branches are fixed here as well as
  // the texts.
  EXPECT_EQ(r.out,
            "Sort code  Branch                               Bank                            Town\n"
            "040047 00  Stornoway Station Road               Meridian Sample                 Stornoway\n"
            "040047 01  Stornoway                            Meridian Sample                 Stornoway\n"
            "040047 02  Stornoway Westgate                   Meridian Sample                 Stornoway\n");
  // Without its header the output must be the same text from just after the first line break.
  EXPECT_EQ(run("--no-header lookup 040047").out, r.out.substr(r.out.find('\n') + 1));
  // JSON lines keep one shape: the count of the rest goes to standard error.
  const CliRun limited = run("--json lookup 040047 --limit 1");
  // One line break means one branch and no closing remark among the JSON lines.
  EXPECT_EQ(std::count(limited.out.begin(), limited.out.end(), '\n'), 1) << limited.out;
  // Three branches less the one shown leaves 2, and the limit suggested is the full 3.
  EXPECT_EQ(limited.err, "qevbank: ... and 2 more (--limit 3 or --limit 0 shows them)\n");
  // Without a limit the three suffixes must turn up in the JSON too, as strings that keep their
  // leading zero.
  const CliRun j = run("--json lookup 040047");
  EXPECT_EQ(j.status, 0) << j.err;
  for (const char *suffix : {"00", "01", "02"})
    EXPECT_NE(j.out.find(std::string("\"sub_branch_suffix\":\"") + suffix + "\""), std::string::npos)
        << suffix << "\n" << j.out;
}

TEST(Cli, BatchKeepsOrderReportsMalformedLinesAndSums) {
  // The doubled backslashes leave \n for the shell's printf to turn into line breaks. Standard
  // error is merged in, because the summary is written there and is checked below along with the
  // answers.
  const std::string cmd = std::string("printf '089999,66374958\\nno comma\\n107999,88837491\\n089999,66374959\\n' | ") +
                          QEV_CLI + " --data " + QEV_SAMPLE + " validate --batch - 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The message is quoted because it holds commas itself; the two empty fields before it stand for
  // the normalised values, and the empty one after it for the reason.
  EXPECT_NE(out.find(QEV_BATCH_HEADER "1,0,089999,66374958,Valid,\n"
                     "2,malformed,,,\"expected sortcode,account[,roll]\",\n"),
            std::string::npos)
      << out;
  // The lines after the malformed one keep their own input numbers, 3 and 4.
  EXPECT_NE(out.find("3,0,107999,88837491,Valid,\n4,-14,089999,66374959,Invalid Account Number,account_no_check\n"), std::string::npos) << out;
  EXPECT_NE(out.find("4 lines: 2 valid, 1 invalid, 1 malformed"), std::string::npos) << out;
}

// Runs a shell command line; stdout and stderr together.
qevclitest::Run runShell(const std::string &cmd) { return qevclitest::shell(cmd + " 2>&1"); }

// The start of a client command, without arguments, for tests that place it inside a longer shell
// line such as the end of a pipe.
std::string client() { return std::string(QEV_CLI) + " --data " + QEV_SAMPLE; }

// Batch input produced by a shell command, and what the client answers.
struct BatchCase {
  // Names the case in failure messages; it takes no part in the command.
  const char *what;
  const char *input;  // a shell command writing the batch to stdout
  const char *options;
  int status;
  // Looked for in standard output and standard error together, so a case can name either an answer
  // line or the summary.
  const char *contains;
};

// Adds nothing to the base class; it carries the type of the cases.
class BatchLines : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchLines, OutputAndStatus) {
  const BatchCase &c = GetParam();
  // The braces group the commands of the input, so that the output of several printf calls goes
  // into the one pipe. The options stand before the command word validate, and "--batch -" reads
  // standard input.
  const qevclitest::Run r = runShell(std::string("{ ") + c.input + "; } | " + client() + " " + c.options + " validate --batch -");
  EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
  EXPECT_NE(r.out.find(c.contains), std::string::npos) << c.what << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    LongLines, BatchLines,
    ::testing::Values(
        BatchCase{"an over-long line between good ones",
                  "printf '089999,66374958\\n'; printf '%5000s\\n' 1; printf '107999,88837491\\n'", "", 1,
                  "1,0,089999,66374958,Valid,\n2,malformed,,,longer than 4096 characters,\n3,0,107999,88837491,Valid,\n"},
        BatchCase{"the sums count it as malformed",
                  "printf '089999,66374958\\n'; printf '%5000s\\n' 1; printf '107999,88837491\\n'", "", 1,
                  "3 lines: 2 valid, 0 invalid, 1 malformed"},
        BatchCase{"4096 characters are read as a line", "printf '%4096s\\n' 1", "", 1,
                  "1,malformed,,,\"expected sortcode,account[,roll]\""},
        BatchCase{"4097 characters are too long", "printf '%4097s\\n' 1", "", 1,
                  "1,malformed,,,longer than 4096 characters"},
        BatchCase{"an over-long last line without a newline",
                  "printf '089999,66374958\\n'; printf '%5000s' 1", "", 1,
                  "2,malformed,,,longer than 4096 characters,\n"},
        BatchCase{"JSON names the reason", "printf '%5000s\\n' 1", "--json", 1,
                  "{\"line\":1,\"malformed\":true,\"input\":{\"sort_code\":\"\",\"account_no\":\"\",\"roll_number\":\"\"},"
                  "\"result\":null,\"result_name\":null,\"valid\":false,\"checked\":false,\"message\":\"longer than 4096 "
                  "characters\",\"reason\":null,"},
        BatchCase{"no input is zero lines", "true", "", 0, "0 lines: 0 valid, 0 invalid, 0 malformed"}));

// The forms of a batch, in and out: CSV with quoted fields and a header
// line (recognised, or named with --header; a byte order mark and CR LF
// line ends allowed), the reason of a malformed line as one quoted field,
// JSON lines of one shape, the summary apart on standard error, and the
// progress line when asked for.
struct BatchForm {
  // Becomes the name of the test as well, so two cases may not have texts that differ in
  // punctuation alone.
  const char *what;
  // It stands between single quotes in the shell, so it cannot hold one itself. printf expands it:
  // %300s gives 300 characters of padding and \357\273\277 the three bytes of a UTF-8 byte order
  // mark.
  const char *input;  // printf format of the batch
  const char *options;
  int status;
  // Both are compared whole, so a stray line on either stream fails the case.
  const char *out, *err;
};

// Adds nothing to the base class; it carries the type of the cases.
class BatchForms : public ::testing::TestWithParam<BatchForm> {};

TEST_P(BatchForms, OutputAndStatus) {
  const BatchForm &c = GetParam();
  qevclitest::ScratchDir dir;
  const std::string errFile = dir / "err";
  // One expected text serves both thread counts, so the single-threaded and the threaded way of
  // reading have to agree on each form.
  for (const char *threads : {"1", "2"}) {
    // Here the options follow the command word, which also covers --json given after validate.
    const qevclitest::Run r = qevclitest::shell(std::string("printf '") + c.input + "' | " + client() +
                                                " validate --threads " + threads + " --batch - " + c.options + " 2>" +
                                                errFile);
    const std::vector<uint8_t> err = qevclitest::readBytes(errFile);
    EXPECT_EQ(r.status, c.status) << c.what << ", threads " << threads;
    EXPECT_EQ(r.out, c.out) << c.what << ", threads " << threads;
    EXPECT_EQ(std::string(err.begin(), err.end()), c.err) << c.what << ", threads " << threads;
  }
}

// The summary keeps the plural for one line. A header is not counted, so a batch of a header and
// one account also ends with this text.
constexpr char kOneValid[] = "1 lines: 1 valid, 0 invalid, 0 malformed\n";
constexpr char kOneMalformed[] = "1 lines: 0 valid, 0 invalid, 1 malformed\n";

INSTANTIATE_TEST_SUITE_P(
    Forms, BatchForms,
    ::testing::Values(
        BatchForm{"a header line is recognised", "sortcode,account,roll\\n089999,66374958\\n", "", 0,
                  QEV_BATCH_HEADER "2,0,089999,66374958,Valid,\n", kOneValid},
        BatchForm{"and with a byte order mark and CR LF", "\\357\\273\\277Sort Code,Account\\r\\n089999,66374958\\r\\n",
                  "", 0, QEV_BATCH_HEADER "2,0,089999,66374958,Valid,\n", kOneValid},
        BatchForm{"a header with digits is data", "sc1,acc2\\n089999,66374958\\n", "", 1,
                  QEV_BATCH_HEADER "1,-13,sc1,acc2,Invalid Sortcode,sort_code_malformed\n2,0,089999,66374958,Valid,\n",
                  "2 lines: 1 valid, 1 invalid, 0 malformed\n"},
        BatchForm{"unless named with --header", "sc1,acc2\\n089999,66374958\\n", "--header", 0,
                  QEV_BATCH_HEADER "2,0,089999,66374958,Valid,\n", kOneValid},
        BatchForm{"quoted fields", "\"08-99-99\",\"66374958\",\"\"\\n", "", 0,
                  QEV_BATCH_HEADER "1,0,089999,66374958,Valid,\n", kOneValid},
        BatchForm{"white space around a field is trimmed", " 08-99-99\\t,\\t66374958 \\r\\n", "--no-header", 0,
                  "1,0,089999,66374958,Valid,\n", kOneValid},
        BatchForm{"a field of white space is missing", " ,66374958\\n", "--no-header", 1,
                  "1,-13,,66374958,Invalid Sortcode,missing\n", "1 lines: 0 valid, 1 invalid, 0 malformed\n"},
        BatchForm{"a sort code without a check is valid", "040063,12345678\\n", "--no-header", 0,
                  "1,1,040063,12345678,Valid; this sort code's accounts have no check,\n", kOneValid},
        BatchForm{"a comma and a quote inside quotes", "\"0899,99\",1\\n\"08\"\"99\",1\\n", "", 1,
                  QEV_BATCH_HEADER "1,-13,\"0899,99\",1,Invalid Sortcode,sort_code_malformed\n"
                  "2,-13,\"08\"\"99\",1,Invalid Sortcode,sort_code_malformed\n",
                  "2 lines: 0 valid, 2 invalid, 0 malformed\n"},
        BatchForm{"a quote not closed on its line", "\"089999,66374958\\n", "", 1,
                  QEV_BATCH_HEADER "1,malformed,,,a quoted field is not closed on its line,\n", kOneMalformed},
        BatchForm{"text after a closing quote", "\"089999\"x,66374958\\n", "", 1,
                  QEV_BATCH_HEADER "1,malformed,,,text follows the closing quote of a field,\n", kOneMalformed},
        BatchForm{"four fields", "089999,66374958,1,2\\n", "--no-header", 1,
                  "1,malformed,,,\"expected sortcode,account[,roll]\",\n", kOneMalformed},
        BatchForm{"an over-long field", "089999,66374958,%300s\\n", "--no-header", 1,
                  "1,malformed,,,a field is longer than 254 characters,\n", kOneMalformed},
        BatchForm{"JSON lines of one shape", "089999,66374958\\nno comma\\n", "--json", 1,
                  "{\"line\":1,\"malformed\":false,\"input\":{\"sort_code\":\"089999\",\"account_no\":\"66374958\","
                  "\"roll_number\":\"\"},\"result\":0,\"result_name\":\"OK\",\"valid\":true,\"checked\":true,\"message\":\"Valid\",\"reason\":null,"
                  "\"reason_input\":null,\"reason_message\":\"\","
                  "\"normalised_sort_code\":\"089999\",\"normalised_account_no\":\"66374958\",\"account_iban\":\"GB63 "
                  "VXDB 0899 9966 3749 58\",\"country_name\":\"United Kingdom\",\"account_type\":0,"
                  "\"roll_number_status\":\"none\",\"branch_region\":\"uk\"}\n"
                  "{\"line\":2,\"malformed\":true,\"input\":{\"sort_code\":\"no comma\",\"account_no\":\"\","
                  "\"roll_number\":\"\"},\"result\":null,\"result_name\":null,\"valid\":false,\"checked\":false,\"message\":\"expected "
                  "sortcode,account[,roll]\",\"reason\":null,\"reason_input\":null,\"reason_message\":\"\",\"normalised_sort_code\":\"\","
                  "\"normalised_account_no\":\"\",\"account_iban\":\"\",\"country_name\":\"\",\"account_type\":null,"
                  "\"roll_number_status\":null,\"branch_region\":null}\n",
                  "2 lines: 1 valid, 0 invalid, 1 malformed\n"},
        BatchForm{"a malformed line's JSON shows the fields read", "\"a\",\"b\",\"c\",\"d\"\\n", "--json", 1,
                  "{\"line\":1,\"malformed\":true,\"input\":{\"sort_code\":\"a\",\"account_no\":\"b\","
                  "\"roll_number\":\"c\"},\"result\":null,\"result_name\":null,\"valid\":false,\"checked\":false,\"message\":\"expected "
                  "sortcode,account[,roll]\",\"reason\":null,\"reason_input\":null,\"reason_message\":\"\",\"normalised_sort_code\":\"\","
                  "\"normalised_account_no\":\"\",\"account_iban\":\"\",\"country_name\":\"\",\"account_type\":null,"
                  "\"roll_number_status\":null,\"branch_region\":null}\n",
                  kOneMalformed},
        BatchForm{"JSON has no header line", "sortcode,account\\n", "--json", 0, "",
                  "0 lines: 0 valid, 0 invalid, 0 malformed\n"},
        BatchForm{"the progress line when asked for", "089999,66374958\\n", "--progress --no-header", 0,
                  "1,0,089999,66374958,Valid,\n",
                  "\rqevbank: 1 lines, 1 valid, 0 invalid, 0 malformed\n1 lines: 1 valid, 0 invalid, 0 malformed\n"},
        BatchForm{"and none by default, standard error being no terminal", "089999,66374958\\n", "--no-header", 0,
                  "1,0,089999,66374958,Valid,\n", kOneValid}),
    [](const ::testing::TestParamInfo<BatchForm> &info) {
      // GoogleTest accepts letters, digits and underscores in a parameter's name, so "quoted
      // fields" turns into quoted_fields. The names within a suite must differ.
      std::string name;
      // The cast matters because isalnum is undefined for a negative char.
      for (const char *p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// A line far longer than the memory the client may use: it is read past, not
// kept (sanitizer runtimes need more address space than the limit).
TEST(Cli, BatchLineLongerThanTheMemoryLimitIsReadPast) {
#ifdef QEV_SANITIZED
  GTEST_SKIP() << "an address-space limit does not suit a sanitizer build";
#endif
  // head sends 100,000,000 zero bytes and no line break, which makes a single line. The
  // parentheses keep the limit to the client's own subshell; ulimit -v counts in KiB, so 131072 is
  // 128 MiB of address space.
  const qevclitest::Run r = runShell("head -c 100000000 /dev/zero | (ulimit -v 131072 && " + client() + " validate --batch -)");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("1,malformed,,,longer than 4096 characters,\n"), std::string::npos) << r.out;
  // The end of input closes the line, so it is counted once, as malformed.
  EXPECT_NE(r.out.find("1 lines: 0 valid, 0 invalid, 1 malformed"), std::string::npos) << r.out;
}

// A batch that cannot be read is a failure of the command, not zero lines:
// one line naming it.  A pipe, named or not, is read as a stream.
TEST(Cli, UnreadableBatchIsAFailure) {
  // The messages start with the path just as it was given on the command line.
  const struct {
    const char *path, *says;
  } cases[] = {{"/", "qevbank: /: is a folder, not a file or a pipe\n"},
               {"/dev/zero", "qevbank: /dev/zero: is a device, not a file or a pipe\n"},
               {"/nonexistent/qevbank/batch.csv",
                "qevbank: /nonexistent/qevbank/batch.csv: cannot be read: No such file or directory\n"}};
  for (const auto &c : cases) {
    // /dev/zero has no end, so a client that read it would hang the test; timeout stops it after
    // ten seconds with status 124, which fails the next check.
    const qevclitest::Run r = runShell("timeout 10 " + client() + " validate --batch " + c.path);
    EXPECT_EQ(r.status, 2) << c.path << "\n" << r.out;
    // Both streams are in this output, so an exact match also shows that no CSV header was written
    // before the failure.
    EXPECT_EQ(r.out, c.says) << c.path;
  }
  qevclitest::ScratchDir dir;
  // The FIFO must exist before the writer starts, or its redirection would create an ordinary file
  // of that name.
  ASSERT_EQ(qevclitest::shell("mkfifo " + dir / "fifo").status, 0);
  // Opening a FIFO to write waits for a reader, so the writer runs in the background while the
  // client opens the other end. The timeout covers a client that waits for good.
  const qevclitest::Run fifo = qevclitest::shell("(printf '089999,66374958\\n' > " + dir / "fifo" + " &); timeout 10 " +
                                                 client() + " --no-header validate --batch " + dir / "fifo" +
                                                 " 2>/dev/null");
  EXPECT_EQ(fifo.status, 0) << fifo.out;
  EXPECT_EQ(fifo.out, "1,0,089999,66374958,Valid,\n");
  // The <( ) form is bash's and not part of the plain shell that popen starts, hence the inner
  // bash. It hands the client a path that leads to a pipe.
  const qevclitest::Run substituted =
      qevclitest::shell("bash -c \"" + client() + " --no-header validate --batch <(printf '089999,66374959\\n')\" 2>/dev/null");
  // The account in this batch fails its check, so 1 tells an answered batch apart from the 2 of an
  // unreadable one.
  EXPECT_EQ(substituted.status, 1);
  EXPECT_EQ(substituted.out, "1,-14,089999,66374959,Invalid Account Number,account_no_check\n");
}

// A batch of every kind of line in a fixed random order: valid and invalid
// accounts (some with roll numbers or CR line ends), blank lines, lines of
// the wrong shape, an over-long field and over-long lines.
std::string mixedBatch(int lines) {
  // The entries with \r become CR LF endings once the line break is added in the loop, and the
  // empty ones become blank lines.
  const char *const fixed[] = {"089999,66374958", "089999,66374959", "107999,88837491", "070133,21034567,123456789X",
                               "12345,1", "999998,12345678", "089999,66374958\r", "", "\r", "no comma", "a,b,c,d",
                               ",66374958", "089999,", "08-99-99,66374958"};
  const char *const sortCodes[] = {"089999", "107999", "202959", "871427", "820000", "134020", "938063", "070116"};
  // Worked out from the array, so a line added to it joins the draw without another change.
  const size_t nFixed = sizeof fixed / sizeof fixed[0];
  // The standard fixes the numbers mt19937 gives for a seed, so the batch is the same on each run
  // and platform. Remainders are used because the standard's distributions may differ between
  // libraries.
  std::mt19937 rng(11);
  std::string batch;
  for (int i = 0; i < lines; ++i) {
    // There are 14 fixed lines and 8 further kinds, 22 in all: one of the 8 is an over-long line,
    // one an over-long field, and the other six are accounts with random digits.
    const size_t kind = rng() % (nFixed + 8);
    if (kind < nFixed) {
      batch += fixed[kind];
    } else if (kind == nFixed) {
      // Over the limit of 4096 characters for a line.
      batch += std::string(5000, 'x');
    } else if (kind == nFixed + 1) {
      // The line is 316 characters and within its limit, so it is the field limit of 254 that
      // refuses it.
      batch += "089999,66374958," + std::string(300, '1');
    } else {
      char account[16];
      // The remainder is at most 99999999, so this writes eight digits with leading zeros and a
      // closing null, nine bytes of the sixteen.
      std::snprintf(account, sizeof account, "%08u", static_cast<unsigned>(rng() % 100000000u));
      batch += std::string(sortCodes[rng() % 8]) + "," + account;
    }
    // Added for each kind alike, so the batch has exactly as many lines as asked for.
    batch += '\n';
  }
  return batch;
}

// Where two long outputs first differ, for the failure message.
std::string firstDifference(const std::string &a, const std::string &b) {
  // When one text is the beginning of the other, the count stops at the length of the shorter one.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Starts up to 200 bytes before the difference and shows 400 from each text: a difference at
  // byte 1000 shows bytes 800 to 1199. The start is never past the end of either text, so substr
  // cannot throw.
  const size_t from = i < 200 ? 0 : i - 200;
  return "at byte " + std::to_string(i) + ":\n" + a.substr(from, 400) + "\n---\n" + b.substr(from, 400);
}

// The worker threads of a batch answer exactly as one thread does: the same
// lines in the same order, the same sums and exit status, in text and JSON.
// The batch is longer than a block the client reads at a time, so every
// thread gets work and blocks follow one another.
TEST(Cli, BatchAnswersTheSameOnAnyNumberOfThreads) {
  constexpr int kLines = 40000;
  qevclitest::ScratchDir dir;
  // With an empty path the files below would be written to the current folder.
  ASSERT_FALSE(dir.path().empty());
  const std::string file = dir / "batch.csv";
  qevclitest::writeText(file, mixedBatch(kLines));
  // The option brings its own trailing blank, since it is put straight in front of the command
  // word.
  for (const char *format : {"", "--json "}) {
    // The run on one thread is the reference that the others are compared with.
    const CliRun one = run(std::string(format) + "validate --threads 1 --batch " + file);
    // The mixed batch holds bad lines, so 1 is the normal end. A client that failed outright gives
    // another status, and comparing two failures would prove nothing.
    ASSERT_EQ(one.status, 1) << one.err;
    size_t answers = 0;
    // Adds 1 for each line break, as the comparison counts as a number.
    for (char c : one.out) answers += c == '\n';
    // For CSV the first character of format is the closing null, which adds the header: 40001 line
    // breaks, against 40000 for JSON.
    EXPECT_EQ(answers, size_t{kLines} + (*format ? 0 : 1)) << "one line out for each line in, and the CSV header";
    // Each line carries its number, counted on across blocks and chunks.
    size_t number = 0, at = 0;
    // Steps over the CSV header, which carries no number.
    if (!*format) at = one.out.find('\n') + 1;
    // at is the start of a line and moves to just after the next line break; the last line break
    // leads to the end of the text and stops the loop.
    for (; at < one.out.size(); at = one.out.find('\n', at) + 1) {
      // One arm of the conditional is evaluated, so the number goes up once for each line. The
      // comma after it is part of the match, which keeps 1 from matching 10.
      const std::string prefix = *format ? "{\"line\":" + std::to_string(++number) + "," : std::to_string(++number) + ",";
      ASSERT_EQ(one.out.compare(at, prefix.size(), prefix), 0) << format << "line " << number;
    }
    for (const char *threads : {"2", "8"}) {
      const CliRun many = run(std::string(format) + "validate --threads " + threads + " --batch " + file);
      EXPECT_EQ(many.status, one.status) << format << threads;
      // Compares with == inside EXPECT_TRUE, because EXPECT_EQ would print both outputs in full.
      // The message, and so the search for the difference, is worked out on a failure alone.
      EXPECT_TRUE(many.out == one.out) << format << threads << " threads " << firstDifference(one.out, many.out);
      // The summary has to match to the byte, so it may not mention threads or time.
      EXPECT_EQ(many.err, one.err) << format << threads;
    }
  }
}

// The parallel reader takes runs of whole lines from its buffer and hands
// any other line to the line-at-a-time read: lines about the length limit
// (4095 to 4097 characters), lines that cross the 64 KiB buffer's end, CR
// line ends, quoted fields and a last line without its newline answer as on
// one thread, from a file and from a pipe.
TEST(Cli, BatchReadInRunsAnswersAsLineByLine) {
  qevclitest::ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The draw below counts on nine entries here: a change in their number has to be carried into
  // the bounds on kind and the length sum.
  const char *const fixed[] = {"089999,66374958",    "\"089999\",\"66374958\"", "089999,\"66374959",
                               "089999,66374958\r",  "\"08,99\",1",              "\"\"\"\",1\r",
                               "\r",                 "",                         "089999,66374958,\"1\"x"};
  std::mt19937 rng(5);
  std::string batch;
  for (int i = 0; i < 30000; ++i) {
    // Of 40 values, 9 pick a fixed line, 3 a length near the limit, 1 a line longer than the
    // buffer and 1 a padded line; the other 26 give ordinary accounts, which form the runs of
    // whole lines.
    const unsigned kind = rng() % 40;
    if (kind < 9) {
      batch += fixed[kind];
    } else if (kind < 12) {
      // The 7 taken off is the length of "089999,". For kind 10 that makes 4089 ones after 7
      // characters, a line of 4096.
      batch += "089999," + std::string(4095 + (kind - 9) - 7, '1');  // 4095, 4096 and 4097 characters
    } else if (kind == 12) {
      // The random part shifts where the following lines fall in the buffer, so its end cuts them
      // at different places.
      batch += std::string(70000 + rng() % 100, 'y');  // longer than the buffer
    } else if (kind == 13) {
      // The account takes 15 characters, so with 4081 to 4083 blanks the line is 4096 to 4098 long
      // before its carriage return. This tries the length limit together with CR line ends.
      batch += "089999,66374958" + std::string(4081 + rng() % 3, ' ') + "\r";
    } else {
      char account[16];
      std::snprintf(account, sizeof account, "%08u", static_cast<unsigned>(rng() % 100000000u));
      batch += std::string("089999,") + account;
    }
    batch += '\n';
  }
  batch += "089999,66374958";  // no newline at the end
  const std::string file = dir / "batch.csv";
  qevclitest::writeText(file, batch);
  // One thread gives the reference, with lines read one at a time.
  const CliRun one = run("validate --threads 1 --batch " + file);
  ASSERT_EQ(one.status, 1) << one.err;
  // Makes sure the batch really reached the length limit, so that the comparisons below cover it.
  EXPECT_NE(one.out.find(",malformed,,,longer than 4096 characters,\n"), std::string::npos);
  for (const char *threads : {"2", "8"}) {
    const CliRun many = run(std::string("validate --threads ") + threads + " --batch " + file);
    EXPECT_EQ(many.status, one.status) << threads;
    EXPECT_TRUE(many.out == one.out) << threads << " threads " << firstDifference(one.out, many.out);
    EXPECT_EQ(many.err, one.err) << threads;
  }
  // Reads from a pipe can return less than was asked for, so runs break off at other places than
  // with the file. The output must not show it.
  const qevclitest::Run piped =
      qevclitest::shell("cat " + file + " | " + client() + " validate --threads 8 --batch - 2>/dev/null");
  EXPECT_EQ(piped.status, one.status);
  EXPECT_TRUE(piped.out == one.out) << "piped " << firstDifference(one.out, piped.out);
}

// The JSON lines of a batch, byte for byte: plain texts as they are; quotes,
// backslashes and control characters escaped, non-ASCII kept and invalid
// UTF-8 replaced; on any number of threads.
TEST(Cli, BatchJsonLinesByteForByte) {
  qevclitest::ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The string is split after \xff because a hex escape takes in all the hex digits that follow,
  // and would swallow 4958. In the first line the quote stands inside a field and not at its
  // start, so it is plain text and the line is not malformed.
  qevclitest::writeText(dir / "batch.csv",
                        "08\"99,1\n089999,66\\374958\n089999,6637\xff" "4958\n089999,66374958,r\xc3\xa9\n"
                        "089999,66374958,\t\n089999,66374958\n070133,21034567,123456789X\n");
  // The members every line has from its result on, by what it answers.
  const std::string invalid = "\"valid\":false,\"checked\":false,";
  const std::string valid =
      "\"result\":0,\"result_name\":\"OK\",\"valid\":true,\"checked\":true,\"message\":\"Valid\",\"reason\":null,"
      "\"reason_input\":null,\"reason_message\":\"\",";
  const std::string badAccount =
      "\"result\":-14,\"result_name\":\"ERR_ACCOUNT\"," + invalid +
      "\"message\":\"Invalid Account Number\",\"reason\":\"account_no_characters\",\"reason_input\":\"account_no\","
      "\"reason_message\":\"An account number holds digits only.\",";
  // For the lines with account 089999 66374958. The IBAN carries the sort code and the account
  // number after its four letters: VXDB, 089999, 66374958.
  const std::string uk = "\"account_iban\":\"GB63 VXDB 0899 9966 3749 58\",\"country_name\":\"United Kingdom\","
                         "\"account_type\":0,";
  // For accounts refused: the texts are empty, but account_type is 0, unlike the null of a
  // malformed line.
  const std::string none = "\"account_iban\":\"\",\"country_name\":\"\",\"account_type\":0,";
  const std::string expected =
      "{\"line\":1,\"malformed\":false,\"input\":{\"sort_code\":\"08\\\"99\",\"account_no\":\"1\",\"roll_number\":\"\"},"
      "\"result\":-13,\"result_name\":\"ERR_SORT_CODE\"," + invalid + "\"message\":\"Invalid Sortcode\","
      "\"reason\":\"sort_code_malformed\",\"reason_input\":\"sort_code\",\"reason_message\":\"A sort code is six digits, "
      "as 123456, 12-34-56 or 12 34 56.\",\"normalised_sort_code\":\"08\\\"99\",\"normalised_account_no\":\"1\"," + none +
      "\"roll_number_status\":\"none\",\"branch_region\":null}\n"
      "{\"line\":2,\"malformed\":false,\"input\":{\"sort_code\":\"089999\",\"account_no\":\"66\\\\374958\","
      "\"roll_number\":\"\"}," + badAccount + "\"normalised_sort_code\":\"089999\",\"normalised_account_no\":"
      "\"66\\\\374958\"," + none + "\"roll_number_status\":\"none\",\"branch_region\":\"uk\"}\n"
      "{\"line\":3,\"malformed\":false,\"input\":{\"sort_code\":\"089999\",\"account_no\":\"6637\xef\xbf\xbd" "4958\","
      "\"roll_number\":\"\"}," + badAccount + "\"normalised_sort_code\":\"089999\",\"normalised_account_no\":"
      "\"6637\xef\xbf\xbd" "4958\"," + none + "\"roll_number_status\":\"none\",\"branch_region\":\"uk\"}\n"
      "{\"line\":4,\"malformed\":false,\"input\":{\"sort_code\":\"089999\",\"account_no\":\"66374958\","
      "\"roll_number\":\"r\xc3\xa9\"}," + valid + "\"normalised_sort_code\":\"089999\",\"normalised_account_no\":"
      "\"66374958\"," + uk + "\"roll_number_status\":\"not_used\",\"branch_region\":\"uk\"}\n"
      // A roll number of white space is trimmed to none.
      "{\"line\":5,\"malformed\":false,\"input\":{\"sort_code\":\"089999\",\"account_no\":\"66374958\","
      "\"roll_number\":\"\\t\"}," + valid + "\"normalised_sort_code\":\"089999\",\"normalised_account_no\":"
      "\"66374958\"," + uk + "\"roll_number_status\":\"none\",\"branch_region\":\"uk\"}\n"
      "{\"line\":6,\"malformed\":false,\"input\":{\"sort_code\":\"089999\",\"account_no\":\"66374958\","
      "\"roll_number\":\"\"}," + valid + "\"normalised_sort_code\":\"089999\",\"normalised_account_no\":"
      "\"66374958\"," + uk + "\"roll_number_status\":\"none\",\"branch_region\":\"uk\"}\n"
      "{\"line\":7,\"malformed\":false,\"input\":{\"sort_code\":\"070133\",\"account_no\":\"21034567\","
      "\"roll_number\":\"123456789X\"}," + valid + "\"normalised_sort_code\":\"070133\",\"normalised_account_no\":"
      "\"21034567\",\"account_iban\":\"GB09 MXEB 0701 3321 0345 67\",\"country_name\":\"United Kingdom\","
      "\"account_type\":0,\"roll_number_status\":\"given\",\"branch_region\":\"uk\"}\n";
  // The same bytes are expected with and without worker threads.
  for (const char *threads : {"1", "2"}) {
    const CliRun r = run(std::string("--json validate --threads ") + threads + " --batch " + dir / "batch.csv");
    EXPECT_EQ(r.status, 1) << threads;
    EXPECT_EQ(r.out, expected) << threads;
    EXPECT_EQ(r.err, "7 lines: 4 valid, 3 invalid, 0 malformed\n") << "the summary, apart from the lines";
  }
}

// Without a data set a batch stops at its first account, having answered
// the malformed lines before it, on any number of threads; the first
// account may come in the first block the client reads or in a later one,
// after blocks written before it.
TEST(Cli, BatchWithoutDataSetStopsAtItsFirstAccount) {
  // A line here is 9 bytes, so the first account comes after 2,700 bytes in one round and after
  // 360,000 in the other.
  for (const int malformed : {300, 40000}) {
    qevclitest::ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    // The CSV header is expected even though the batch fails later on.
    std::string batch, expected = QEV_BATCH_HEADER;
    for (int i = 1; i <= malformed; ++i) {
      batch += "no comma\n";
      expected += std::to_string(i) + ",malformed,,,\"expected sortcode,account[,roll]\",\n";
    }
    // With this many accounts several workers can meet the missing data set at once, and still
    // there may be one message and no answer for an account.
    for (int i = 0; i < 3000; ++i) batch += "089999,66374958\n";
    qevclitest::writeText(dir / "batch.csv", batch);
    for (const char *threads : {"1", "2", "8"}) {
      // The folder holds the batch and the captured error text but no data files, so the client
      // starts and finds nothing to open.
      const qevclitest::Run r = qevclitest::shell(std::string(QEV_CLI) + " --data " + dir.path() +
                                                  " validate --threads " + threads + " --batch " + dir / "batch.csv" +
                                                  " 2>" + dir / "err");
      const std::vector<uint8_t> err = qevclitest::readBytes(dir / "err");
      // The malformed lines alone would give 1; the failure to open the data outranks them.
      EXPECT_EQ(r.status, 2) << threads;
      EXPECT_EQ(r.out, expected) << threads;
      // An exact match, so no summary follows a batch that was broken off.
      EXPECT_EQ(std::string(err.begin(), err.end()), "qevbank: no data set can be opened in the data directory\n")
          << threads;
    }
  }
}

// With no arguments at all the client shows its help, the limits of the
// files it reads among it.
TEST(Cli, NoArgumentsShowTheHelp) {
  // Standard error is thrown away, so the help has to be on standard output, although the status
  // is that of a usage error.
  const qevclitest::Run r = qevclitest::shell(std::string(QEV_CLI) + " 2>/dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Subcommands:\n  lookup"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("a key file (--public-key) at most 4 KiB"), std::string::npos) << r.out;
}

TEST(Cli, MissingDataDirectoryIsADataError) {
  // The missing folder is reported when the command needs data, with the same status as a usage
  // error.
  const qevclitest::Run r =
      qevclitest::shell(std::string(QEV_CLI) + " --data /nonexistent/qevbank/ show --key 2 2>&1");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("no data set can be opened in the data directory"), std::string::npos) << r.out;
}

// Without --data the client takes QEVBANK_DATA, then the data set installed
// beside it, then (run where it was built) the build's sample; --data wins
// over the variable.  --help names the folder it would use.
TEST(Cli, DataFolderChoice) {
  const std::string cli = QEV_CLI;
  const std::string sample = QEV_SAMPLE;
  // The whole command is kept, because the cases differ in what stands before the program name as
  // well as after it.
  struct Case {
    const char *what;
    std::string command;
    int status;
  };
  // The missing folders make the choice visible: status 2 shows that the folder named was used and
  // nothing else tried in its place. An empty variable counts as none, and env -u removes one that
  // the tests' own environment may have set.
  const Case cases[] = {
      {"the variable", "QEVBANK_DATA=" + sample + " " + cli + " show --key 2", 0},
      {"a missing folder in the variable", "QEVBANK_DATA=/nonexistent/qevbank/ " + cli + " show --key 2", 2},
      {"--data over a missing folder", "QEVBANK_DATA=/nonexistent/qevbank/ " + cli + " --data " + sample + " show --key 2", 0},
      {"--data after the command", "QEVBANK_DATA=/nonexistent/qevbank/ " + cli + " show --key 2 --data " + sample, 0},
      {"a missing --data over the variable", "QEVBANK_DATA=" + sample + " " + cli + " --data /nonexistent/qevbank/ show --key 2", 2},
      {"an empty variable", "QEVBANK_DATA= " + cli + " show --key 2", 0},
      {"the build's sample", "env -u QEVBANK_DATA " + cli + " show --key 2", 0},
  };
  for (const Case &c : cases) {
    const qevclitest::Run r = qevclitest::shell(c.command + " 2>&1");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    // The failing cases are told by their status; a successful one must also have shown a branch.
    if (c.status == 0) {
      EXPECT_NE(r.out.find("sort_code"), std::string::npos) << c.what << "\n" << r.out;
    }
  }
  // This folder does not exist, so the help names the choice without opening it.
  EXPECT_NE(qevclitest::shell("QEVBANK_DATA=/some/where/ " + cli + " --help").out.find("/some/where/"),
            std::string::npos);
  EXPECT_NE(qevclitest::shell("env -u QEVBANK_DATA " + cli + " --help").out.find(sample), std::string::npos);
}

// A client moved into a prefix of its own finds the data set installed
// there, relative to its own folder, and no longer the build's.
TEST(Cli, DataFolderBesideTheExecutable) {
  qevclitest::ScratchDir prefix;
  ASSERT_FALSE(prefix.path().empty());
  // The macro and the string after it are joined by the compiler before the / operator runs, so
  // the folder name gets its trailing slash first.
  const std::string bin = prefix / QEV_INSTALL_BINDIR "/";
  const std::string data = prefix / QEV_INSTALL_DATADIR "/qevbank/sample/";
  ASSERT_EQ(qevclitest::shell("mkdir -p " + bin + " " + data + " && cp " + QEV_CLI + " " + bin).status, 0);
  // The variable would win over the installed folder, so it is removed for these runs. The name
  // hides the function client() of this file, whose --data would do the same.
  const std::string client = "env -u QEVBANK_DATA " + bin + "qevbank";
  // An empty installed folder is chosen all the same: there is no data set.
  const qevclitest::Run empty = qevclitest::shell(client + " show --key 2 2>&1");
  EXPECT_EQ(empty.status, 2) << empty.out;
  // With these two files in place the same command succeeds, so the earlier failure came from the
  // empty folder and not from the copied program.
  qevclitest::writeBytes(data + "bacs.qev", qevclitest::readBytes(std::string(QEV_SAMPLE) + "bacs.qev"));
  qevclitest::writeBytes(data + "bacsi.qev", qevclitest::readBytes(std::string(QEV_SAMPLE) + "bacsi.qev"));
  const qevclitest::Run full = qevclitest::shell(client + " show --key 2 2>&1");
  EXPECT_EQ(full.status, 0) << full.out;
  const qevclitest::Run help = qevclitest::shell(client + " --help");
  EXPECT_NE(help.out.find(data), std::string::npos) << help.out;
}

// Installing packages with public keys pinned: a copy of the sample data
// set in a scratch folder, key files made with the packer library, and
// packages of the sample's own files under new releases.
class CliUpdateKeys : public ::testing::Test {
 protected:
  // Runs before each test, so each one starts from a fresh folder, the sample's data and new keys,
  // and no install carries over to the next.
  void SetUp() override {
    // An empty path would send the files below to the current folder.
    ASSERT_FALSE(dir_.path().empty());
    bacs_ = qevclitest::readBytes(std::string(QEV_SAMPLE) + "bacs.qev");
    bacsi_ = qevclitest::readBytes(std::string(QEV_SAMPLE) + "bacsi.qev");
    // readBytes gives an empty list for a file it cannot open, so a missing sample shows up here.
    ASSERT_FALSE(bacs_.empty());
    qevclitest::writeBytes(dir_ / "bacs.qev", bacs_);
    qevclitest::writeBytes(dir_ / "bacsi.qev", bacsi_);
    ASSERT_TRUE(qevpack::generateKeyPair(&keys_));
    ASSERT_TRUE(qevpack::generateKeyPair(&other_));
    // In these tests app.pub is the key an application trusts; other.pub belongs to a signer it
    // may or may not know.
    qevclitest::writeText(dir_ / "app.pub", qevpack::keyText(keys_.publicKey));
    qevclitest::writeText(dir_ / "other.pub", qevpack::keyText(other_.publicKey));
  }
  // The contents are the files already installed, so the release number is what tells an install
  // apart. A null signer leaves the package unsigned. The checks are EXPECT, since ASSERT cannot
  // be used in a function that returns a value.
  std::vector<uint8_t> package(int32_t release, const qevpack::KeyPair *signer) const {
    std::vector<uint8_t> p;
    std::string error;
    EXPECT_TRUE(qevpack::buildPackage(release, {{"bacs.qev", bacs_, ""}, {"bacsi.qev", bacsi_, ""}},
                                      qevpack::kDefaultChunkSize, &p, &error))
        << error;
    if (signer) {
      // Signs the finished bytes in place, so a change made to them afterwards no longer fits the
      // signature.
      EXPECT_TRUE(qevpack::signPackage(&p, signer->secretKey));
    }
    return p;
  }
  // update.tmp is the name under which "update apply" looks for a package in the data folder. A
  // package offered earlier is overwritten.
  void offer(const std::vector<uint8_t> &p) const { qevclitest::writeBytes(dir_ / "update.tmp", p); }
  // The client on the scratch folder, standard error included.
  qevclitest::Run client(const std::string &args) const {
    // Inside these tests this member hides the function of the same name, which works on the
    // sample itself.
    return qevclitest::shell(std::string(QEV_CLI) + " --data " + dir_.path() + " " + args + " 2>&1");
  }
  // "update need" ends with 0 when the release is wanted, so true means it is not installed.
  // Another status, a failure included, reads as false, which is why tests also check the
  // install's own status and text.
  bool releaseWanted(int release) const { return client("update need " + std::to_string(release)).status == 0; }

  // Removed with everything in it when the test object goes, at the end of each test.
  qevclitest::ScratchDir dir_;
  std::vector<uint8_t> bacs_, bacsi_;
  qevpack::KeyPair keys_, other_;
};

TEST_F(CliUpdateKeys, SignedPackageInstallsWithItsKey) {
  offer(package(9, &keys_));
  // The / is applied before the +, so the file's full path is joined to the option.
  const auto r = client("update apply --public-key " + dir_ / "app.pub");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("update installed"), std::string::npos) << r.out;
  EXPECT_FALSE(releaseWanted(9));
  // The data must still open and answer after its files were replaced.
  EXPECT_EQ(client("show --key 2").status, 0);

  // While keys rotate an app pins both; a package signed by either installs.
  offer(package(10, &other_));
  const auto j = client("--json update apply --public-key " + dir_ / "app.pub" + " --public-key " + dir_ / "other.pub");
  EXPECT_EQ(j.status, 0) << j.out;
  // Result 1 with status "installed" is how a success reads in JSON, whose members come in
  // alphabetical order.
  EXPECT_NE(j.out.find("{\"result\":1,\"status\":\"installed\"}"), std::string::npos) << j.out;
  EXPECT_FALSE(releaseWanted(10));
}

TEST_F(CliUpdateKeys, MalformedOrMissingKeyFileInstallsNothing) {
  // The package itself is good and signed by keys_, so the key file is the one thing that can stop
  // the install.
  offer(package(9, &keys_));
  qevclitest::writeText(dir_ / "bad.pub", "0123456789abcdef\n");
  // The text of a secret key, which must not pass for a public one.
  qevclitest::writeText(dir_ / "secret.pub", qevpack::keyText(keys_.secretKey));
  // Starts with a good key, but the blanks take the file over the 4 KiB allowed for one.
  qevclitest::writeText(dir_ / "long.pub", qevpack::keyText(keys_.publicKey) + std::string(5000, ' '));
  qevclitest::writeBytes(dir_ / "nul.pub", {'0', '\0', 'x'});
  // missing.pub is not written anywhere, so it stands for a file that is not there.
  for (const char *name : {"bad.pub", "secret.pub", "long.pub", "nul.pub", "missing.pub"}) {
    const auto r = client("update apply --public-key " + dir_ / name);
    EXPECT_EQ(r.status, 2) << name << "\n" << r.out;
    EXPECT_NE(r.out.find(dir_ / name), std::string::npos) << "the message names the file\n" << r.out;
    // A good key given too does not make up for a bad one.
    EXPECT_EQ(client("update apply --public-key " + dir_ / "app.pub" + " --public-key " + dir_ / name).status, 2);
    EXPECT_TRUE(releaseWanted(9)) << name << ": nothing may be installed";
  }
  // The same refusal in JSON has a result number and a status of its own.
  const auto j = client("--json update apply --public-key " + dir_ / "bad.pub");
  EXPECT_EQ(j.status, 2);
  EXPECT_NE(j.out.find("\"result\":-29"), std::string::npos) << j.out;
  EXPECT_NE(j.out.find("\"status\":\"bad key\""), std::string::npos) << j.out;
}

TEST_F(CliUpdateKeys, DamagedPackageIsNamedByItsText) {
  // Unsigned, so that --unsigned gets the client past the question of keys and to the damage
  // itself.
  std::vector<uint8_t> cut = package(9, nullptr);
  cut.resize(cut.size() / 2);
  offer(cut);
  const auto r = client("update apply --unsigned");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("the package is damaged (-3)"), std::string::npos) << r.out;
  // The package is offered once and read twice, so a refusal must leave update.tmp where it was.
  const auto j = client("--json update apply --unsigned");
  EXPECT_NE(j.out.find("\"result\":-3"), std::string::npos) << j.out;
  EXPECT_NE(j.out.find("\"status\":\"damaged\""), std::string::npos) << j.out;
  EXPECT_TRUE(releaseWanted(9));
}

// Without a key an install checks no signature: the client installs only
// when told so (--unsigned) or when the user, asked at a terminal, says so;
// a key in QEVBANK_PUBLIC_KEY counts as given.  Once installed, "update.tmp"
// goes, so that running it again installs nothing.
TEST_F(CliUpdateKeys, UnsignedInstallsOnlyWhenAskedForAndThePackageGoes) {
  offer(package(9, nullptr));
  const auto r = client("update apply");
  EXPECT_EQ(r.status, 2) << r.out;
  // Compared whole: the message has to name both ways of giving a key and the option that goes
  // without one.
  EXPECT_EQ(r.out,
            "qevbank: no public key is given (--public-key FILE, or QEVBANK_PUBLIC_KEY), so the package's signature "
            "would not be checked; --unsigned installs it without the check\n");
  // The start and the end of the JSON line are checked apart, since the rest of the message lies
  // between them. The result is null because no install was tried.
  const auto j = client("--json update apply");
  EXPECT_NE(j.out.find("{\"message\":\"no public key is given"), std::string::npos) << j.out;
  EXPECT_NE(j.out.find("\"result\":null,\"status\":\"no key\"}"), std::string::npos) << j.out;
  EXPECT_TRUE(releaseWanted(9)) << "nothing installed";
  // The variable is set for this one command. With a key pinned the package is refused for lacking
  // a signature, not for want of a key.
  const auto pinned = qevclitest::shell("QEVBANK_PUBLIC_KEY=" + dir_ / "app.pub" + " " + QEV_CLI + " --data " +
                                        dir_.path() + " update apply 2>&1");
  EXPECT_EQ(pinned.status, 2) << pinned.out;
  EXPECT_NE(pinned.out.find("Update Package Not Signed (-25)"), std::string::npos) << pinned.out;
  // A key asks for the check and --unsigned waives it, so giving both is an error and not a choice
  // the client makes.
  EXPECT_EQ(client("update apply --unsigned --public-key " + dir_ / "app.pub").status, 2) << "one or the other";
  EXPECT_TRUE(releaseWanted(9));

  const auto installed = client("update apply --unsigned");
  EXPECT_EQ(installed.status, 0) << installed.out;
  EXPECT_EQ(installed.out, "update installed\n");
  EXPECT_FALSE(releaseWanted(9));
  // readBytes gives nothing for a file that does not exist, so size 0 is what a removed package
  // looks like.
  EXPECT_EQ(qevclitest::readBytes(dir_ / "update.tmp").size(), 0u) << "update.tmp is removed";
  const auto again = client("update apply --unsigned");
  // Having nothing to install ends with 1, apart from the 2 of a refused package.
  EXPECT_EQ(again.status, 1) << again.out;
  EXPECT_NE(again.out.find("there is no \"update.tmp\" in the data directory"), std::string::npos) << again.out;
}

TEST_F(CliUpdateKeys, AskedAtATerminalTheUserDecides) {
  // script(1) gives the client a terminal of its own; without it there is no way here to bring up
  // the question.
  if (qevclitest::shell("command -v script >/dev/null").status != 0) GTEST_SKIP() << "no script(1) for a terminal";
  offer(package(9, nullptr));
  // Of script's options, -c names the command, -e passes on its exit status and -q leaves out
  // script's own messages; the record of the session goes to /dev/null. The timeout ends a client
  // that keeps waiting for an answer.
  auto atTerminal = [&](const char *answer) {
    return qevclitest::shell(std::string("printf '") + answer + "\\n' | timeout 20 script -qec '" + QEV_CLI +
                             " --data " + dir_.path() + " update apply' /dev/null");
  };
  // The refusal comes first: the same package has to be there still for the "y" that follows.
  const auto no = atTerminal("n");
  EXPECT_EQ(no.status, 2) << no.out;
  EXPECT_NE(no.out.find("Install it all the same? [y/N]"), std::string::npos) << no.out;
  EXPECT_TRUE(releaseWanted(9));
  const auto yes = atTerminal("y");
  EXPECT_EQ(yes.status, 0) << yes.out;
  EXPECT_NE(yes.out.find("update installed"), std::string::npos) << yes.out;
  EXPECT_FALSE(releaseWanted(9));
}

// `update apply PACKAGE` puts the package in place, installs it and takes
// it away; a package refused is taken away too, leaving the folder as it was.
TEST_F(CliUpdateKeys, APackageGivenIsPutInPlaceInstalledAndRemoved) {
  // Both lie beside the data under other names, so the client has to stage them itself.
  qevclitest::writeBytes(dir_ / "signed.pkg", package(9, &keys_));
  qevclitest::writeBytes(dir_ / "other.pkg", package(10, &other_));
  // This package is sound but signed by the other key, so it is refused after it has been put in
  // place, and the clean-up on failure is tried.
  const auto refused = client("update apply " + dir_ / "other.pkg" + " --public-key " + dir_ / "app.pub");
  EXPECT_EQ(refused.status, 2) << refused.out;
  EXPECT_NE(refused.out.find("Update Package Signed by an Unknown Key (-26)"), std::string::npos) << refused.out;
  EXPECT_EQ(qevclitest::readBytes(dir_ / "update.tmp").size(), 0u);
  const auto r = client("update apply " + dir_ / "signed.pkg" + " --public-key " + dir_ / "app.pub");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "update installed\n");
  EXPECT_FALSE(releaseWanted(9));
  EXPECT_EQ(qevclitest::readBytes(dir_ / "update.tmp").size(), 0u);
  // Measured against a package built again from the same release, files and key.
  EXPECT_EQ(qevclitest::readBytes(dir_ / "signed.pkg").size(), package(9, &keys_).size()) << "the original stays";
  // The output is compared and not the status, because grep -c prints 0 but ends with 1 when no
  // line matches. ls needs -a to list names that begin with a dot.
  EXPECT_EQ(qevclitest::shell("ls -a " + dir_.path() + " | grep -c '^\\.update'").out, "0\n") << "no staged copy left";
}

// A folder, a FIFO, a device, an oversized or a missing file given as a key
// or a package: one line naming it and what is wrong, exit status 2, nothing
// installed.
TEST_F(CliUpdateKeys, WrongFilesAreRefusedAtOnce) {
  // Good and ready to install, so an install that went ahead despite the wrong file would show in
  // releaseWanted.
  offer(package(9, &keys_));
  // The limit is the one for that kind of file, and args builds the command with the wrong file in
  // its place. A lambda that captures nothing converts to the plain function pointer.
  const struct {
    const char *what, *limit;
    std::string (*args)(const std::string &path, const std::string &key);
  } places[] = {
      {"a key", "4 KiB", [](const std::string &p, const std::string &) { return "update apply --public-key " + p; }},
      {"a package", "256 MiB",
       [](const std::string &p, const std::string &key) { return "update apply " + p + " --public-key " + key; }},
  };
  for (const auto &place : places) {
    // Made anew for each place, because the message for the oversized file names the limit. Its
    // 314572800 bytes are over 4 KiB and over 256 MiB alike.
    const qevclitest::BadInputs bad(place.limit);
    for (const qevclitest::BadInput &in : bad.all()) {
      std::string err;
      // A client that blocked on the FIFO or went on reading the device would be stopped after ten
      // seconds with status 124.
      const auto r = qevclitest::bounded(std::string(QEV_CLI) + " --data " + dir_.path() + " " +
                                             place.args(in.path, dir_ / "app.pub"),
                                         &err, bad.dir());
      EXPECT_EQ(r.status, 2) << place.what << ", " << in.what << "\n" << err;
      // Exactly one line, made of the path as given and the words that belong to that kind of
      // file.
      EXPECT_EQ(err, "qevbank: " + in.path + ": " + in.message + "\n") << place.what << ", " << in.what;
      EXPECT_TRUE(releaseWanted(9)) << place.what << ", " << in.what;
    }
  }
}

// Every package a pinned key does not vouch for is refused with its own
// result, status and text, and nothing of it is installed.
TEST_F(CliUpdateKeys, RefusalsOfPackagesTheKeyDoesNotVouchFor) {
  // Altered after signing, so the signature is by the right key but no longer fits the bytes.
  std::vector<uint8_t> altered = package(9, &keys_);
  altered[0] ^= 1;  // the release number, covered by the signature
  // The result number is searched for in the JSON, where the status follows it directly; the text
  // is what the plain output says.
  struct Case {
    const char *what;
    std::vector<uint8_t> package;
    long result;
    const char *status, *text;
  };
  const Case cases[] = {
      {"unsigned", package(9, nullptr), -25, "unsigned", "Update Package Not Signed (-25)"},
      {"other key", package(9, &other_), -26, "untrusted key", "Update Package Signed by an Unknown Key (-26)"},
      {"altered", altered, -27, "bad signature", "Update Package Signature Invalid (-27)"},
  };
  // Each package is offered once and refused twice, first in plain text and then in JSON.
  for (const Case &c : cases) {
    offer(c.package);
    const auto r = client("update apply --public-key " + dir_ / "app.pub");
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.what << "\n" << r.out;
    const auto j = client("--json update apply --public-key " + dir_ / "app.pub");
    EXPECT_NE(j.out.find("\"result\":" + std::to_string(c.result) + ",\"status\":\"" + c.status + "\""),
              std::string::npos)
        << c.what << "\n" << j.out;
    EXPECT_TRUE(releaseWanted(8)) << c.what << ": nothing may be installed";
  }

  // Release 9 has to be in place before the older one is offered, since the refusal depends on
  // what is installed. Release 8 is signed by the pinned key, so its age is the sole objection.
  offer(package(9, &keys_));
  ASSERT_EQ(client("update apply --public-key " + dir_ / "app.pub").status, 0);
  offer(package(8, &keys_));
  const auto older = client("update apply --public-key " + dir_ / "app.pub");
  EXPECT_EQ(older.status, 2) << older.out;
  EXPECT_NE(older.out.find("Update Package Older than Installed Release (-28)"), std::string::npos) << older.out;
  // Release 9 is still installed after the refusal.
  EXPECT_FALSE(releaseWanted(9));
  // Going back is the host's choice.
  EXPECT_EQ(client("update apply --rollback --public-key " + dir_ / "app.pub").status, 0);
  // Wanted again, which shows that release 8 really took the place of 9.
  EXPECT_TRUE(releaseWanted(9));
  EXPECT_FALSE(releaseWanted(8));
}

}  // namespace
