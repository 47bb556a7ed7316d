// qevbuild: compiles and inspects data sets.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "branch_csv.h"
#include "branch_directory.h"
#include "check.h"
#include "compile.h"
#include "data_set_diff.h"
#include "dataset_writer.h"
#include "input_file.h"
#include "input_limits.h"
#include "notes.h"
#include "search_index_file.h"
#include "format/datafiles.h"
#include "core/engine_state.h"
#include "format/reader.h"
#include "state/registry.h"
#include "qevbank.h"

namespace {

// Ends a folder name with exactly one slash where it had none: "data" becomes "data/", while
// "data/" comes back as it was. showInfo needs this form for SetDataPath; the other commands pass
// the folder on as the user gave it.
std::string withSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// How compile shows its notes: a line per kind (the default), every note,
// or none.
enum class NoteDetail { Summary, Every, None };

// Gathers the lines first and prints them in one loop, so both styles get the same prefix. With
// NoteDetail::None neither branch fills the list and nothing is printed. Notes go to stderr, as
// the error messages do.
void printNotes(const std::vector<qevbuild::Note> &notes, NoteDetail detail) {
  std::vector<std::string> lines;
  if (detail == NoteDetail::Summary) lines = qevbuild::noteSummary(notes);
  if (detail == NoteDetail::Every)
    for (const qevbuild::Note &n : notes) lines.push_back(qevbuild::noteLine(n));
  for (const std::string &line : lines) std::fprintf(stderr, "qevbuild: note: %s\n", line.c_str());
}

// Compiles a branch CSV into the data set in `dir`; nothing is written on
// any error.  2 when an input cannot be read or validation tables are
// missing, 1 when a table breaks a rule or the data set cannot be written.
int compile(const qevbuild::CompileInputs &inputs, const std::string &dir, bool searchIndex, NoteDetail notes) {
  // The result is itself the message to print, empty when nothing is missing. This test comes
  // first, so a run that would end for lack of tables stops before the inputs are checked or
  // compiled.
  const std::string missing = qevbuild::missingValidationTables(inputs);
  std::string error;
  if (!missing.empty()) {
    std::fprintf(stderr, "qevbuild compile: %s\n", missing.c_str());
    return 2;
  }
  // Kept apart from compileDataSet because the exit status differs: a fault found here gives 2,
  // while one found during compilation gives 1. Merging the two steps would lose that distinction
  // for calling scripts.
  if (!qevbuild::checkCompileInputs(inputs, &error)) {
    std::fprintf(stderr, "qevbuild: %s\n", error.c_str());
    return 2;
  }
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  // Compilation can report many errors at once, and each is printed without the "qevbuild:" prefix
  // used for the single messages elsewhere in this function.
  if (!qevbuild::compileDataSet(inputs, &image, &errors)) {
    for (const std::string &e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  // The folder is made only once the whole image exists in memory, so input that fails to compile
  // leaves no new folder behind. The test is on ec and not on the return value, because
  // create_directories also returns false when the folder is already there, which is no error.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "qevbuild: %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // Both arms are negated, so the body is the failure path whichever writer ran. The writer with
  // an index is given just the bytes of the pair, the other the whole image.
  if (searchIndex ? !qevbuild::writeDatasetWithIndex(image.bacs, image.bacsi, dir, &error)
                  : !qevbuild::writeDataset(image, dir, &error)) {
    std::fprintf(stderr, "qevbuild: %s\n", error.c_str());
    return 1;
  }
  // Reached only after the data set has been written, so a failed run shows its errors without
  // notes mixed in.
  printNotes(image.notes, notes);
  return 0;
}

// Writes the data set in `dir` back as a branch CSV, to `output` or stdout.
int dump(const std::string &dir, const std::string &output) {
  // The CSV is built completely in memory before the output is opened. Opening with "wb" empties
  // an existing file, so with the order reversed a data set that cannot be read would cost the
  // user the previous dump.
  std::string csv, error;
  if (!qevbuild::dumpBranchDirectory(dir, &csv, &error)) {
    std::fprintf(stderr, "qevbuild: %s\n", error.c_str());
    return 1;
  }
  std::FILE *out = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "qevbuild: %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  // A short count is only part of the check: stdio buffers its output, so a full disk may show up
  // first at the flush or close. Both results are computed before either is tested, which means an
  // opened file is closed even after a failed write. Standard output is flushed and left open,
  // since this function did not open it.
  const bool written = std::fwrite(csv.data(), 1, csv.size(), out) == csv.size();
  const bool closed = output.empty() ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "qevbuild: %s: %s\n", output.empty() ? "stdout" : output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

// Opens the data set through the engine, as a host would, and says what it
// found there.
int showInfo(const std::string &dir) {
  // The order matters: the path has to be set before operationFrame opens the data set, and
  // currentDataset is asked for only once that has succeeded.
  SetDataPath(withSeparator(dir).c_str());
  tlsType *S = qev::processWideState();
  if (qev::operationFrame(S, qev::Request::New) != QEV_OK) {
    std::fprintf(stderr, "qevbuild: %s holds no data set the engine can open\n", dir.c_str());
    return 1;
  }
  const datasetType *set = qev::currentDataset(S);
  long version = 0;
  qev::readLong(set->bacsHandle, 0, &version);
  std::printf("data set      %s\n", dir.c_str());
  std::printf("format        %ld\n", version);
  // Two of the records are not counted as branches, so a file of 1002 records prints "1002 (1000
  // branches)". Both figures come from the file's length in bytes divided by the record size.
  std::printf("records       %ld (%ld branches)\n", qev::lofBacs / QEV_RECORD_SIZE,
              qev::lofBacs / QEV_RECORD_SIZE - 2);
  std::printf("bacs.qev      %ld bytes\n", qev::lofBacs);
  std::printf("bacsi.qev     %ld bytes\n", qev::lofBacsi);
  // Pairs a label with the header value that locates the table. Only zero or non-zero matters to
  // the listing below. The card ranges are the exception: a value of 99 or less is turned into 0
  // first, so 99 prints "-" and 100 prints "present".
  struct Table {
    const char *name;
    int32_t where;
  } tables[] = {
      {"postcode index", set->pCodeIndex},        {"branch-name index", set->branchIndex},
      {"bank-name index", set->bankIndex},        {"town index", set->townIndex},
      {"dialling-code index", set->STDIndex},     {"postcode aliases", set->aliasPcodeIndex},
      {"BIC index", set->BICIndex},               {"redirect index", set->redirectIndex},
      {"bank-code index", set->bankCodeIndex},    {"modulus weights", set->validationCodeStart},
      {"sort-code substitutions", set->validationRedirectStart},
      {"building societies", set->validationBuildingStart},
      {"card ranges", set->validationBINRanges > 99 ? set->validationBINRanges : 0},
      {"extension area", set->crushRec2Pos},      {"IBAN countries", set->ibanCountry},
  };
  std::printf("tables\n");
  for (const Table &t : tables) std::printf("  %-24s %s\n", t.name, t.where ? "present" : "-");
  // Comes after the last use of the open data set; the loop above reads only the copied values in
  // the array.
  closeData();
  return 0;
}

// Verifies the data set in `dir`: one line per fault on stdout; 0 clean,
// 1 faults found, 2 no data set in the folder.
int check(const std::string &dir, const qevbuild::CheckOptions &options) {
  qevbuild::CheckReport report;
  std::string error;
  if (!qevbuild::checkDatasetFolder(dir, &report, &error, options)) {
    std::fprintf(stderr, "qevbuild: %s\n", error.c_str());
    return 2;
  }
  // Output is capped at 100 faults: 250 of them give 100 lines and then "... and 150 more faults",
  // while exactly 100 give no closing line. The exit status does not depend on the cap.
  const size_t shown = report.faults.size() < 100 ? report.faults.size() : 100;
  for (size_t i = 0; i < shown; ++i) std::printf("%s\n", qevbuild::formatFault(report.faults[i]).c_str());
  if (report.faults.size() > shown) std::printf("... and %zu more faults\n", report.faults.size() - shown);
  // Notes are printed whether or not there are faults, and on stderr, so that stdout holds just
  // the fault lines or the closing summary.
  for (const std::string &note : report.notes) std::fprintf(stderr, "qevbuild: note: %s\n", note.c_str());
  if (!report.clean()) return 1;
  std::printf("%s: %lld records, no faults\n", dir.c_str(), static_cast<long long>(report.records));
  return 0;
}

// Builds the whole document for diff --json. The ordered_json type keeps keys in the order they
// are inserted, so the branch fields follow branchColumns() and not the alphabet. In the braced
// lists the library makes an object only when every element is a pair starting with a string;
// adding any other element would silently turn that object into an array.
nlohmann::ordered_json diffJson(const qevbuild::DataSetDiff &diff, const std::string &oldDir, const std::string &newDir) {
  const std::vector<std::string> &columns = qevbuild::branchColumns();
  // Used for added and removed branches, which have no counterpart to compare with and so are
  // given with every column. The row is read by column index, so it must hold a value for each
  // name in branchColumns(), in the same order.
  auto whole = [&](const std::vector<qevbuild::BranchDiff> &list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const qevbuild::BranchDiff &d : list) {
      nlohmann::ordered_json fields = nlohmann::ordered_json::object();
      for (size_t c = 0; c < columns.size(); ++c) fields[columns[c]] = d.row[c];
      out.push_back({{"sortCode", d.sortCode}, {"suffix", d.suffix}, {"fields", fields}});
    }
    return out;
  };
  // A changed branch lists just the fields that differ, each with its old and new value, in place
  // of the full row.
  nlohmann::ordered_json changed = nlohmann::ordered_json::array();
  for (const qevbuild::BranchDiff &d : diff.changed) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const qevbuild::FieldChange &c : d.changes) fields.push_back({{"field", c.column}, {"old", c.before}, {"new", c.after}});
    changed.push_back({{"sortCode", d.sortCode}, {"suffix", d.suffix}, {"changes", fields}});
  }
  nlohmann::ordered_json tables = nlohmann::ordered_json::array();
  // Totals over all the listed tables, for the summary. Tables that add 3 and 2 rows give
  // tableRowsAdded 5; a table that was merely reordered adds nothing here but still counts in
  // tablesChanged.
  size_t rowsAdded = 0, rowsRemoved = 0;
  for (const qevbuild::TableDiff &t : diff.tables) {
    tables.push_back({{"table", t.table},
                      {"oldPresent", t.oldPresent},
                      {"newPresent", t.newPresent},
                      {"added", t.added},
                      {"removed", t.removed},
                      {"reordered", t.reordered}});
    rowsAdded += t.added.size();
    rowsRemoved += t.removed.size();
  }
  // A release of 0 means the data set has none and is written as null, so a reader of the JSON
  // cannot take it for a real number.
  auto release = [](long r) { return r ? nlohmann::ordered_json(r) : nlohmann::ordered_json(nullptr); };
  return {{"old", oldDir},
          {"new", newDir},
          {"added", whole(diff.added)},
          {"removed", whole(diff.removed)},
          {"changed", changed},
          {"tables", tables},
          {"release", {{"old", release(diff.oldRelease)}, {"new", release(diff.newRelease)}}},
          {"format", {{"old", diff.oldFormat}, {"new", diff.newFormat}}},
          {"summary",
           {{"added", diff.added.size()},
            {"removed", diff.removed.size()},
            {"changed", diff.changed.size()},
            {"tablesChanged", diff.tables.size()},
            {"tableRowsAdded", rowsAdded},
            {"tableRowsRemoved", rowsRemoved},
            {"same", diff.same()}}}};
}

// Lists the branches added, removed and changed from `oldDir` to `newDir`,
// the table rows added and removed, and a change of release or format: 0
// when the two are the same, 1 when they differ, 2 when either cannot be
// read.
int diff(const std::string &oldDir, const std::string &newDir, bool json) {
  qevbuild::DataSetDiff d;
  std::string error;
  if (!qevbuild::diffDataSets(oldDir, newDir, &d, &error)) {
    std::fprintf(stderr, "qevbuild: %s\n", error.c_str());
    return 2;
  }
  // The dump called here is the JSON library's, with an indent of two, not the dump command above.
  // It ends without a newline, so one is added.
  const std::string out = json ? diffJson(d, oldDir, newDir).dump(2) + "\n" : qevbuild::diffText(d);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return d.same() ? 0 : 1;
}

// The limits of the files qevbuild reads, for --help.
std::string limitsFooter() {
  // The sizes are formatted from the same constants that input_limits.h defines, so changing a
  // limit there changes the help text too.
  return "Files: each source table (--branches, --directory, --layout, --cards, --aliases, --redirects and the "
         "tables of --reference) must be a regular file of at most " +
         qevtools::sizeText(qevbuild::kMaxSourceFileBytes) + ", and each file of a data set that check and diff read "
         "at most " + qevtools::sizeText(qevbuild::kMaxDataFileBytes) +
         "; a folder, a device, a FIFO or a larger file is refused with exit status 2.";
}

}  // namespace

