// Street and county clean-up for display and comparison.  No engine
// operation calls these; the exported C functions of the same names are thin
// locked wrappers over them.
#ifndef QEV_TEXT_ADDRESS_H
#define QEV_TEXT_ADDRESS_H

namespace qev {

// Widest street field that CleanupStreet works on; a wider one is cut.
constexpr int kStreetField = 254;

struct StreetType {
  const char *abbreviation;
  const char *full;
};
constexpr int kStreetTypes = 32;
// Rows 0 to 2 never apply to the first word of a street, the compass letters
// (rows 4 to 7) only to the last.
extern const StreetType streetTypes[kStreetTypes];
constexpr int kFirstWordRowsEnd = 3;
constexpr int kCompassRowsBegin = 4;
constexpr int kCompassRowsEnd = 8;

// Rows of 32 characters: pairs of a full county name and one accepted
// abbreviation, the preferred abbreviation first, then an empty row.
constexpr int kCountyRow = 32;
constexpr int kCountyRows = 97;
extern const char counties[kCountyRows][kCountyRow];
// Triples of a town, the county to use for it and that county's abbreviation
// (empty where there is none), then an empty row.
constexpr int kNonPafCountyRows = 22;
extern const char nonPafCounties[kNonPafCountyRows][kCountyRow];

char *cleanupStreet(char *s, int sz);
void localCapitalise(char *str, long len);
char *getCountyFull(char *full, const char *abbrev);
char *getCountyAbbrev(char *abbrev, const char *full);
char *getNonPafCounty(char *county, char *countyAbbr, const char *town);

}  // namespace qev

#endif
