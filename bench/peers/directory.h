// The generated directory the peer comparison runs on: 99,997 branches (the
// most a data set holds), every sort code of the weight table's published
// cases among them, written as a branch directory CSV, compiled with
// qevbuild, and the same rows held in SQLite.  Everything is made the same
// on every run.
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
struct Branch {
  std::string sortCode, bankBIC, branchBIC, shortTitle, branchName, fullTitle, bankShortName, bankFullName,
      bankCode, street, town, county, postcode, stdCode, phone;
};

struct AccountPair {
  std::string sortCode, accountNo;
};

// The lookups the comparison times, each one present in the directory.
struct Lookups {
  std::string sortCode;   // "30-00-17" style
  std::string postcode;   // a postcode of several branches
  std::string bankName;   // the full name of one of the banks
  std::string noMatch;    // free text found in no branch
};

std::vector<Branch> generateBranches();
Lookups lookups();

// The published test cases of the weight table, and random accounts at
// generated branches.
std::vector<AccountPair> weightTablePairs();
std::vector<AccountPair> directoryPairs(const std::vector<Branch> &branches, size_t count);

// Writes in `dir` (made when missing): branches.csv, the data set compiled
// from it by `qevbuild` (bacs.qev, bacsi.qev), branches.db (SQLite) and the
// account pairs (weight_pairs.txt, directory_pairs.txt: "sortcode,account"
// lines).  False, with a message on stderr, when a step fails.
bool writeDirectory(const std::string &dir, const std::string &qevbuild);

// A reader's tuning of a connection to the SQLite copy: the whole file
// memory-mapped, and its lock taken once and kept (without that every
// statement takes and drops the lock, some 11 us a query here).
void tuneSqlite(sqlite3 *db);

// The SQLite copy of `branches` in `path`: an indexed table and an FTS5 table.
bool writeSqlite(const std::vector<Branch> &branches, const std::string &path);

}  // namespace qevbench

#endif
