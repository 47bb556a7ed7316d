// UK postcodes: repair and validation of a typed postcode, and the expanded
// fixed-width forms, sector codes and unit and mail-code numbers offered to
// hosts.  The exported C functions are locked wrappers over these.
#ifndef QEV_TEXT_POSTCODE_H
#define QEV_TEXT_POSTCODE_H

#include <cstddef>

#include "qevbank.h"

namespace qev {

static_assert(sizeof(expandedPostcode) == 9, "an expanded postcode reads as an 8-character string");

// At most this many characters of a postcode text are looked at.
constexpr size_t kPostcodeMax = 8;
// Buffer sizes, terminator included: outward and inward code, expanded
// outward code, sector code.  The outward code of an 8-character text with
// an inward code can have 5 characters.
constexpr size_t kOutcodeSize = QEV_OUTCODE_SIZE;
constexpr size_t kIncodeSize = QEV_INCODE_SIZE;
constexpr size_t kExpandedOutcodeSize = 6;
constexpr size_t kSectorSize = QEV_SECTOR_SIZE;

// The inward-code letters; their order numbers units and mail codes.
constexpr const char kInwardLetters[] = "ABDEFGHJLNPQRSTUWXYZ";

// Validates a postcode; a valid one is rewritten in place in its written
// form (`in` has room for 8 characters and a terminator).  `oc` (room for
// kOutcodeSize) and `ic` (kIncodeSize) may be null.
bool checkPostcode(char *in, char *oc, char *ic);
// Repairs digit-for-letter slips at the front of an upper-case postcode.
// `dest` may be `src`.
void cleanPostcode(const char *src, char *dest, size_t destSize);
// The 5-character expanded outward code, in place (room for
// kExpandedOutcodeSize); a longer result is cut to 5.
char *expandOutcode(char *s);
void expandPostcode(const char *s, expandedPostcode *p);
// `dest` gets 8 bytes, NUL-padded; an 8-character result has no terminator.
void contractPostcode(char *dest, const char *source);
// `sector` has room for kSectorSize.
void getSectorCode(char *sector, const char *outcode, const char *incode);
int getUnitInt(const char *incode);
void getUnitFromInt(char *incode, int unit);
int mailcodeToInt(const char *m);
void mailcodeFromInt(char *m, int i);

}  // namespace qev

#endif
