/*
 * Walks the words of a command line down the tree of commands and words a complaint for the first
 * one that names no command at its level. Each known word moves the walk one level down. A command
 * without subcommands ends it with no complaint, since the words after it are arguments.
 */
#include "command_line.h"

#include <algorithm>

namespace qevcli {

size_t editDistance(const std::string &a, const std::string &b) {
  // One row of the distance table is enough: until column j is overwritten, row[j] holds the
  // distance for one character of a fewer, and diagonal holds that row's value one column to the
  // left.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string unknownCommand(const CLI::App &app, const std::vector<std::string> &args) {
  const CLI::App *current = &app;
  std::string before;  // the command words read so far, each with a space
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &word = args[i];
    if (word == "--data") {
      ++i;
      continue;
    }
    if (!word.empty() && word[0] == '-') continue;
    const std::vector<const CLI::App *> commands = current->get_subcommands([](const CLI::App *) { return true; });
    if (commands.empty()) return "";
    const CLI::App *named = nullptr, *nearest = nullptr;
    size_t best = 0;
    for (const CLI::App *c : commands) {
      if (c->get_name() == word) named = c;
      const size_t d = editDistance(word, c->get_name());
      if (!nearest || d < best) {
        nearest = c;
        best = d;
      }
    }
    if (named) {
      current = named;
      before += word + " ";
      continue;
    }
    // Two edits still earn a suggestion, or a third of the nearest name's length when that is
    // more: four for a name of twelve letters.
    std::string message = "unknown command \"" + before + word + "\"";
    // A slip of a letter or two, not another word.
    if (nearest && best <= std::max<size_t>(2, nearest->get_name().size() / 3))
      message += "; did you mean \"" + before + nearest->get_name() + "\"?";
    return message + " (qevbank " + before + "--help lists the commands)";
  }
  return "";
}

}  // namespace qevcli
