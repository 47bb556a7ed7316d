// The generated directories the peer comparison and the limits run on:
// 99,997 branches (the most a data set holds), every sort code of the
// weight table's published cases among them, written as a branch directory
// CSV, compiled with qevbuild, and the same rows held in SQLite.
// Everything is made the same on every run.  Three shapes:
//   spread    one branch a sort code, codes spread over the whole range, 36
//             towns and 8 banks drawn evenly (the peer comparison's own);
//   prefixes  24 banks whose names share a 32-character prefix, every
//             branch in one of six postcode districts (LS1 to LS6), sort
//             codes dense from 100000 on;
//   skewed    towns and banks drawn with a 1/rank (Zipf) weight, one to four
//             branches a sort code (suffixes 00 to 03), every tenth code
//             with an Irish branch among them (BACS status I).
#ifndef QEV_BENCH_PEERS_DIRECTORY_H
#define QEV_BENCH_PEERS_DIRECTORY_H

#include <string>
#include <vector>

struct sqlite3;

namespace qevbench {

// The most a data set holds (record keys stop at 99999: the version record
// and the end marker take two, and keys count from 1).
constexpr int kBranches = 99997;

// The fields of a generated branch the searches look at.
enum class Shape { Spread, Prefixes, Skewed };
constexpr Shape kShapes[] = {Shape::Spread, Shape::Prefixes, Shape::Skewed};
const char *shapeName(Shape shape);
// False when `name` names no shape.
bool shapeNamed(const std::string &name, Shape *shape);
// The shape a directory folder was generated in (its shape.txt; spread when
// it has none).
Shape shapeOf(const std::string &dir);

struct Branch {
  std::string suffix = "00", status = "M";
  std::string sortCode, bankBIC, branchBIC, shortTitle, branchName, fullTitle, bankShortName, bankFullName,
      bankCode, street, town, county, postcode, stdCode, phone;
};

struct AccountPair {
  std::string sortCode, accountNo;
};

// The lookups the comparison times, each one present in the directory.
struct Lookups {
  std::string sortCode;    // "30-00-17" style
  std::string postcode;    // a postcode of several branches
  std::string bankName;    // the full name of one of the banks
  std::string noMatch;     // free text found in no branch
  std::string noSortCode;  // six digits that are no branch's sort code
  std::string freeText;    // a common free text (some hundred hits)
  std::string extraAndName;  // "TOWN,STREET": free text before the comma, a branch name after
};

std::vector<Branch> generateBranches(Shape shape = Shape::Spread);
Lookups lookups(Shape shape = Shape::Spread);

// The published test cases of the weight table, and random accounts at
// generated branches.
std::vector<AccountPair> weightTablePairs();
std::vector<AccountPair> directoryPairs(const std::vector<Branch> &branches, size_t count);

// Writes in `dir` (made when missing): branches.csv, the data set compiled
// from it by `qevbuild` (bacs.qev, bacsi.qev, bacsx.qev), branches.db
// (SQLite), the account pairs (weight_pairs.txt, directory_pairs.txt:
// "sortcode,account" lines) and shape.txt (the shape's name).  False, with a
// message on stderr, when a step fails.
bool writeDirectory(const std::string &dir, const std::string &qevbuild, Shape shape = Shape::Spread);

// A reader's tuning of a connection to the SQLite copy: the whole file
// memory-mapped, and its lock taken once and kept (without that every
// statement takes and drops the lock, some 11 us a query here).
void tuneSqlite(sqlite3 *db);

// The SQLite copy of `branches` in `path`: an indexed table and an FTS5 table.
bool writeSqlite(const std::vector<Branch> &branches, const std::string &path);

}  // namespace qevbench

#endif
