/*
 * Groups notes by kind in one pass over the input, then writes a line per group: the note itself
 * for a group of one, a count and the first place for a larger one.
 */
#include "notes.h"

#include <map>

namespace qevbuild {

std::string noteLine(const Note &note) { return note.place.empty() ? note.text : note.place + ": " + note.text; }

std::vector<std::string> noteSummary(const std::vector<Note> &notes) {
  struct Kind {
    const Note *first;
    size_t count;
  };
  std::vector<Kind> kinds;
  std::map<std::string, size_t> byName;
  for (const Note &n : notes) {
    // An emplace of a known kind changes nothing and yields its slot in kinds, which keeps the
    // order of first occurrence that the sorted map would lose.
    const auto found = byName.emplace(n.kind, kinds.size());
    if (found.second)
      kinds.push_back({&n, 1});
    else
      ++kinds[found.first->second].count;
  }
  std::vector<std::string> lines;
  for (const Kind &k : kinds) {
    if (k.count == 1)
      lines.push_back(noteLine(*k.first));
    else
      lines.push_back(std::to_string(k.count) + " " + k.first->kind +
                      (k.first->place.empty() ? std::string() : ", the first at " + k.first->place));
  }
  return lines;
}

}  // namespace qevbuild
