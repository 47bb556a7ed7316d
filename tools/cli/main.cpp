// qevbank: the command-line client of libqevbank.
#include <CLI/CLI.hpp>

#include <string>

#include "commands.h"
#include "qevbank.h"

#ifndef QEV_DEFAULT_DATA
#define QEV_DEFAULT_DATA "/mnt/sdcard/vqdata/"
#endif

int main(int argc, char **argv) {
  CLI::App app{"qevbank: the UK bank-branch directory and account, IBAN and card checks"};
  app.require_subcommand(1);
  std::string data = QEV_DEFAULT_DATA;
  bool json = false;
  app.add_option("--data", data, "Folder of the data set (bacs.qev, bacsi.qev)")->capture_default_str();
  app.add_flag("--json", json, "One JSON object per result");

  long key = 0;
  CLI::App *show = app.add_subcommand("show", "A branch in full, with its BACS, CHAPS, CCCC and FPS records");
  show->add_option("--key", key, "Record key of the branch")->required();

  std::string cardNumber, expiry;
  CLI::App *card = app.add_subcommand("card", "A card number (and MM/YY expiry date) checked and typed");
  card->add_option("NUMBER", cardNumber, "Card number; spaces are ignored")->required();
  card->add_option("EXPIRY", expiry, "Expiry date as MM/YY");

  CLI::App *update = app.add_subcommand("update", "Data updates of the data folder");
  update->require_subcommand(1);
  long release = 0;
  bool rollBack = false;
  CLI::App *need = update->add_subcommand("need", "Whether an offered release should be installed");
  need->add_option("RELEASE", release, "Release number offered")->required();
  need->add_flag("--rollback", rollBack, "Allow going back to an older release");
  CLI::App *apply = update->add_subcommand("apply", "Install the package \"update.tmp\" of the data folder");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : qevcli::kFailure;
  }

  if (data.empty() || data.back() != '/') data += '/';
  SetDataPath(data.c_str());
  qevcli::Output out;
  out.json = json;
  if (*show) return qevcli::showKey(out, key);
  if (*card) return qevcli::card(out, cardNumber, expiry);
  if (*need) return qevcli::updateNeed(out, release, rollBack);
  if (*apply) return qevcli::updateApply(out);
  return qevcli::kFailure;
}
