// Reading the industry sort-code directory file: the layout table, each
// conversion it names, the faults of a file with their messages, the notes a
// publisher gets, and the sample's directory files against its CSV.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "branch_csv.h"
#include "compile.h"
#include "directory_file.h"
#include "directory_layout.h"
#include "plain_text.h"
#include "record_writer.h"
#include "support/test_support.h"

namespace {

using qevbuild::BranchRecord;
using qevbuild::DirectoryFile;
using qevbuild::DirectoryLayout;

// The table is read once, on the first call, and shared by the tests after it through a static
// local. EXPECT is used in the lambda because ASSERT returns without a value and so cannot stand
// in a function that returns one. If the read fails, that first test reports it and the others go
// on with whatever was read.
const DirectoryLayout &layout() {
  static const DirectoryLayout l = [] {
    DirectoryLayout out;
    std::vector<std::string> errors;
    EXPECT_TRUE(qevbuild::readDirectoryLayout(qevtest::referenceDir() + "directory_layout.tsv", &out, &errors))
        << (errors.empty() ? "" : errors[0]);
    return out;
  }();
  return l;
}

// An office by the fields it fills (numbered as in the 96-field layout).
using Office = std::map<int, std::string>;

// These few fields are enough for a line to be accepted without an error, so a test adds just the
// one it is about. The names and the bank code 0101 are the same for each sort code, which lets
// several such offices stand in one file without a conflict over the bank's names.
Office plainOffice(const std::string &sortCode = "401276") {
  return {{1, sortCode}, {6, "Northern Example"}, {7, "Northern Example Bank PLC"}, {9, "0101"}, {15, "M"},
          {79, "Leeds Briggate"}};
}

// Its line in a layout of `count` fields, ended by a line break.
std::string line(const Office &office, size_t count = 96) {
  // The keys of an Office are always places in the 96-field layout, counted from 1. For another
  // count the place comes from the table's `old` column: key 79 goes to place 65 of the older
  // layout, key 96 to place 82. Keys must lie within 1 to 96, since they are used as indexes
  // unchecked.
  std::vector<std::string> fields(count);
  for (const auto &f : office) {
    const int place = count == 96 ? f.first : layout().fields[static_cast<size_t>(f.first - 1)].old;
    // Place 0 means the older layout has no such field, and its value is dropped without a word.
    // One Office can therefore be written in both layouts.
    if (place > 0) fields[static_cast<size_t>(place - 1)] = f.second;
  }
  std::string s;
  // Empty fields keep their tabs, so a line has count - 1 of them however few fields are filled,
  // and the parser counts the full layout.
  for (size_t i = 0; i < count; ++i) s += (i ? "\t" : "") + fields[i];
  return s + "\n";
}

// The faults are left in `directory.errors` for the caller to check, and t.txt is only the name
// that messages begin with.
DirectoryFile parse(const std::string &text) {
  DirectoryFile d;
  qevbuild::parseDirectoryFile(text, "t.txt", layout(), &d);
  return d;
}

// For a text that must give exactly one office and no error. A failure is recorded but does not
// stop the calling test, so a default record is returned when there is no branch to index.
BranchRecord only(const std::string &text) {
  const DirectoryFile d = parse(text);
  EXPECT_TRUE(d.directory.errors.empty()) << (d.directory.errors.empty() ? "" : d.directory.errors[0]);
  EXPECT_EQ(d.directory.branches.size(), 1u);
  return d.directory.branches.empty() ? BranchRecord{} : d.directory.branches[0];
}

// The copy `o` is changed and returned, and a value in `more` wins over the one already there. An
// empty string is a value too: {15, ""} clears the status that plainOffice sets.
Office with(Office o, const Office &more) {
  for (const auto &f : more) o[f.first] = f.second;
  return o;
}

TEST(DirectoryLayout, TheShippedTableMapsEveryFieldOfBothLayouts) {
  // Row n of the table is at index n - 1, which the checks below rely on.
  const DirectoryLayout &l = layout();
  ASSERT_EQ(l.fields.size(), 96u);
  size_t older = 0;
  for (const qevbuild::DirectoryField &f : l.fields) {
    older += f.old != 0;
    // An ignored field says why; every other one fills a column.
    if (f.conversion == qevbuild::Conversion::Ignore)
      EXPECT_FALSE(f.note.empty()) << f.name;
    else
      EXPECT_FALSE(f.column.empty()) << f.name;
  }
  // Each field with a place in the older layout adds one to the count: 96 less the 14 fields from
  // 61 to 74 leaves 82.
  EXPECT_EQ(older, 82u);
  // The older layout has no Faster Payments group: its fields 61 to 82 are 75 to 96.
  for (int n = 61; n <= 74; ++n) EXPECT_EQ(l.fields[static_cast<size_t>(n - 1)].old, 0) << n;
  // Index 74 is field 75, the first after the gap, and index 95 is field 96. Both stand 14 places
  // earlier in the older layout.
  EXPECT_EQ(l.fields[74].old, 61);
  EXPECT_EQ(l.fields[95].old, 82);
}

// `what` becomes the test's name, `row` takes the place of field 5's row and `message` is the
// whole expected error. A full row ends in a tab because its ninth cell is empty; the "cells" case
// leaves out that tab and so has eight cells.
struct BadLayout {
  const char *what, *row, *message;
};
class BadLayoutRow : public ::testing::TestWithParam<BadLayout> {};

// The shipped table with one row replaced.
std::string layoutWith(int field, const std::string &row) {
  std::string text, error;
  EXPECT_TRUE(qevbuild::readWholeFile(qevtest::referenceDir() + "directory_layout.tsv", &text, &error));
  // The line break before the number and the tab after it keep field 5 from matching 15 or 50, or
  // a 5 in another column. The row must exist and must not be the first line of the file.
  const std::string start = "\n" + std::to_string(field) + "\t";
  const size_t at = text.find(start);
  const size_t end = text.find('\n', at + 1);
  // Both line breaks around the row are kept, so the table has as many lines as before and the
  // line numbers in messages stay the same.
  return text.substr(0, at + 1) + row + text.substr(end);
}

TEST_P(BadLayoutRow, IsReportedWithItsLine) {
  DirectoryLayout l;
  std::vector<std::string> errors;
  EXPECT_FALSE(qevbuild::parseDirectoryLayout(layoutWith(5, GetParam().row), "l.tsv", &l, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadLayoutRow,
    ::testing::Values(
        BadLayout{"cells", "5\t5\tshort_branch_title\t27\tShortBranchTitle\ttext\t\tknown",
                  "l.tsv:22: has 8 cells, the table 9"},
        BadLayout{"column", "5\t5\tshort_branch_title\t27\tShortTitle\ttext\t\tknown\t",
                  "l.tsv:22: unknown branch column \"ShortTitle\""},
        BadLayout{"conversion", "5\t5\tshort_branch_title\t27\tShortBranchTitle\tupper\t\tknown\t",
                  "l.tsv:22: unknown conversion \"upper\": text, number, sortcode, date, flag, code, allowed or ignore"},
        BadLayout{"codes", "5\t5\tshort_branch_title\t27\tShortBranchTitle\tcode\t\tknown\t",
                  "l.tsv:22: a code field lists its codes"},
        BadLayout{"twice", "4\t5\tshort_branch_title\t27\tShortBranchTitle\ttext\t\tknown\t",
                  "l.tsv:22: field 4 appears twice (first on line 21)"},
        BadLayout{"size", "5\t5\tshort_branch_title\twide\tShortBranchTitle\ttext\t\tknown\t",
                  "l.tsv:22: \"wide\" is not a size, nor \"-\""},
        BadLayout{"ignored with a column", "5\t5\tshort_branch_title\t27\tShortBranchTitle\tignore\t\tknown\t",
                  "l.tsv:22: an ignored field fills no column: \"-\""}),
    [](const ::testing::TestParamInfo<BadLayout> &i) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "ignored
      // with a column" becomes ignored_with_a_column.
      std::string n = i.param.what;
      for (char &c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST(DirectoryFile, TextNumberSortCodeDateAndFlagFieldsFillTheirColumns) {
  // One line covers the conversions that need no list of codes. Numbers lose their leading zeros
  // ("03" is 3 and "0101" is 101), and a flag keeps "Y" but stores "N" as an empty text.
  const BranchRecord r = only(line(with(plainOffice(), {{2, "NXEBGB20"}, {4, "03"}, {12, "01/02/2021"}, {16, "25/12/1980"},
                                                        {19, "401277"}, {20, "0101"}, {25, "Y"}, {26, "N"},
                                                        {76, "401200"}, {89, "Leeds"}, {93, "0113"}, {94, "4960123"}})));
  EXPECT_EQ(r.sortCode, 401276);
  EXPECT_EQ(r.bankBIC, "NXEBGB20");
  EXPECT_EQ(r.subBranchSuffix, 3);
  EXPECT_EQ(r.deletedDate, qevbuild::dateNumber(1, 2, 2021));
  EXPECT_EQ(r.bacsLastChange, qevbuild::dateNumber(25, 12, 1980));
  EXPECT_EQ(r.bacsRedirectToSortCode, 401277);
  EXPECT_EQ(r.bacsSettlementBank, 101);
  EXPECT_EQ(r.bacsAccountNumberedFlag, "Y");
  EXPECT_EQ(r.bacsDDIVoucherFlag, "");
  EXPECT_EQ(r.mainBranchSortCode, 401200);
  EXPECT_EQ(r.branchName, "Leeds Briggate");
  EXPECT_EQ(r.town, "Leeds");
  int32_t std = 0;
  // The expected number comes from the same conversion that other code can call, so this checks
  // that field 93 reaches the column, not how a dialling code is turned into a number.
  ASSERT_TRUE(qevbuild::diallingCodeValue("0113", &std));
  EXPECT_EQ(r.stdCode, std);
}

TEST(DirectoryFile, PartsOfOneColumnAreJoinedWithASpace) {
  // Fields 7 and 8 make the owner's name, 82 to 84 the full title, 87 and 88 the locality, 91 and
  // 92 the postcode. Fields 85 and 86 each fill a column alone. The comma that ends field 82 is
  // kept, and the joining space follows it.
  const BranchRecord r = only(line(with(plainOffice(), {{7, "Northern Example Bank"}, {8, "PLC"},
                                                        {82, "Northern Example Bank PLC,"}, {83, "Leeds"}, {84, "Briggate"},
                                                        {85, "Bank House"}, {86, "12 Briggate"}, {87, ""}, {88, "Town Centre"},
                                                        {91, "LS1"}, {92, "6HD"}})));
  EXPECT_EQ(r.ownerBankFullName, "Northern Example Bank PLC");
  EXPECT_EQ(r.fullBranchTitle, "Northern Example Bank PLC, Leeds Briggate");
  EXPECT_EQ(r.property, "Bank House");
  EXPECT_EQ(r.street, "12 Briggate");
  EXPECT_EQ(r.locality, "Town Centre");  // an empty part adds no space
  EXPECT_EQ(r.postcode, "LS1 6HD");
}

// The digits are read as one decimal number. With the first digit 0 the value is written 11111,
// since a literal 011111 would be octal in C++.
struct Allowed {
  Office marks;
  int32_t digits;
};
class DisallowedMarks : public ::testing::TestWithParam<Allowed> {};

TEST_P(DisallowedMarks, TurnIntoTheAllowedDigits) {
  // A mark turns its own digit from 1 to 0: "cr" in field 28 clears the second and gives 101111.
  // Lower case is accepted. The digits do not follow the field numbers, as field 29 clears the
  // last digit and field 31 the third.
  EXPECT_EQ(only(line(with(plainOffice(), GetParam().marks))).bacsAllowed, GetParam().digits);
}

// The digits, in order: direct debits, bank giro credits, building-society
// credits, dividend and interest payments, direct debit instructions, claims
// for unpaid cheques.
INSTANTIATE_TEST_SUITE_P(Fields, DisallowedMarks,
                         ::testing::Values(Allowed{{}, 111111}, Allowed{{{27, "DR"}}, 11111},
                                           Allowed{{{28, "cr"}}, 101111}, Allowed{{{31, "Y"}}, 110111},
                                           Allowed{{{32, "DV"}}, 111011}, Allowed{{{33, "AU"}}, 111101},
                                           Allowed{{{29, "CU"}}, 111110},
                                           // life-office debits have no digit: ignored
                                           Allowed{{{30, "PR"}}, 111111},
                                           Allowed{{{27, "Y"}, {28, "Y"}, {29, "Y"}, {31, "Y"}, {32, "Y"}, {33, "Y"}}, 0}));

TEST(DirectoryFile, StatusCodesAreTheListedOnesInAnyCase) {
  // The match ignores case but the text is stored as written, so "a" stays "a". Fields 39 and 61
  // are here to show that their own codes pass, as only() fails on any error.
  EXPECT_EQ(only(line(with(plainOffice(), {{15, "a"}, {39, "D"}, {61, "N"}}))).bacsStatus, "a");
  // An empty status is allowed and stays empty.
  EXPECT_EQ(only(line(with(plainOffice(), {{15, ""}}))).bacsStatus, "");
}

TEST(DirectoryFile, TheSecondTelephoneOfAnIrishOfficeIsItsFax) {
  const Office phone2 = {{95, "021"}, {96, "4567890"}};
  // With status M, fields 95 and 96 go to the extension's second telephone, and the settlement
  // columns stay 0.
  const BranchRecord uk = only(line(with(plainOffice(), phone2)));
  int32_t std = 0;
  ASSERT_TRUE(qevbuild::diallingCodeValue("021", &std));
  EXPECT_EQ(uk.extension.StdCode2, std);
  EXPECT_EQ(uk.bacsSettlementSection, 0);
  // The same two fields now land in the settlement section and subsection, and the second
  // telephone must be left at 0, so the number is moved and not stored twice.
  const BranchRecord irish = only(line(with(plainOffice("900001"), with(phone2, {{15, "I"}}))));
  EXPECT_EQ(irish.extension.StdCode2, 0);
  EXPECT_EQ(irish.extension.Phone2, 0);
  EXPECT_EQ(irish.bacsSettlementSection, std);
  EXPECT_EQ(irish.bacsSettlementSubSection, 4567890);
}

TEST(DirectoryFile, IgnoredFieldsAreNotRead) {
  // Field 13 is 20 characters at most, field 34 has no size: neither is read.
  const BranchRecord r = only(line(with(plainOffice(), {{13, std::string(40, 'x')}, {34, "anything"}, {43, "NXEBGB20"}})));
  EXPECT_EQ(r.branchName, "Leeds Briggate");
}

TEST(DirectoryFile, TheOlderLayoutHasNoFasterPaymentsFields) {
  // Field 61 has no place in the older layout, so line() drops its "M" when it writes 82 fields.
  // The others move down by 14: 89 to 75 and 96 to 82.
  const Office office = with(plainOffice(), {{61, "M"}, {79, "Leeds Briggate"}, {89, "Leeds"}, {96, "4960123"}});
  const DirectoryFile d = parse(line(office, 82));
  // GoogleTest evaluates what follows << only when the check fails, so errors[0] is not touched
  // while the vector is empty.
  ASSERT_TRUE(d.directory.errors.empty()) << d.directory.errors[0];
  EXPECT_EQ(d.fields, 82u);
  const BranchRecord &r = d.directory.branches.at(0);
  EXPECT_EQ(r.extension.FPSStatus, ' ');
  EXPECT_EQ(r.town, "Leeds");
  EXPECT_EQ(r.extension.Phone2, 4960123);
  // The same office in the 96-field layout does give 'M', so the blank status above comes from the
  // layout and not from the test's data.
  EXPECT_EQ(only(line(office)).extension.FPSStatus, 'M');
}

TEST(DirectoryFile, AHeaderLineIsFoundAndSkipped) {
  std::string header;
  // The header is built from the table's own field names, so it follows the table when a name
  // changes.
  for (const qevbuild::DirectoryField &f : layout().fields) header += (header.empty() ? "" : "\t") + f.name;
  const DirectoryFile d = parse(header + "\n" + line(plainOffice()) + line(plainOffice("401277")));
  ASSERT_TRUE(d.directory.errors.empty()) << d.directory.errors[0];
  EXPECT_TRUE(d.header);
  EXPECT_EQ(d.directory.lines, (std::vector<long>{2, 3}));
  EXPECT_FALSE(parse(line(plainOffice())).header);
}

TEST(DirectoryFile, CarriageReturnsAndBlankLinesAreAccepted) {
  std::string crlf = line(plainOffice());
  // The carriage return goes in just before the final line break, which makes the line end in CR
  // LF.
  crlf.insert(crlf.size() - 1, "\r");
  const DirectoryFile d = parse("\xEF\xBB\xBF" + crlf + "\n" + line(plainOffice("401277")));
  ASSERT_TRUE(d.directory.errors.empty()) << d.directory.errors[0];
  EXPECT_EQ(d.directory.lines, (std::vector<long>{1, 3}));
}

struct BadFile {
  const char *what;
  // A std::string and not a char pointer, because two of the cases hold a NUL byte that would end
  // a C string early.
  std::string text, message;
};
class BadDirectoryFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadDirectoryFile, GetsItsOwnErrorAndNoBranches) {
  // One fault anywhere empties the whole result: several cases have a good first line, and its
  // branch must not be returned either. There must also be one error only, so a fault may not set
  // off others on its line.
  const DirectoryFile d = parse(GetParam().text);
  EXPECT_TRUE(d.directory.branches.empty());
  ASSERT_EQ(d.directory.errors.size(), 1u) << (d.directory.errors.empty() ? "" : d.directory.errors[0]);
  EXPECT_EQ(d.directory.errors[0], GetParam().message);
}

// Takes bytes off the end. A plain office's line ends in 17 tabs and a line break, so cutting 2
// leaves 95 fields without a line break, which the caller adds again. Cutting 40 leaves no line
// break at all, and the file counts as truncated. `less` must not exceed the length.
std::string cut(std::string s, size_t less) { return s.substr(0, s.size() - less); }

// Sizes count characters, not bytes: \xC3\x89IE is four bytes but three characters, one over field
// 10's size. Byte places in the UTF-8 errors count from 1, so the bad byte of "Caf\xE9" is byte 4.
// C0 AF is a two-byte form of "/", and ED A0 80 is the surrogate U+D800; both are refused though
// they follow the pattern of UTF-8. In joined_column_too_long the two parts pass alone, but 35 + 1
// + 30 makes 66 characters, over the column's 60, and the error names the first part, field 87.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadDirectoryFile,
    ::testing::Values(
        BadFile{"not_tab_delimited", "401276,NXEBGB20,XXX,,Leeds\n401277,NXEBGB20,XXX,,York\n",
                "t.txt:1: the file is not tab-delimited: its first line has no tab between fields"},
        BadFile{"neither_layout", "401276\tNXEBGB20\t0101\n",
                "t.txt:1: the line has 3 fields: neither the 96-field layout nor the older 82-field one"},
        BadFile{"wrong_field_count", line(plainOffice()) + cut(line(plainOffice("401277")), 2) + "\n",
                "t.txt:2: the line has 95 fields, the file's layout 96"},
        BadFile{"no_tab_on_a_line", line(plainOffice()) + "401277 NXEBGB20\n",
                "t.txt:2: the line has no tab: it is not a tab-delimited record"},
        BadFile{"truncated_last_line", line(plainOffice()) + cut(line(plainOffice("401277")), 40),
                "t.txt:2: the file ends inside this line, before its line break: it is truncated"},
        BadFile{"sort_code_of_five_digits", line(plainOffice("40127")),
                "t.txt:1:field 1 (sort_code): \"40127\" is not a sort code of six digits"},
        BadFile{"sort_code_with_a_letter", line(plainOffice("40127X")),
                "t.txt:1:field 1 (sort_code): \"40127X\" is not a sort code of six digits"},
        BadFile{"field_over_its_size", line(with(plainOffice(), {{5, std::string(28, 'A')}})),
                "t.txt:1:field 5 (short_branch_title): 28 characters, over its size of 27"},
        BadFile{"accented_field_counted_in_characters", line(with(plainOffice(), {{10, "\xC3\x89IE"}})),
                "t.txt:1:field 10 (ncb_country_code): 3 characters, over its size of 2"},
        BadFile{"unknown_status_code", line(with(plainOffice(), {{15, "X"}})),
                "t.txt:1:field 15 (bacs_status): unknown code \"X\": M, A, N or I, or empty"},
        BadFile{"unknown_chaps_status", line(with(plainOffice(), {{39, "M"}})),
                "t.txt:1:field 39 (chaps_gbp_status): unknown code \"M\": D, I or N, or empty"},
        BadFile{"unknown_disallowed_mark", line(with(plainOffice(), {{27, "CR"}})),
                "t.txt:1:field 27 (bacs_disallowed_dr): \"CR\" is not a disallowed mark: DR or Y, or empty"},
        BadFile{"nul_byte", line(with(plainOffice(), {{79, std::string("Leeds\0Briggate", 14)}})),
                "t.txt:1:field 79 (branch_name_or_place): holds a NUL byte"},
        BadFile{"nul_byte_in_an_ignored_field", line(with(plainOffice(), {{13, std::string("\0", 1)}})),
                "t.txt:1:field 13 (date_last_change): holds a NUL byte"},
        BadFile{"invalid_utf8", line(with(plainOffice(), {{79, "Caf\xE9"}})),
                "t.txt:1:field 79 (branch_name_or_place): is not UTF-8 text (byte 4)"},
        BadFile{"overlong_utf8", line(with(plainOffice(), {{79, "\xC0\xAF"}})),
                "t.txt:1:field 79 (branch_name_or_place): is not UTF-8 text (byte 1)"},
        BadFile{"utf8_surrogate", line(with(plainOffice(), {{79, "A\xED\xA0\x80"}})),
                "t.txt:1:field 79 (branch_name_or_place): is not UTF-8 text (byte 2)"},
        BadFile{"no_plain_form", line(with(plainOffice(), {{79, "Leeds \xE2\x82\xAC"}})),
                "t.txt:1:field 79 (branch_name_or_place): the character U+20AC has no form in the stored characters"},
        BadFile{"date_in_another_form", line(with(plainOffice(), {{16, "2021-02-01"}})),
                "t.txt:1:field 16 (bacs_date_last_change): \"2021-02-01\" is not a date written DD/MM/YYYY"},
        BadFile{"not_a_real_date", line(with(plainOffice(), {{17, "30/02/2021"}})),
                "t.txt:1:field 17 (bacs_date_closed): \"30/02/2021\" is not a real date"},
        BadFile{"joined_column_too_long", line(with(plainOffice(), {{87, std::string(35, 'A')}, {88, std::string(30, 'B')}})),
                "t.txt:1:field 87 (address_line_3): text of 66 characters is longer than the field's 60"},
        BadFile{"empty_file", "", "t.txt:1: the file is empty: it holds no office"}),
    [](const ::testing::TestParamInfo<BadFile> &i) { return std::string(i.param.what); });

TEST(DirectoryFile, EveryErrorIsReportedInLineOrder) {
  const DirectoryFile d = parse(line(with(plainOffice(), {{15, "X"}, {1, "1"}})) + line(plainOffice("401277")) +
                                cut(line(plainOffice("401278")), 2) + "\n" + line(with(plainOffice("401279"), {{6, "Other"}})));
  EXPECT_EQ(d.directory.errors,
            (std::vector<std::string>{
                "t.txt:1:field 15 (bacs_status): unknown code \"X\": M, A, N or I, or empty",
                "t.txt:3: the line has 95 fields, the file's layout 96",
                "t.txt:4:field 6 (bank_short_name): bank 0101 has the short name \"NORTHERN EXAMPLE\" on line 2"}));
}

TEST(DirectoryFile, NotesTellOfTransliterationsClosuresSubBranchesRedirectionsAndUnknownFields) {
  // The literal is split before the last "e" because a hex escape runs on through every hex digit,
  // and \x9Fe would be read as one number. The second line closes, redirects and marks a
  // sub-branch at once, to get three notes from one office.
  const DirectoryFile d = parse(line(with(plainOffice(), {{79, "Caf\xC3\xA9 Stra\xC3\x9F" "e"}, {75, "M"}})) +
                                line(with(plainOffice("401277"), {{4, "01"}, {17, "01/01/2024"}, {19, "401276"}, {75, "S"}})) +
                                line(with(plainOffice(""), {{2, "NXEBGB20"}})));
  ASSERT_TRUE(d.directory.errors.empty()) << d.directory.errors[0];
  // The office without a sort code gives a note and no error, so the other two are still returned.
  ASSERT_EQ(d.directory.branches.size(), 2u);
  EXPECT_EQ(d.directory.branches[0].branchName, "Cafe Strasse");
  std::vector<std::string> lines;
  for (const qevbuild::Note &n : d.notes) lines.push_back(qevbuild::noteLine(n));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "t.txt:1:field 79 (branch_name_or_place): \"Caf\xC3\xA9 Stra\xC3\x9F" "e\" is stored as \"CAFE STRASSE\"",
                       "t.txt:1:field 75 (branch_type_indicator): its meaning is not known; its values are stored as text",
                       "t.txt:2: a closed office (a deleted or closing date)",
                       "t.txt:2: a sub-branch record",
                       "t.txt:2: a redirected office",
                       "t.txt:3: an office without a sort code, left out: the data set is keyed by it"}));
  // Each alone in its kind: the summary is the notes themselves.
  EXPECT_EQ(qevbuild::noteSummary(d.notes), lines);
}

