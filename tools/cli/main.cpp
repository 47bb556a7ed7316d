// qevbank: the command-line client of libqevbank.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "data_folder.h"
#include "qevbank.h"

namespace {

// The client's version and what it answers from.
int printVersion(const qevcli::Output &out, const std::string &data) {
  // Both numbers stay 0 unless the library fills them in. A release of 0 is shown as not recorded:
  // null in JSON, words in the text form.
  long release = 0, format = 0;
  const bool open = QevDataInfo(&release, &format) == QEV_OK;
  if (out.json) {
    out.emit({{"client", QEV_VERSION},
              {"library", qev_version()},
              {"dataFolder", data},
              {"release", open && release ? nlohmann::json(release) : nlohmann::json(nullptr)},
              {"format", open ? nlohmann::json(format) : nlohmann::json(nullptr)}});
    // The versions are an answer in themselves, so the status is positive even when no data set
    // opens.
    return qevcli::kPositive;
  }
  std::printf("qevbank %s, libqevbank %s\n", QEV_VERSION, qev_version());
  if (!open)
    std::printf("data set %s: none can be opened there\n", data.c_str());
  else if (release)
    std::printf("data set %s: release %ld, format %ld\n", data.c_str(), release, format);
  else
    std::printf("data set %s: no release recorded, format %ld\n", data.c_str(), format);
  return qevcli::kPositive;
}

}  // namespace

