// Fresh-process figures for bench/run.sh, one question a process:
//   bench_peers_cold generate DIR [SHAPE]  the generated directory (see directory.h; spread unless told)
//   bench_peers_cold batch-input FILE    1,000,000 "sortcode,account" lines at the sample's sort codes
//   bench_peers_cold engine KIND DIR     open the data set and answer one KIND of search
//   bench_peers_cold sqlite KIND DIR     the same of SQLite (open, then one query)
// KIND: sortcode, postcode, postcode-directive, bankname, freetext, validate,
// or all (every kind of search in turn, then the memory figures).  Prints one
// line: the milliseconds from before the open to after the answer, the
// resident size, the private (anonymous) memory and the heap in use after it.
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "directory.h"
#include "qevbank.h"

namespace {

// A figure of /proc/self/status or smaps_rollup ("VmRSS:" and the like), in kB.
long procKb(const char *file, const char *key) {
  std::ifstream in(file);
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
  return -1;
}

long runSearch(const char *lookup, bool all) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::snprintf(q.lookup, sizeof q.lookup, "%s", lookup);
  long flags = 0;
  long r = BankGetFirst(&q, &flags), found = r == QEV_OK;
  while (all && (r == QEV_OK || r == QEV_SEARCH_MORE)) {
    r = BankGetNext();
    found += r == QEV_OK;
  }
  return found;
}

long runValidate(const char *sortCode, const char *account) {
  long flags = 0, type = 0, need = 0;
  char sc[QEV_TEXT_SIZE], acc[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE] = "", iban[QEV_TEXT_SIZE] = "",
      country[QEV_TEXT_SIZE];
  std::snprintf(sc, sizeof sc, "%s", sortCode);
  std::snprintf(acc, sizeof acc, "%s", account);
  return ValidateAcc3(&flags, sc, acc, &type, roll, &need, iban, country);
}

bool engine(const std::string &kind, const std::string &dir, const qevbench::Lookups &l) {
  const bool every = kind == "all";
  SetDataPath((dir + "/").c_str());
  if (kind == "sortcode" || every) runSearch(l.sortCode.c_str(), false);
  if (kind == "postcode" || every) runSearch(l.postcode.c_str(), false);
  if (kind == "postcode-directive" || every) runSearch(("P=" + l.postcode).c_str(), false);
  if (kind == "bankname" || every) runSearch(l.bankName.c_str(), false);
  if (kind == "freetext" || every) runSearch((l.noMatch + ",X=A").c_str(), true);
  if (kind == "validate" || every) runValidate("089999", "66374958");
  if (every) {
    // The other kinds of lookup string the cascade and the directives know.
    for (const char *lookup : {"HARROGATE", "01423", "HIBKGB2E", "N=HIGH STREET 5", "T=YORK", "B=ISLAND BANK",
                               "S=30-00-17", "C=XXX,STRUGB21", "#=4001", "HIGH STREET 5", "LEEDS,MARKET"})
      runSearch(lookup, true);
    runSearch(l.bankName.c_str(), true);
    runSearch(l.postcode.c_str(), true);
  }
  return kind == "all" || kind == "sortcode" || kind == "postcode" || kind == "postcode-directive" ||
         kind == "bankname" || kind == "freetext" || kind == "validate";
}

bool sqlite(const std::string &kind, const std::string &dir, const qevbench::Lookups &l) {
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2((dir + "/branches.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  qevbench::tuneSqlite(db);
  std::string sql, value;
  if (kind == "sortcode") {
    sql = "SELECT * FROM branch WHERE sortcode = ?";
    value = l.sortCode.substr(0, 2) + l.sortCode.substr(3, 2) + l.sortCode.substr(6, 2);
  } else if (kind == "postcode") {
    sql = "SELECT * FROM branch WHERE postcode_key = ? ORDER BY sortcode LIMIT 1";
    for (char c : l.postcode)
      if (c != ' ') value += c;
  } else if (kind == "bankname") {
    sql = "SELECT * FROM branch WHERE bank_name = ? ORDER BY sortcode LIMIT 1";
    value = l.bankName;
  } else if (kind == "freetext") {  // FTS5
    sql = "SELECT branch.* FROM branch_text JOIN branch ON branch.id = branch_text.rowid WHERE branch_text MATCH ?";
    value = "\"" + l.noMatch + "\"*";
  } else if (kind == "freetext-like") {  // no index: every row's text fields scanned
    sql = "SELECT * FROM branch WHERE bank_name LIKE ?1 OR branch_name LIKE ?1 OR short_title LIKE ?1 OR"
          " street LIKE ?1 OR town LIKE ?1 OR postcode LIKE ?1";
    value = "%" + l.noMatch + "%";
  } else {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt *stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return false;
  }
  sqlite3_bind_text(stmt, 1, value.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return true;
}

bool batchInput(const std::string &path) {
  std::ifstream csv(std::string(QEV_SOURCE_DIR) + "/data/sample/branches.csv");
  std::vector<std::string> codes;
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line))
    if (line.size() >= 6) codes.push_back(line.substr(0, 6));
  std::FILE *out = std::fopen(path.c_str(), "w");
  if (!out || codes.empty()) return false;
  std::mt19937 rng(11);
  for (int i = 0; i < 1000000; ++i)
    std::fprintf(out, "%s,%08u\n", codes[rng() % codes.size()].c_str(), static_cast<unsigned>(rng() % 100000000u));
  return std::fclose(out) == 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_peers_cold generate DIR [SHAPE] | batch-input FILE | engine KIND DIR | sqlite KIND DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  const auto start = std::chrono::steady_clock::now();
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "generate") == 0) {
    qevbench::Shape shape = qevbench::Shape::Spread;
    if (argc == 4 && !qevbench::shapeNamed(argv[3], &shape)) return usage();
    return qevbench::writeDirectory(argv[2], QEV_QEVBUILD, shape) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "batch-input") == 0) return batchInput(argv[2]) ? 0 : 1;
  if (argc != 4) return usage();
  const std::string what = argv[1], kind = argv[2], dir = argv[3];
  const qevbench::Lookups l = qevbench::lookups(qevbench::shapeOf(dir));
  bool ok;
  if (what == "engine")
    ok = engine(kind, dir, l);
  else if (what == "sqlite")
    ok = sqlite(kind, dir, l);
  else
    return usage();
  if (!ok) return usage();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const struct mallinfo2 m = mallinfo2();
  std::printf("ms %.3f rss_kb %ld private_kb %ld heap_kb %zu\n", ms, procKb("/proc/self/status", "VmRSS:"),
              procKb("/proc/self/smaps_rollup", "Private_Dirty:"), (m.uordblks + m.hblkhd) / 1024);
  return 0;
}
