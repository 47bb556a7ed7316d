// Presented texts the search index carries (branch_texts_format.h), as the
// presentation reads them: the row of the current record, used only once it
// is known to have been made from the very texts the engine state holds;
// its texts; and the names of a bank code.
#ifndef QEV_PRESENT_CARRIED_TEXTS_H
#define QEV_PRESENT_CARRIED_TEXTS_H

#include <cstddef>
#include <cstdint>

#include "../core/engine_state.h"
#include "branch_texts_format.h"

namespace qev {

// The branch texts of a data set's index, as the layer that reads the index
// hands them over: its bank entries and pool checked whole, its rows read
// through `bytes`, which checks each read ([at, at + n) of the section, or
// null when they are not all in it or are damaged).
struct TextSection {
  const void *section = nullptr;
  const uint8_t *(*bytes)(const void *section, size_t at, size_t n) = nullptr;
  uint32_t rows = 0;
  const uint8_t *bankEntries = nullptr;
  uint32_t banks = 0;
  const uint8_t *pool = nullptr;
  uint32_t poolBytes = 0;
};

// A text as presenting copies it: `len` bytes (at most its field's width).
struct CarriedText {
  const char *text = nullptr;
  size_t len = 0;
};

// The row of the current record of S, looked up on first use: none when
// `texts` is null, S holds no record of its data set that the index has a
// row for, or the stored texts of that record are not the ones S holds
// (each text is used only when the stored bytes it is made from are the
// ones S holds, so the row's text is what presenting them makes).
struct CarriedRow {
  CarriedRow(const TextSection *t, const tlsType *state) : texts(t), S(state) {}
  const TextSection *texts;
  const tlsType *S;
  bool looked = false;
  const uint8_t *row = nullptr, *stored = nullptr;
  signed char allSame = -1, ownerSame = -1;  // -1 not compared yet
};

// Display text `which` of the row, at most `width` bytes; false when the
// row does not carry it.
bool carriedText(CarriedRow &row, DisplayText which, size_t width, CarriedText *out);

// Every display text the row carries copied into its field: text i, at
// most widths[i] bytes, into fields[i] (space-filled); a bit (1 << i) for
// each one copied.
uint32_t copyCarriedTexts(CarriedRow &row, char *const (&fields)[kDisplayTexts], const uint8_t (&widths)[kDisplayTexts]);

// The presented full and short names of bank `code` (as getBankName gives
// them, in display capitals); false when the section carries none for it.
bool carriedBankNames(const TextSection *texts, long code, size_t fullWidth, size_t shortWidth, CarriedText *full,
                      CarriedText *abbr);

}  // namespace qev

#endif