// The summary of many notes: a line per kind, in the order the kinds first
// occur, with the count and the first place.
TEST(DirectoryFile, NotesOfOneKindAreSummedUpWithTheirFirstPlace) {
  const DirectoryFile d =
      parse(line(with(plainOffice(), {{75, "M"}, {11, "X"}})) + line(with(plainOffice("401277"), {{17, "01/01/2024"}})) +
            line(with(plainOffice("401278"), {{17, "01/01/2024"}, {75, "S"}})) +
            line(with(plainOffice("401279"), {{17, "01/01/2024"}})));
  ASSERT_TRUE(d.directory.errors.empty()) << d.directory.errors[0];
  EXPECT_EQ(qevbuild::noteSummary(d.notes),
            (std::vector<std::string>{
                "2 fields whose meaning is not known, their values stored as text, the first at t.txt:1:field 11 "
                "(supervisory_body)",
                "3 closed offices (a deleted or closing date), the first at t.txt:2"}));
}

TEST(PlainText, AccentedLettersQuotesAndDashesHavePlainForms) {
  // The letters keep their case (ÿ gives y), and one letter may become two (Æ gives AE). Literals
  // are split wherever a hex digit follows an escape, as with the "d" of Łódź.
  const struct {
    const char *in, *out;
  } cases[] = {{"\xC3\x80\xC3\x87\xC3\x86\xC3\x98\xC3\xBF", "ACAEOy"},  // À Ç Æ Ø ÿ
               {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lodz"},                   // Łódź
               {"\xC5\x92" "uvre \xC4\xB2", "OEuvre IJ"},                  // Œ Ĳ
               {"St Mary\xE2\x80\x99s \xE2\x80\x93 East", "St Mary's - East"},
               {"plain", "plain"}};
  for (const auto &c : cases) {
    const qevbuild::PlainText t = qevbuild::plainText(c.in);
    EXPECT_EQ(t.fault, qevbuild::TextFault::None) << c.in;
    EXPECT_EQ(t.text, c.out);
    // The mark must be set exactly when the text changed, so "plain" must leave it unset.
    EXPECT_EQ(t.transliterated, std::string(c.in) != c.out);
  }
  // The multiplication sign is well-formed UTF-8 and only lacks a plain form, so its fault differs
  // from that of the two byte sequences below.
  EXPECT_EQ(qevbuild::plainText("\xC3\x97").fault, qevbuild::TextFault::NoPlainForm);  // ×
  EXPECT_EQ(qevbuild::plainText("\xF4\x90\x80\x80").fault, qevbuild::TextFault::InvalidUtf8);  // past U+10FFFF
  EXPECT_EQ(qevbuild::plainText("\xE2\x82").fault, qevbuild::TextFault::InvalidUtf8);          // cut short
}

// The sample's directory files compile to the data set of its CSV; the older
// layout's lacks only the Faster Payments fields.
qevbuild::DatasetImage compiled(const qevbuild::CompileInputs &in) {
  // A failed compile is recorded as a failure of the calling test, and the image is returned all
  // the same, so the comparisons after it still run.
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  EXPECT_TRUE(qevbuild::compileDataSet(in, &image, &errors)) << (errors.empty() ? "" : errors[0]);
  return image;
}

TEST(SampleDirectory, The96FieldFileGivesTheDataSetOfTheCsv) {
  qevbuild::CompileInputs csv = qevtest::sampleInputs(), directory = csv;
  // The branches may come from one source only, so the CSV is cleared before the directory is
  // named. The other inputs are the same copy, which leaves the source of the branches as the only
  // difference.
  directory.branches.clear();
  directory.directory = qevtest::sourceRoot() + "data/sample/directory_96.txt";
  const qevbuild::DatasetImage a = compiled(csv), b = compiled(directory);
  EXPECT_TRUE(a.bacs == b.bacs);
  EXPECT_TRUE(a.bacsi == b.bacsi);
}

TEST(SampleDirectory, The82FieldFileGivesItLessTheFasterPaymentsFields) {
  // The sample CSV with every FPS column emptied.
  qevtest::TempDir dir;
  std::string text, error;
  const qevbuild::CompileInputs sample = qevtest::sampleInputs();
  ASSERT_TRUE(qevbuild::readWholeFile(sample.branches, &text, &error));
  std::vector<qevbuild::CsvRow> rows;
  ASSERT_TRUE(qevbuild::parseCsv(text, "branches.csv", &rows, &error));
  std::string withoutFps;
  size_t emptied = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].fields.size(); ++c) {
      const std::string &column = rows[0].fields[c].text;
      // Row 0 holds the column names and is kept whole, or the columns could no longer be found.
      // The cells of later rows are matched to it by position.
      const bool fps = r > 0 && column.compare(0, 3, "FPS") == 0;
      // Counts the cells that really held something. The check for more than 1000 keeps the test
      // from passing on a sample without Faster Payments data.
      emptied += fps && !rows[r].fields[c].text.empty();
      // Every other cell is quoted again, so a comma or a quote inside a value does not shift the
      // columns.
      withoutFps += (c ? "," : "") + (fps ? std::string() : qevbuild::csvQuoted(rows[r].fields[c].text));
    }
    withoutFps += "\n";
  }
  EXPECT_GT(emptied, 1000u);
  qevtest::writeBytes(dir.file("branches.csv"), std::vector<uint8_t>(withoutFps.begin(), withoutFps.end()));
  qevbuild::CompileInputs csv = sample, older = sample;
  csv.branches = dir.file("branches.csv");
  older.branches.clear();
  older.directory = qevtest::sourceRoot() + "data/sample/directory_82.txt";
  const qevbuild::DatasetImage a = compiled(csv), b = compiled(older), full = compiled(sample);
  EXPECT_TRUE(a.bacs == b.bacs);
  EXPECT_TRUE(a.bacsi == b.bacsi);
  // The full sample must differ. Without this, the two equal images above would prove nothing
  // about the Faster Payments fields reaching the data set.
  EXPECT_FALSE(full.bacsi == b.bacsi);
}

TEST(SampleDirectory, ADirectoryNeedsItsLayoutTable) {
  // Only the directory is set. The compile has to stop at the missing table with one error that
  // tells the user which options supply it, and the image must stay empty.
  qevbuild::CompileInputs in;
  in.directory = qevtest::sourceRoot() + "data/sample/directory_96.txt";
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  EXPECT_FALSE(qevbuild::compileDataSet(in, &image, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("give --layout or --reference"), std::string::npos) << errors[0];
  EXPECT_TRUE(image.bacs.empty());
}

}  // namespace
