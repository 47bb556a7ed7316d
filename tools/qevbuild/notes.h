// What a compile wants the publisher to know that is no error: one note for
// each thing noticed (each transliterated text, closed office, ...).  Notes
// of one kind share its `kind`, the words their count is shown with.
#ifndef QEVBUILD_NOTES_H
#define QEVBUILD_NOTES_H

#include <string>
#include <vector>

namespace qevbuild {

struct Note {
  std::string kind;   // "closed offices (a deleted or closing date)"
  std::string place;  // "directory.txt:9", "directory.txt:2:field 11 (supervisory_body)"; may be empty
  std::string text;   // "a closed office (a deleted or closing date)"
};

// "place: text", or the text alone.
std::string noteLine(const Note &note);

// One line per kind, in the order the kinds first occur: the note itself
// when it is the only one of its kind, else "N kind, the first at place".
std::vector<std::string> noteSummary(const std::vector<Note> &notes);

}  // namespace qevbuild

#endif
