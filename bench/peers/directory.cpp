/*
 * Builds a made-up branch directory in one of three shapes and writes the same rows in two forms:
 * a CSV compiled by the qevbuild program and an indexed SQLite database. writeDirectory drives it:
 * generateBranches makes the rows in memory, and the writers then put them, with lists of sort
 * code and account pairs, into the target directory. The generators draw from fixed seeds, so the
 * order of the draws is part of the data. The shape's name is stored in shape.txt, from which
 * shapeOf lets a later process choose the matching lookups().
 */
#include "directory.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "../generated_places.h"

namespace qevbench {

namespace {

const char *const kCounties[] = {"WEST YORKSHIRE", "NORTH YORKSHIRE", "EAST RIDING", "SOUTH YORKSHIRE", "DEVON",
                                 "GREATER LONDON", "MERSEYSIDE", "GLAMORGAN", "NORFOLK", "SUFFOLK"};
// Runs parallel to kBanks and kBICs: one index picks the short name, full name and BIC of a bank,
// so the three must keep the same order.
const char *const kBankShort[] = {"NORTHERN EX", "SOUTHERN TR", "WESTERN CB", "EASTERN SAV",
                                  "MIDLAND MUT", "HIGHLAND",    "ISLAND",     "COASTAL BS"};

std::string source(const char *relative) { return std::string(QEV_SOURCE_DIR) + "/" + relative; }

// The sort codes and accounts of the weight table's published cases.
std::vector<AccountPair> publishedCases() {
  std::ifstream in(source("data/reference/modulus/published_cases.tsv"));
  std::vector<AccountPair> pairs;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    AccountPair p;
    // A line without both fields is skipped and further columns are ignored. A file that cannot be
    // opened gives an empty list.
    if (std::getline(fields, p.sortCode, '\t') && std::getline(fields, p.accountNo, '\t')) pairs.push_back(p);
  }
  return pairs;
}

// Quotes a value only if it holds a comma or a quote, and doubles inner quotes: A, B becomes "A,
// B" with the quotes around it.
std::string csvField(const std::string &v) {
  if (v.find_first_of(",\"") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

bool writeCsv(const std::vector<Branch> &branches, const std::string &path) {
  std::ofstream out(path);
  out << "SortCode,SubBranchSuffix,BankBIC,BranchBIC,ShortBranchTitle,BranchName,FullBranchTitle,OwnerBankShortName,"
         "OwnerBankFullName,OwnerBankCode,Street,Town,County,Postcode,STDCode,Phone,BACSStatus,"
         "BACSSettlementBankCode\n";
  // The order must follow the header. fullTitle always needs csvField, since branchAt puts a comma
  // between bank and town; the fields written bare must hold none. bankCode goes out twice, as
  // owner bank code and as settlement bank code.
  for (const Branch &b : branches) {
    out << b.sortCode << ',' << b.suffix << ',' << b.bankBIC << ',' << b.branchBIC << ',' << csvField(b.shortTitle) << ','
        << csvField(b.branchName) << ',' << csvField(b.fullTitle) << ',' << b.bankShortName << ','
        << b.bankFullName << ',' << b.bankCode << ',' << b.street << ',' << b.town << ',' << b.county << ','
        << b.postcode << ',' << b.stdCode << ',' << b.phone << ',' << b.status << ',' << b.bankCode << '\n';
  }
  return static_cast<bool>(out);
}

bool writePairs(const std::vector<AccountPair> &pairs, const std::string &path) {
  std::ofstream out(path);
  for (const AccountPair &p : pairs) out << p.sortCode << ',' << p.accountNo << '\n';
  return static_cast<bool>(out);
}

}  // namespace

const char *shapeName(Shape shape) {
  switch (shape) {
    case Shape::Prefixes: return "prefixes";
    case Shape::Skewed: return "skewed";
    default: return "spread";
  }
}

// Leaves *shape untouched when no name matches; shapeOf relies on this to keep its default.
bool shapeNamed(const std::string &name, Shape *shape) {
  for (Shape s : kShapes)
    if (name == shapeName(s)) {
      *shape = s;
      return true;
    }
  return false;
}

// Falls back to Spread when shape.txt is missing, empty or holds an unknown name.
Shape shapeOf(const std::string &dir) {
  std::ifstream in(dir + "/shape.txt");
  std::string name;
  Shape shape = Shape::Spread;
  if (in >> name) shapeNamed(name, &shape);
  return shape;
}

namespace {

// Bounds of the random indexes: the town, area and dialling code tables need at least kPlaces
// entries, the bank tables at least kBanks8.
constexpr int kPlaces = 36, kBanks8 = 8;

// The sort codes every shape has: the published cases' and that of lookups().
std::set<int> requiredCodes() {
  std::set<int> codes;
  // As numbers the codes lose their leading zeros ("089999" becomes 89999), which code6 puts back;
  // the set drops repeats.
  for (const AccountPair &p : publishedCases()) codes.insert(std::atoi(p.sortCode.c_str()));
  codes.insert(300017);
  return codes;
}

// `count` codes at most, spread over the range: 49999 is prime to 10^6, so
// every code comes at most once; codes below 002700 are left out (the direct
// index cannot find them all) and so is 300018 (lookups().noSortCode).
std::set<int> spreadCodes(size_t count) {
  std::set<int> codes = requiredCodes();
  // Runs until the set is full, not for a fixed number of steps, since skipped codes and those
  // already required add nothing. Step 0 gives 17, which is skipped, step 1 gives 50016, and step
  // 21 has wrapped round to 49996, so each lap falls 20 below the last. The required codes are in
  // the set already and do not pass the filter.
  for (long i = 0; codes.size() < count; ++i) {
    const int code = static_cast<int>((i * 49999 + 17) % 1000000);
    if (code < 2700 || code == 300018) continue;
    codes.insert(code);
  }
  return codes;
}

std::string code6(int code) {
  char sc[16];
  std::snprintf(sc, sizeof sc, "%06d", code);
  return sc;
}

// A place drawn with weight 1 / (rank + 1).
unsigned zipf(std::mt19937 &rng, unsigned n) {
  // Takes a point on a line of length total and walks off one weight after another. With n = 3 the
  // weights are 1, 0.5 and 0.333; a point at 1.2 leaves 0.2, then -0.3, so rank 1 is returned. n
  // must be at least 1.
  double total = 0;
  for (unsigned i = 0; i < n; ++i) total += 1.0 / (i + 1);
  double x = std::uniform_real_distribution<double>(0, total)(rng);
  for (unsigned i = 0; i < n; ++i) {
    x -= 1.0 / (i + 1);
    if (x < 0) return i;
  }
  // Reached only if rounding leaves x at or just above zero after the last weight.
  return n - 1;
}

// The fields every shape fills alike, for a branch at `place` of bank
// `bank` (names and codes given), the n-th generated.
Branch branchAt(std::mt19937 &rng, int code, unsigned place, const std::string &bankFull, const std::string &bankShort,
                const std::string &bic, int bankCode, int n) {
  // Every draw here advances the caller's generator, so adding, dropping or moving one changes all
  // later branches of the shape. suffix and status are not set; skewedBranches fills them in
  // afterwards.
  Branch b;
  b.sortCode = code6(code);
  b.bankBIC = bic;
  b.branchBIC = "XXX";
  b.shortTitle = kTowns[place];
  b.branchName = std::string(kStreets[rng() % 10]) + " " + std::to_string(n % 97);
  b.fullTitle = bankFull + ", " + kTowns[place];
  b.bankShortName = bankShort;
  b.bankFullName = bankFull;
  b.bankCode = std::to_string(bankCode);
  b.street = std::to_string(1 + rng() % 200) + " " + kStreets[rng() % 10];
  b.town = kTowns[place];
  b.county = kCounties[place % 10];
  b.postcode = std::string(kAreas[place]) + std::to_string(1 + rng() % 20) + " " + std::to_string(rng() % 10) +
               kUnits[rng() % 20] + kUnits[rng() % 20];
  b.stdCode = "0" + std::to_string(kStdCodes[place]);
  // 2000000 to 8999999, so always seven digits.
  b.phone = std::to_string(2000000 + rng() % 7000000);
  return b;
}

std::vector<Branch> spreadBranches() {
  const std::set<int> codes = spreadCodes(kBranches);
  std::mt19937 rng(12345);
  std::vector<Branch> branches;
  branches.reserve(codes.size());
  int n = 0;
  // The set iterates in ascending order, so the branches come out sorted by sort code, one to a
  // code.
  for (int code : codes) {
    const unsigned place = rng() % kPlaces, bank = rng() % kBanks8;
    branches.push_back(branchAt(rng, code, place, kBanks[bank], kBankShort[bank], kBICs[bank], 4000 + bank, n++));
  }
  return branches;
}

// 24 banks "UNITED KINGDOM COUNTIES BANK OF " and a town; every postcode in
// LS1 to LS6; codes dense from 100000 on.
std::vector<Branch> prefixBranches() {
  std::set<int> codes = requiredCodes();
  for (int code = 100000; codes.size() < static_cast<size_t>(kBranches); ++code) codes.insert(code);
  std::mt19937 rng(23456);
  std::vector<Branch> branches;
  branches.reserve(codes.size());
  int n = 0;
  for (int code : codes) {
    const unsigned place = rng() % kPlaces, bank = rng() % 24;
    char bic[9];
    // Eight characters and the terminator fill bic exactly. Bank 21 gives UKCVGB2B: the first
    // letter is unique to the bank, the last repeats after 20.
    std::snprintf(bic, sizeof bic, "UKC%cGB2%c", 'A' + bank, 'A' + bank % 20);
    // bank picks the town in the bank's name and place the town of the branch, so the two usually
    // differ.
    Branch b = branchAt(rng, code, place, std::string("UNITED KINGDOM COUNTIES BANK OF ") + kTowns[bank],
                        std::string("UKC BANK ") + std::string(kTowns[bank]).substr(0, 10), bic, 4100 + bank, n++);
    // Replaces the postcode branchAt made; the draws spent on that one still count in the
    // sequence.
    b.postcode = "LS" + std::to_string(1 + rng() % 6) + " " + std::to_string(rng() % 10) + kUnits[rng() % 20] +
                 kUnits[rng() % 20];
    branches.push_back(b);
  }
  return branches;
}

// Towns and banks by 1/rank; one to four branches a code, every tenth code
// with an Irish branch (BACS status I) after its UK ones.
std::vector<Branch> skewedBranches() {
  std::mt19937 rng(34567);
  const std::set<int> codes = spreadCodes(40000);
  std::vector<Branch> branches;
  branches.reserve(kBranches);
  int n = 0, k = 0;
  size_t left = codes.size();
  for (int code : codes) {
    // Leave room for one branch of every code still to come.
    const size_t room = static_cast<size_t>(kBranches) - branches.size() - (left - 1);
    // One to four branches, cut to the room left. With 10 rows free and 8 codes to go, this one
    // included, room is 10 - 7 = 3, so a draw of 4 becomes 3. The total thus stays within
    // kBranches, provided that is no smaller than the number of codes; otherwise the unsigned
    // subtraction for room would wrap.
    const size_t count = std::max<size_t>(1, std::min<size_t>(1 + rng() % 4, room));
    --left;
    const unsigned bank = zipf(rng, kBanks8);
    for (size_t i = 0; i < count; ++i) {
      const unsigned place = zipf(rng, kPlaces);
      Branch b = branchAt(rng, code, place, kBanks[bank], kBankShort[bank], kBICs[bank], 4000 + bank, n++);
      // The last two of six digits: the third branch of a code, i = 2, gets "02".
      b.suffix = code6(static_cast<int>(i)).substr(4);
      // Only the last branch of a code with several is marked, so a tenth code that drew a single
      // branch has no Irish one.
      if (k % 10 == 9 && i + 1 == count && count > 1) b.status = "I";
      branches.push_back(b);
    }
    ++k;
  }
  return branches;
}

}  // namespace

// The shared postcode goes to at most five rows, 50000, 50997, 51994, 52991 and 53988, and is the
// one lookups() asks for.
std::vector<Branch> generateBranches(Shape shape) {
  std::vector<Branch> branches = shape == Shape::Prefixes ? prefixBranches()
                                 : shape == Shape::Skewed ? skewedBranches()
                                                          : spreadBranches();
  // One postcode shared by a few branches, for the postcode lookups.
  for (size_t i = 50000; i < branches.size() && i < 50000 + 5 * 997; i += 997) branches[i].postcode = "LS1 6HD";
  return branches;
}

// These values are tied to the generators: requiredCodes adds 300017, spreadCodes leaves out
// 300018, and the bank name depends on the shape because prefixBranches uses its own set of names.
// Change them together.
Lookups lookups(Shape shape) {
  Lookups l;
  l.sortCode = "30-00-17";
  l.postcode = "LS1 6HD";
  l.bankName = shape == Shape::Prefixes ? "UNITED KINGDOM COUNTIES BANK OF YORK" : "SOUTHERN TRUST";
  l.noMatch = "ZQXJ";
  l.noSortCode = "300018";
  l.freeText = "PARK ROAD 0";
  l.extraAndName = "LEEDS,MARKET";
  return l;
}

std::vector<AccountPair> weightTablePairs() { return publishedCases(); }

// branches must not be empty, as its size is the divisor of the draw. The draw is over branches,
// so a code with four of them is four times as likely as a code with one. Accounts are padded to
// eight digits.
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
  // An old database would make CREATE TABLE fail.
  std::remove(path.c_str());
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot make %s\n", path.c_str());
    return false;
  }
  // The closing BEGIN puts all the inserts into one transaction, which the COMMIT in indexes ends.
  // branch_text keeps only the search index and reads its column text from branch by id, so
  // inserting rows into branch does not fill it.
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
    // The postcode without spaces, "LS1 6HD" as "LS16HD"; a query on postcode_key must strip its
    // value the same way.
    std::string key;
    for (char c : b.postcode)
      if (c != ' ') key += c;
    // Must match the column list of the INSERT in order and number, as must the 16 below.
    // Parameters count from 1, hence i + 1.
    const std::string *values[] = {&b.sortCode, &b.bankBIC,  &b.branchBIC,    &b.shortTitle,   &b.branchName,
                                   &b.fullTitle, &b.bankShortName, &b.bankFullName, &b.bankCode,  &b.street,
                                   &b.town,      &b.county,        &b.postcode,     &key,         &b.stdCode,
                                   &b.phone};
    for (int i = 0; i < 16; ++i) sqlite3_bind_text(insert, i + 1, values[i]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    // A stepped statement must be reset before it can be bound and run for the next row.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // Runs after the load because 'rebuild' reads the rows from branch, and ANALYZE needs both rows
  // and indexes for its statistics. The second column of the postcode and bank indexes lets a
  // query for one key ordered by sortcode go without a sort.
  const char *indexes =
      "COMMIT;"
      "CREATE INDEX branch_sortcode ON branch(sortcode);"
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

// Both settings belong to the connection and are not stored in the file, so this is called after
// each open. Their results are ignored, since they affect speed and locking, not answers.
void tuneSqlite(sqlite3 *db) {
  sqlite3_exec(db, "PRAGMA mmap_size=1073741824; PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
}

bool writeDirectory(const std::string &dir, const std::string &qevbuild, Shape shape) {
  // The result is ignored so that an existing directory can be reused; if it could not be made,
  // writing the CSV fails next.
  mkdir(dir.c_str(), 0755);
  const std::vector<Branch> branches = generateBranches(shape);
  if (!writeCsv(branches, dir + "/branches.csv")) {
    std::fprintf(stderr, "cannot write %s/branches.csv\n", dir.c_str());
    return false;
  }
  // The compiler reads the CSV just written, so that must come first. The single quotes keep paths
  // with spaces whole in the shell.
  const std::string command = "'" + qevbuild + "' compile --branches '" + dir + "/branches.csv' --cards '" +
                              source("data/reference/cards/ranges.csv") + "' --reference '" +
                              source("data/reference") + "' '" + dir + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
  }
  std::ofstream named(dir + "/shape.txt");
  named << shapeName(shape) << '\n';
  // Stops at the first step that fails and leaves the files already written in place.
  return static_cast<bool>(named) && writeSqlite(branches, dir + "/branches.db") &&
         writePairs(weightTablePairs(), dir + "/weight_pairs.txt") &&
         writePairs(directoryPairs(branches, 100000), dir + "/directory_pairs.txt");
}

}  // namespace qevbench
