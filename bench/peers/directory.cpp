/*
 * Makes one large, repeatable branch directory and writes it in each form the comparison needs: a
 * CSV, the engine's data set compiled from that CSV by an external command, an SQLite database and
 * two lists of account pairs. generateBranches is the root of it all, and its fixed seeds let
 * another process rebuild the same rows in memory instead of reading them back. The lookups are
 * constants that hold only because generateBranches plants matching rows, so the two must change
 * together. writeDirectory runs the steps in order and stops at the first that fails.
 */
#include "directory.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "../generated_places.h"

namespace qevbench {

namespace {

// Chosen by place % 10, so a town gets the same county each time but not its real one: place 8,
// LONDON, gets NORFOLK.
const char *const kCounties[] = {"WEST YORKSHIRE", "NORTH YORKSHIRE", "EAST RIDING", "SOUTH YORKSHIRE", "DEVON",
                                 "GREATER LONDON", "MERSEYSIDE", "GLAMORGAN", "NORFOLK", "SUFFOLK"};
// In the order of kBanks, since one index picks from both.
const char *const kBankShort[] = {"NORTHERN EX", "SOUTHERN TR", "WESTERN CB", "EASTERN SAV",
                                  "MIDLAND MUT", "HIGHLAND",    "ISLAND",     "COASTAL BS"};

std::string source(const char *relative) { return std::string(QEV_SOURCE_DIR) + "/" + relative; }

// The sort codes and accounts of the weight table's published cases.
std::vector<AccountPair> publishedCases() {
  // A file that cannot be opened gives an empty list and no message.
  std::ifstream in(source("data/reference/modulus/published_cases.tsv"));
  std::vector<AccountPair> pairs;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    AccountPair p;
    // Takes the first two tab-separated columns and ignores the rest; a line without a second
    // column is passed over.
    if (std::getline(fields, p.sortCode, '\t') && std::getline(fields, p.accountNo, '\t')) pairs.push_back(p);
  }
  return pairs;
}

// Quotes a value only when it holds a comma or a quote, doubling inner quotes. Full titles need
// it: SOUTHERN TRUST, LEEDS would otherwise split into two columns.
std::string csvField(const std::string &v) {
  if (v.find_first_of(",\"") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Only the three title fields go through csvField. The others come from lists and numbers without
// commas or quotes; a bank or street name with a comma would need it too.
bool writeCsv(const std::vector<Branch> &branches, const std::string &path) {
  std::ofstream out(path);
  out << "SortCode,BankBIC,BranchBIC,ShortBranchTitle,BranchName,FullBranchTitle,OwnerBankShortName,"
         "OwnerBankFullName,OwnerBankCode,Street,Town,County,Postcode,STDCode,Phone,BACSStatus,"
         "BACSSettlementBankCode\n";
  for (const Branch &b : branches) {
    out << b.sortCode << ',' << b.bankBIC << ',' << b.branchBIC << ',' << csvField(b.shortTitle) << ','
        << csvField(b.branchName) << ',' << csvField(b.fullTitle) << ',' << b.bankShortName << ','
        << b.bankFullName << ',' << b.bankCode << ',' << b.street << ',' << b.town << ',' << b.county << ','
        << b.postcode << ',' << b.stdCode << ',' << b.phone << ",M," << b.bankCode << '\n';
  }
  return static_cast<bool>(out);
}

bool writePairs(const std::vector<AccountPair> &pairs, const std::string &path) {
  std::ofstream out(path);
  for (const AccountPair &p : pairs) out << p.sortCode << ',' << p.accountNo << '\n';
  return static_cast<bool>(out);
}

}  // namespace

std::vector<Branch> generateBranches() {
  // The set drops sort codes that repeat among the published cases and hands the codes back in
  // ascending order, which becomes the order of the branches.
  std::set<int> codes;
  // Leading zeros are lost here and come back with %06d below: "089999" is held as 89999.
  for (const AccountPair &p : publishedCases()) codes.insert(std::atoi(p.sortCode.c_str()));
  codes.insert(300017);  // the sort code of lookups()
  // 49999 is prime to 10^6: every code at most once, spread over the range;
  // codes below 002700 are left out (the direct index cannot find them all).
  for (long i = 0; static_cast<int>(codes.size()) < kBranches; ++i) {
    // i = 0 gives 17, which is skipped, and i = 1 gives 50016. The product passes the range of a
    // 32-bit int before the set is full, hence the long. A code already present does not grow the
    // set, so the loop ends at exactly kBranches.
    const int code = static_cast<int>((i * 49999 + 17) % 1000000);
    if (code < 2700) continue;
    codes.insert(code);
  }
  // Every field draws from this one sequence, so adding, removing or moving a draw changes the
  // rows after it. Directories written earlier would then no longer match.
  std::mt19937 rng(12345);
  std::vector<Branch> branches;
  branches.reserve(codes.size());
  int n = 0;
  for (int code : codes) {
    Branch b;
    char sc[8];
    std::snprintf(sc, sizeof sc, "%06d", code);
    // A single draw fixes town, postcode area and dialling code, which keeps them consistent
    // within a branch.
    const unsigned place = rng() % 36, bank = rng() % 8;
    b.sortCode = sc;
    b.bankBIC = kBICs[bank];
    b.branchBIC = "XXX";
    b.shortTitle = kTowns[place];
    b.branchName = std::string(kStreets[rng() % 10]) + " " + std::to_string(n++ % 97);
    b.fullTitle = std::string(kBanks[bank]) + ", " + kTowns[place];
    b.bankShortName = kBankShort[bank];
    b.bankFullName = kBanks[bank];
    b.bankCode = std::to_string(4000 + bank);
    b.street = std::to_string(1 + rng() % 200) + " " + kStreets[rng() % 10];
    b.town = kTowns[place];
    b.county = kCounties[place % 10];
    b.postcode = std::string(kAreas[place]) + std::to_string(1 + rng() % 20) + " " + std::to_string(rng() % 10) +
                 kUnits[rng() % 20] + kUnits[rng() % 20];
    b.stdCode = "0" + std::to_string(kStdCodes[place]);
    b.phone = std::to_string(2000000 + rng() % 7000000);
    branches.push_back(b);
  }
  // One postcode shared by a few branches, for the postcode lookups.
  for (size_t i = 50000; i < branches.size() && i < 50000 + 5 * 997; i += 997) branches[i].postcode = "LS1 6HD";
  return branches;
}

// Each value leans on generateBranches: 300017 is inserted by hand, "LS1 6HD" is given to five
// branches from index 50000 on, and the bank is kBanks[1]. "ZQXJ" must stay out of the generated
// text.
Lookups lookups() {
  Lookups l;
  l.sortCode = "30-00-17";
  l.postcode = "LS1 6HD";
  l.bankName = "SOUTHERN TRUST";
  l.noMatch = "ZQXJ";
  return l;
}

std::vector<AccountPair> weightTablePairs() { return publishedCases(); }

// Sort codes come from the directory but the accounts are any eight digits, so both valid and
// invalid pairs are to be expected. `branches` must not be empty, as its size is the divisor.
std::vector<AccountPair> directoryPairs(const std::vector<Branch> &branches, size_t count) {
  std::mt19937 rng(7);
  std::vector<AccountPair> pairs;
  pairs.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char acc[16];
    std::snprintf(acc, sizeof acc, "%08u", static_cast<unsigned>(rng() % 100000000u));
    pairs.push_back({branches[rng() % branches.size()].sortCode, acc});
  }
  return pairs;
}

bool writeSqlite(const std::vector<Branch> &branches, const std::string &path) {
  // A database left from an earlier run would make CREATE TABLE fail.
  std::remove(path.c_str());
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot make %s\n", path.c_str());
    return false;
  }
  // With journal and syncing off a crash can ruin the file, which is acceptable as it can be made
  // again. The FTS5 table keeps only its index and reads the text from branch by id. BEGIN puts
  // all the inserts in one transaction instead of one each.
  const char *schema =
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
      "CREATE TABLE branch(id INTEGER PRIMARY KEY, sortcode TEXT NOT NULL, bank_bic TEXT, branch_bic TEXT,"
      " short_title TEXT, branch_name TEXT, full_title TEXT, bank_short TEXT, bank_name TEXT, bank_code TEXT,"
      " street TEXT, town TEXT, county TEXT, postcode TEXT, postcode_key TEXT, std_code TEXT, phone TEXT);"
      "CREATE VIRTUAL TABLE branch_text USING fts5(bank_name, branch_name, short_title, street, town, postcode,"
      " content='branch', content_rowid='id');"
      "BEGIN;";
  char *error = nullptr;
  if (sqlite3_exec(db, schema, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt *insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO branch(sortcode, bank_bic, branch_bic, short_title, branch_name, full_title,"
                     " bank_short, bank_name, bank_code, street, town, county, postcode, postcode_key, std_code,"
                     " phone) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     -1, &insert, nullptr);
  for (const Branch &b : branches) {
    // The postcode without spaces, "LS16HD" for "LS1 6HD". A query on postcode_key has to strip
    // its value in the same way.
    std::string key;
    for (char c : b.postcode)
      if (c != ' ') key += c;
    // Must follow the column order of the INSERT, since values are bound by position; SQLite
    // counts parameters from 1, hence i + 1.
    const std::string *values[] = {&b.sortCode, &b.bankBIC,  &b.branchBIC,    &b.shortTitle,   &b.branchName,
                                   &b.fullTitle, &b.bankShortName, &b.bankFullName, &b.bankCode,  &b.street,
                                   &b.town,      &b.county,        &b.postcode,     &key,         &b.stdCode,
                                   &b.phone};
    for (int i = 0; i < 16; ++i) sqlite3_bind_text(insert, i + 1, values[i]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    // A statement that has been stepped has to be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // Building the indexes after the rows is cheaper than updating them at each insert. Sortcode as
  // second column lets a search ordered by it stop at the first entry without sorting. Nothing was
  // inserted into branch_text, so 'rebuild' is what fills it.
  const char *indexes =
      "COMMIT;"
      "CREATE UNIQUE INDEX branch_sortcode ON branch(sortcode);"
      "CREATE INDEX branch_postcode ON branch(postcode_key, sortcode);"
      "CREATE INDEX branch_bank ON branch(bank_name, sortcode);"
      "INSERT INTO branch_text(branch_text) VALUES ('rebuild');"
      "ANALYZE;";
  const bool ok = sqlite3_exec(db, indexes, nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) {
    std::fprintf(stderr, "sqlite: %s\n", error);
    sqlite3_free(error);
  }
  sqlite3_close(db);
  return ok;
}

void tuneSqlite(sqlite3 *db) {
  sqlite3_exec(db, "PRAGMA mmap_size=1073741824; PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
}

bool writeDirectory(const std::string &dir, const std::string &qevbuild) {
  // The result is ignored because the folder may exist already; if it could not be made, writing
  // the CSV fails next.
  mkdir(dir.c_str(), 0755);
  const std::vector<Branch> branches = generateBranches();
  if (!writeCsv(branches, dir + "/branches.csv")) {
    std::fprintf(stderr, "cannot write %s/branches.csv\n", dir.c_str());
    return false;
  }
  // The CSV must be complete by now, as the command reads it. Single quotes keep paths with spaces
  // in one piece.
  const std::string command = "'" + qevbuild + "' compile --branches '" + dir + "/branches.csv' --cards '" +
                              source("data/reference/cards/ranges.csv") + "' --reference '" +
                              source("data/reference") + "' '" + dir + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
  }
  return writeSqlite(branches, dir + "/branches.db") && writePairs(weightTablePairs(), dir + "/weight_pairs.txt") &&
         writePairs(directoryPairs(branches, 100000), dir + "/directory_pairs.txt");
}

}  // namespace qevbench