// Binds every option to a local variable, lets the parser fill them, then hands the one command
// that was parsed its values and returns that command's status. Checks that span several options,
// which the parser is not told about, are made after the parse, just before the command is called.
int main(int argc, char **argv) {
  CLI::App app{"qevbank: the UK bank-branch directory and account, IBAN and card checks"};
  // No command at all is accepted by the parser, so that --version can stand alone; more than one
  // is refused.
  app.require_subcommand(0, 1);
  // The options above the commands are taken after them too.
  app.fallthrough();
  // Set before the option is declared, because capture_default_str takes the value held at that
  // moment for the help text.
  std::string data = qevcli::defaultDataFolder();
  bool json = false, noHeader = false, version = false;
  app.add_option("--data", data, "Folder of the data set (bacs.qev, bacsi.qev); QEVBANK_DATA when not given")
      ->capture_default_str();
  app.add_flag("--json", json, "One JSON object per result");
  app.add_flag("--no-header", noHeader, "No header line above the rows of lookup, redirects and batch output");
  app.add_flag("--version", version, "The client's and the library's versions and the data set's release");
  app.footer(
      "Exit status: 0 found or valid, 1 not, 2 usage or data error.\n"
      "Files: a key file (--public-key) at most 4 KiB, a PACKAGE at most 256 MiB, each a regular file; a --batch "
      "file a regular file or a pipe, read as a stream, its lines at most 4096 characters. A folder, a device, a "
      "FIFO where a file is meant, or a larger file is refused with exit status 2.");

  qevcli::LookupRequest request;
  CLI::App *lookup = app.add_subcommand("lookup", "Every branch that matches TEXT, or the field options given");
  lookup->add_option("TEXT", request.lookup, "Sort code, postcode, bank, town, dialling code, branch or BIC");
  lookup->add_flag("--fields", request.useFields, "Search by the field options (the default when one is given)");
  lookup->add_option("--sortcode", request.sortCode, "Sort code field");
  lookup->add_option("--postcode", request.postcode, "Postcode field");
  lookup->add_option("--bank", request.bank, "Bank name field");
  lookup->add_option("--branch", request.branch, "Branch name field");
  lookup->add_option("--town", request.town, "Town field");
  lookup->add_option("--phone", request.phone, "Telephone or dialling code field");
  lookup->add_option("--bic", request.bic, "BIC field (8 or 11 characters)");
  lookup->add_option("--text", request.text, "Free text tried against every field");
  lookup->add_flag("--first-only", request.firstOnly, "Only the first branch of each sort code");
  // Kept so that --irish can exclude it: giving both is a parse error, and the commands need not
  // settle which one holds.
  auto *uk = lookup->add_flag("--uk", request.ukOnly, "UK branches only");
  lookup->add_flag("--irish", request.irishOnly, "Irish branches only")->excludes(uk);
  lookup->add_option("--limit", request.limit, "At most N branches, and a line counting the rest (0: every one)")
      ->check(CLI::NonNegativeNumber);

  qevcli::AccountRequest account;
  qevcli::BatchRequest batch;
  // hardware_concurrency may return 0 when the number is not known, so the default is raised to at
  // least one thread.
  batch.threads = std::max(1u, std::thread::hardware_concurrency());
  CLI::App *validate = app.add_subcommand("validate", "A sort code and account number, or --batch FILE of them");
  validate->add_option("SORTCODE", account.sortCode, "Sort code");
  validate->add_option("ACCOUNT", account.accountNo, "Account number");
  validate->add_option("--roll", account.rollNumber, "Building-society roll number");
  validate->add_option("--iban", account.iban, "IBAN to check against the account");
  auto *vuk = validate->add_flag("--uk", account.ukOnly, "UK branches only");
  validate->add_flag("--irish", account.irishOnly, "Irish branches only")->excludes(vuk);
  validate->add_option("--batch", batch.path,
                       "CSV file of sortcode,account[,roll] lines (RFC 4180; a first line naming the fields is a "
                       "header); - for standard input");
  validate->add_flag("--header", batch.firstIsHeader, "The batch's first line is a header, whatever it holds");
  validate->add_flag("--progress", batch.progress,
                     "Show the batch's progress on standard error from the start (by default only on a terminal, "
                     "once it has run a second)");
  // A number outside 1 to kMaxBatchThreads given here fails the parse, before the batch is
  // started.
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
  // The option itself is kept, because the value of key cannot tell whether it was given: 0 is
  // both the initial value and something a user can type.
  auto *keyOption = show->add_option("--key", key, "Record key of the branch");
  show->add_option("SORTCODE", showCode, "Sort code of the branch (its first branch)")->excludes(keyOption);

  std::string cardNumber, expiry;
  CLI::App *card = app.add_subcommand("card", "A card number (and MM/YY expiry date) checked and typed");
  card->add_option("NUMBER", cardNumber, "Card number; spaces are ignored")->required();
  card->add_option("EXPIRY", expiry, "Expiry date as MM/YY");

  CLI::App *update = app.add_subcommand("update", "Data updates of the data folder");
  // "update" alone is a parse error. unknownCommand finds nothing wrong with the word, so the
  // parser's own message is the one printed.
  update->require_subcommand(1);
  long release = 0;
  bool rollBack = false;
  CLI::App *need = update->add_subcommand("need", "Whether an offered release should be installed");
  need->add_option("RELEASE", release, "Release number offered")->required();
  need->add_flag("--rollback", rollBack, "Allow going back to an older release");
  qevcli::UpdateRequest apply;
  CLI::App *applyCmd = update->add_subcommand(
      "apply", "Install PACKAGE, or the package \"update.tmp\" of the data folder; \"update.tmp\" goes once installed");
  applyCmd->add_option("PACKAGE", apply.package, "Update package to put in place as \"update.tmp\" and install");
  auto *keyFiles = applyCmd->add_option(
      "--public-key", apply.keyFiles,
      "Public key file (from qevpack keygen) the package must be signed with; repeat it for old and new keys while "
      "they rotate (QEVBANK_PUBLIC_KEY when not given)");
  // The parser refuses --unsigned together with --public-key, so a request never both names key
  // files and waives them.
  applyCmd->add_flag("--unsigned", apply.unsignedAllowed, "Install without any public key: no signature is checked")
      ->excludes(keyFiles);
  applyCmd->add_flag("--rollback", apply.rollBack, "Allow a signed package older than the installed release");

  // A bare call prints the help but still exits with 2, since nothing was asked. The parse error
  // path below builds its word list from argv + 1, which relies on there being at least one
  // argument.
  if (argc <= 1) {
    std::fputs(app.help().c_str(), stdout);
    return qevcli::kFailure;
  }
  try {
    // The two help requests arrive as exceptions derived from ParseError, so their handlers must
    // stand before the general one; otherwise asking for help would end with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return app.exit(e);
  } catch (const CLI::ParseError &e) {
    // Tried before the parser's own message, which would not name the nearest command. "update
    // aply", for example, gets the suggestion "update apply".
    const std::string unknown = qevcli::unknownCommand(app, std::vector<std::string>(argv + 1, argv + argc));
    if (!unknown.empty()) {
      qevcli::complain(unknown);
      return qevcli::kFailure;
    }
    // Called for the message it prints. Its return value is dropped, because the parser library
    // has exit codes of its own and the client promises 2 for a usage error.
    app.exit(e);
    return qevcli::kFailure;
  }

  // The library and the requests below take the folder with its "/": "/srv/data" becomes
  // "/srv/data/", and a folder that already ends in one is unchanged. This has to come before data
  // is passed on or printed.
  if (data.empty() || data.back() != '/') data += '/';
  SetDataPath(data.c_str());
  qevcli::Output out;
  out.json = json;
  out.header = !noHeader;
  // Comes before the commands, so with --version a command on the same line is parsed but not run.
  if (version) return printVersion(out, data);
  if (*lookup) {
    // Any non-empty field turns the field search on, so --fields is needed only when none is
    // given. An option with an empty value, such as --town "", does not count.
    for (const std::string *field : {&request.sortCode, &request.postcode, &request.bank, &request.branch,
                                     &request.town, &request.phone, &request.bic, &request.text})
      request.useFields = request.useFields || !field->empty();
    // The two forms fill different parts of the search, and lookup reads only one of them, so a
    // mix is refused rather than half ignored.
    if (request.useFields && !request.lookup.empty()) {
      qevcli::complain("lookup takes TEXT or field options (--town, --bank, ...), not both");
      return qevcli::kFailure;
    }
    if (!request.useFields && request.lookup.empty()) {
      qevcli::complain("lookup needs TEXT, or a field option such as --town NAME");
      return qevcli::kFailure;
    }
    return qevcli::lookup(out, request);
  }
  if (*validate) {
    // A batch comes first: with --batch, a sort code or account number on the command line is not
    // looked at.
    if (!batch.path.empty()) {
      batch.dataFolder = data;
      return qevcli::validateBatch(out, batch);
    }
    // The two positionals cannot be marked as required in the parser, because a batch goes without
    // them.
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
    // True only when --key was on the command line, so "--key 0" goes through to showKey, which
    // answers for it.
    if (!*keyOption) {
      qevcli::complain("show needs SORTCODE or --key N");
      return qevcli::kFailure;
    }
    return qevcli::showKey(out, key);
  }
  if (*card) return qevcli::card(out, cardNumber, expiry);
  // The parser demands one subcommand of update, so once update is parsed, either this test or the
  // next one holds.
  if (*need) return qevcli::updateNeed(out, release, rollBack);
  if (*applyCmd) {
    apply.dataFolder = data;
    return qevcli::updateApply(out, apply);
  }
  // Options alone, no command.
  std::fputs(app.help().c_str(), stdout);
  // Reached by a line such as "qevbank --json": it parses, but asks for nothing, so it ends like a
  // bare call.
  return qevcli::kFailure;
}
