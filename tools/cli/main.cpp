// qevbank: the command-line client of libqevbank.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "data_folder.h"
#include "qevbank.h"

// Options are bound to the request structs and locals declared here, so app.parse fills them in
// place and the code after it sets the data folder and hands the filled struct to the one command
// that was named. The exit status is whatever that command returns, or kFailure when the arguments
// cannot be used.
int main(int argc, char **argv) {
  CLI::App app{"qevbank: the UK bank-branch directory and account, IBAN and card checks"};
  // Exactly one subcommand must be named; a run without one ends as a parse error below.
  app.require_subcommand(1);
  std::string data = qevcli::defaultDataFolder();
  bool json = false;
  // This option and --json belong to the top-level command, and fallthrough to it is not turned on
  // for the subcommands, so both go before the subcommand's name: "qevbank --json lookup TEXT".
  app.add_option("--data", data, "Folder of the data set (bacs.qev, bacsi.qev); QEVBANK_DATA when not given")
      ->capture_default_str();
  app.add_flag("--json", json, "One JSON object per result");

  qevcli::LookupRequest request;
  CLI::App *lookup = app.add_subcommand("lookup", "Every branch that matches TEXT (or the separate --fields)");
  lookup->add_option("TEXT", request.lookup, "Sort code, postcode, bank, town, dialling code, branch or BIC");
  lookup->add_flag("--fields", request.useFields, "Search by the separate fields below instead of TEXT");
  lookup->add_option("--sortcode", request.sortCode, "Sort code field");
  lookup->add_option("--postcode", request.postcode, "Postcode field");
  lookup->add_option("--bank", request.bank, "Bank name field");
  lookup->add_option("--branch", request.branch, "Branch name field");
  lookup->add_option("--town", request.town, "Town field");
  lookup->add_option("--phone", request.phone, "Telephone or dialling code field");
  lookup->add_option("--bic", request.bic, "BIC field (8 or 11 characters)");
  lookup->add_option("--text", request.text, "Free text tried against every field");
  lookup->add_flag("--first-only", request.firstOnly, "Only the first branch of each sort code");
  // The returned option is kept so that --irish can exclude it. Giving both is then a parse error,
  // and the lookup does not have to decide which one wins.
  auto *uk = lookup->add_flag("--uk", request.ukOnly, "UK branches only");
  lookup->add_flag("--irish", request.irishOnly, "Irish branches only")->excludes(uk);
  lookup->add_option("--limit", request.limit, "At most N branches")->check(CLI::NonNegativeNumber);

  qevcli::AccountRequest account;
  qevcli::BatchRequest batch;
  // hardware_concurrency may return 0 when the number of cores is not known; the 1u keeps at least
  // one thread in that case.
  batch.threads = std::max(1u, std::thread::hardware_concurrency());
  CLI::App *validate = app.add_subcommand("validate", "A sort code and account number, or --batch FILE of them");
  validate->add_option("SORTCODE", account.sortCode, "Sort code");
  validate->add_option("ACCOUNT", account.accountNo, "Account number");
  validate->add_option("--roll", account.rollNumber, "Building-society roll number");
  validate->add_option("--iban", account.iban, "IBAN to check against the account");
  auto *vuk = validate->add_flag("--uk", account.ukOnly, "UK branches only");
  validate->add_flag("--irish", account.irishOnly, "Irish branches only")->excludes(vuk);
  validate->add_option("--batch", batch.path, "File of sortcode,account[,roll] lines; - for standard input");
  validate->add_option("--threads", batch.threads, "Threads validating a --batch; the number of cores by default")
      ->check(CLI::Range(1u, qevcli::kMaxBatchThreads))
      ->capture_default_str();

  std::string ibanText;
  CLI::App *iban = app.add_subcommand("iban", "An IBAN checked (and its UK or Irish account validated)");
  iban->add_option("IBAN", ibanText, "IBAN, spaces allowed")->required();

  std::string redirectCode;
  CLI::App *redirect = app.add_subcommand("redirects", "The sort codes SORTCODE is redirected to");
  redirect->add_option("SORTCODE", redirectCode, "Sort code")->required();

  long key = 0;
  CLI::App *show = app.add_subcommand("show", "A branch in full, with its BACS, CHAPS, CCCC and FPS records");
  std::string showCode;
  // Kept because the dispatch below asks whether --key was given at all; the value of key cannot
  // tell, since it is 0 both by default and for "--key 0".
  auto *keyOption = show->add_option("--key", key, "Record key of the branch");
  show->add_option("SORTCODE", showCode, "Sort code of the branch (its first branch)")->excludes(keyOption);

  std::string cardNumber, expiry;
  CLI::App *card = app.add_subcommand("card", "A card number (and MM/YY expiry date) checked and typed");
  card->add_option("NUMBER", cardNumber, "Card number; spaces are ignored")->required();
  card->add_option("EXPIRY", expiry, "Expiry date as MM/YY");

  CLI::App *update = app.add_subcommand("update", "Data updates of the data folder");
  update->require_subcommand(1);
  long release = 0;
  // Shared by "need" and "apply": update requires exactly one of the two, so a single run sets it
  // from one place.
  bool rollBack = false;
  CLI::App *need = update->add_subcommand("need", "Whether an offered release should be installed");
  need->add_option("RELEASE", release, "Release number offered")->required();
  need->add_flag("--rollback", rollBack, "Allow going back to an older release");
  CLI::App *apply = update->add_subcommand("apply", "Install the package \"update.tmp\" of the data folder");
  std::vector<std::string> keyFiles;
  apply->add_option("--public-key", keyFiles,
                    "Public key file (from qevpack keygen) the package must be signed with; repeat it for old and "
                    "new keys while they rotate");
  apply->add_flag("--rollback", rollBack, "Allow a signed package older than the installed release");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    // A request for help also arrives as a ParseError. app.exit prints the text and returns 0 for
    // it, which is kept; the other codes of CLI11 are folded into kFailure, so that scripts see
    // the three statuses of output.h.
    const int code = app.exit(e);
    return code == 0 ? 0 : qevcli::kFailure;
  }

  // The folder is passed on with its closing slash: "data" becomes "data/", while "data/" stays as
  // it is.
  if (data.empty() || data.back() != '/') data += '/';
  // This has to come before the dispatch, because the commands open the data set through the
  // library, which takes the folder from here.
  SetDataPath(data.c_str());
  qevcli::Output out;
  out.json = json;
  // A CLI::App converts to true when it was named on the command line, so these tests pick the
  // command.
  if (*lookup) {
    // With --fields the TEXT may be missing, and the request goes on to the lookup even when the
    // separate fields are empty too.
    if (!request.useFields && request.lookup.empty()) {
      qevcli::complain("lookup needs TEXT, or --fields with at least one field");
      return qevcli::kFailure;
    }
    return qevcli::lookup(out, request);
  }
  if (*validate) {
    // A batch takes precedence: with --batch, a SORTCODE and ACCOUNT on the command line are not
    // looked at. The batch gets the folder as well, in the form that already ends in a slash.
    if (!batch.path.empty()) {
      batch.dataFolder = data;
      return qevcli::validateBatch(out, batch);
    }
    if (account.sortCode.empty() || account.accountNo.empty()) {
      qevcli::complain("validate needs SORTCODE and ACCOUNT, or --batch FILE");
      return qevcli::kFailure;
    }
    return qevcli::validateAccount(out, account);
  }
  if (*iban) return qevcli::ibanCheck(out, ibanText);
  if (*redirect) return qevcli::redirects(out, redirectCode);
  if (*show) {
    if (!showCode.empty()) return qevcli::showSortCode(out, showCode);
    // Tests that the option was given, not its value, so "--key 0" still reaches showKey.
    if (!*keyOption) {
      qevcli::complain("show needs SORTCODE or --key N");
      return qevcli::kFailure;
    }
    return qevcli::showKey(out, key);
  }
  if (*card) return qevcli::card(out, cardNumber, expiry);
  // "need" and "apply" are children of update, yet they can be tested directly, since each knows
  // whether it was named itself.
  if (*need) return qevcli::updateNeed(out, release, rollBack);
  if (*apply) return qevcli::updateApply(out, keyFiles, rollBack);
  return qevcli::kFailure;
}