// Declares the options, parses, then hands over to one function per subcommand, whose result is
// the exit status. The option variables are bound by reference and filled in by app.parse, so they
// must live until then and hold nothing useful earlier. Most subcommand pointers end in Cmd
// because a local called compile, dump, check or diff would hide the function of that name.
int main(int argc, char **argv) {
  CLI::App app{"qevbuild: compiles and inspects qevbank data sets"};
  app.require_subcommand(1);
  app.footer(limitsFooter());

  qevbuild::CompileInputs inputs;
  std::string compileDir;
  CLI::App *compileCmd = app.add_subcommand("compile", "Compile a branch directory CSV into the data set in OUTDIR");
  CLI::Option *branches = compileCmd->add_option("--branches", inputs.branches, "Branch directory CSV");
  CLI::Option *directory = compileCmd->add_option(
      "--directory", inputs.directory, "The industry sort-code directory file (tab-delimited, 96 or 82 fields)");
  // Giving both sources is a parse error. Giving neither is not caught by this, and is tested by
  // hand after parsing.
  branches->excludes(directory);
  compileCmd->add_option("--layout", inputs.layout,
                         "Layout table of the directory file (default: directory_layout.tsv of --reference)");
  compileCmd->add_option("--cards", inputs.cards, "Card number ranges CSV (CardType,Lengths,From,To)");
  compileCmd->add_option("--aliases", inputs.aliases, "Replaced postcodes CSV (OldPostcode,NewPostcode)");
  compileCmd->add_option("--redirects", inputs.redirects, "Sort-code redirects CSV (SortCode,RedirectTo)");
  compileCmd->add_option("--reference", inputs.reference,
                         "Folder of the account-validation tables (modulus/, iban/, building_societies.csv)");
  // The upper bound is the largest signed 32-bit value. Zero is refused here, in keeping with
  // diffJson, where 0 stands for no release.
  compileCmd->add_option("--release", inputs.release,
                         "The release the data set is (a positive number, as qevpack --release); stamped into it")
      ->check(CLI::Range(1, 2147483647));
  compileCmd->add_flag("--no-validation-tables", inputs.validationTablesOptional,
                       "Write the data set even without the validation tables of --reference and --cards (or with "
                       "one of no rows): it then checks no account, IBAN or card by what it lacks");
  compileCmd->add_option("OUTDIR", compileDir, "Output folder (made when missing)")->required();
  // The flag is negative while compile takes a positive searchIndex, so it is inverted at the
  // call.
  bool noSearchIndex = false;
  compileCmd->add_flag("--no-search-index", noSearchIndex,
                       "Write the pair alone, without the search index file beside it");
  bool everyNote = false, noNotes = false;
  CLI::Option *notesFlag =
      compileCmd->add_flag("--notes", everyNote, "List every note (by default a line for each kind, with its count)");
  // Because the two flags exclude each other, the choice of NoteDetail below never has to settle a
  // conflict between them.
  compileCmd->add_flag("--quiet", noNotes, "Print no notes")->excludes(notesFlag);

  std::string dumpDir, dumpOutput;
  CLI::App *dumpCmd = app.add_subcommand("dump", "Write the data set in DIR back as a branch directory CSV");
  dumpCmd->add_option("DIR", dumpDir, "Data set folder")->required();
  dumpCmd->add_option("-o,--output", dumpOutput, "Output file (default: standard output)");

  std::string infoDir;
  CLI::App *info = app.add_subcommand("info", "Open the data set in DIR through the engine and describe it");
  info->add_option("DIR", infoDir, "Data set folder")->required();

  std::string checkDir;
  qevbuild::CheckOptions checkOptions;
  CLI::App *checkCmd = app.add_subcommand("check", "Verify the data set in DIR and report each fault found");
  checkCmd->add_option("DIR", checkDir, "Data set folder")->required();
  checkCmd->add_flag("--no-validation-tables", checkOptions.validationTablesOptional,
                     "A missing or empty validation table (weights, substitutions, building societies, IBAN and "
                     "card tables) is a note, not a fault");

  std::string diffOld, diffNew;
  bool diffAsJson = false;
  CLI::App *diffCmd = app.add_subcommand(
      "diff", "List the branches and table rows added, removed and changed from OLD_DIR to NEW_DIR");
  diffCmd->add_option("OLD_DIR", diffOld, "The data set shipped last")->required();
  diffCmd->add_option("NEW_DIR", diffNew, "The data set to ship")->required();
  diffCmd->add_flag("--json", diffAsJson, "Write the difference as JSON");

  // The two help exceptions derive from ParseError, so they must be caught first; otherwise asking
  // for help would end with status 2. For them app.exit prints the help and returns 0. For a real
  // parse error it prints the message, but its own code is dropped in favour of 2, the status this
  // program uses for bad usage.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return app.exit(e);
  } catch (const CLI::ParseError &e) {
    app.exit(e);
    return 2;
  }
  // Dereferencing the pointer asks whether the subcommand was given on the command line; the
  // pointer itself is never null. An option given with an empty value counts as absent too.
  if (*compileCmd && inputs.branches.empty() && inputs.directory.empty()) {
    std::fprintf(stderr, "qevbuild compile: --branches or --directory is required\n");
    return 2;
  }
  if (*compileCmd)
    return compile(inputs, compileDir, !noSearchIndex,
                   noNotes ? NoteDetail::None : everyNote ? NoteDetail::Every : NoteDetail::Summary);
  if (*diffCmd) return diff(diffOld, diffNew, diffAsJson);
  if (*dumpCmd) return dump(dumpDir, dumpOutput);
  if (*info) return showInfo(infoDir);
  if (*checkCmd) return check(checkDir, checkOptions);
  return 2;
}
