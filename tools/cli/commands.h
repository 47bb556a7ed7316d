// The commands of the qevbank client.  Each calls the library's C API, as
// any native host would, and returns the process's exit status.
#ifndef QEVCLI_COMMANDS_H
#define QEVCLI_COMMANDS_H

#include <string>
#include <vector>

#include "output.h"

namespace qevcli {

struct LookupRequest {
  std::string lookup;  // one lookup string, or the separate fields below
  bool useFields = false;  // set when any field below is given
  std::string sortCode, postcode, bank, branch, town, phone, bic, text;
  bool firstOnly = false, ukOnly = false, irishOnly = false;
  long limit = 0;  // 0: every branch
};

struct AccountRequest {
  std::string sortCode, accountNo, rollNumber, iban;
  bool ukOnly = false, irishOnly = false;
};

// A CSV file of "sortcode,account[,roll]" lines.
struct BatchRequest {
  std::string path;  // "-": standard input
  bool firstIsHeader = false;  // --header: line 1 names the fields, whatever it holds
  bool progress = false;       // --progress: the progress line from the start, terminal or not
  // 1: the lines one after another on the library's process-wide engine
  // state; more: blocks of lines shared among that many threads, each on a
  // session of its own.  The output is the same either way.
  unsigned threads = 1;
  std::string dataFolder;  // where the sessions open the data set
};
constexpr unsigned kMaxBatchThreads = 256;

int lookup(const Output &out, const LookupRequest &request);
int validateAccount(const Output &out, const AccountRequest &request);
int validateBatch(const Output &out, const BatchRequest &request);
int ibanCheck(const Output &out, const std::string &iban);
int redirects(const Output &out, const std::string &sortCode);
int showKey(const Output &out, long key);
int showSortCode(const Output &out, const std::string &sortCode);
int updateNeed(const Output &out, long release, bool rollBack);

struct UpdateRequest {
  std::string dataFolder;             // with its "/"
  std::string package;                // PACKAGE: put in place as "update.tmp" first; empty: the one there
  std::vector<std::string> keyFiles;  // --public-key; none: QEVBANK_PUBLIC_KEY when set
  bool unsignedAllowed = false;       // --unsigned: install without any key
  bool rollBack = false;
};
// Sets each public key file's key first (an app pins its keys the same way),
// then installs "update.tmp" and removes it once installed.  Without a key
// the package is installed only with --unsigned, or when the user, asked at
// a terminal, says so.
int updateApply(const Output &out, const UpdateRequest &request);
int card(const Output &out, const std::string &number, const std::string &expiry);

}  // namespace qevcli

#endif
