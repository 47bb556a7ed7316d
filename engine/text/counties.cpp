// County names between their full and abbreviated forms, and the county of a
// few large towns.
#include <cstring>

#include "address.h"
#include "primitives.h"

namespace qev {

// WEST MIDLANDS / W MIDLANDS stands twice; the first pair always answers, so
// the second changes no lookup, and the table keeps its 48 pairs.
const char counties[kCountyRows][kCountyRow] = {
    "BEDFORDSHIRE",     "BEDS",         "BERKSHIRE",        "BERKS",
    "BUCKINGHAMSHIRE",  "BUCKS",        "BUTESHIRE",        "BUTE",
    "CAMBRIDGESHIRE",   "CAMBS",        "COUNTY ANTRIM",    "CO ANTRIM",
    "COUNTY ANTRIM",    "COANTRIM",     "COUNTY ARMAGH",    "CO ARMAGH",
    "COUNTY ARMAGH",    "COARMAGH",     "COUNTY DOWN",      "CO DOWN",
    "COUNTY DOWN",      "CODOWN",       "COUNTY DURHAM",    "CO DURHAM",
    "COUNTY DURHAM",    "CODURHAM",     "COUNTY FERMANAGH", "CO FERMANAGH",
    "COUNTY FERMANAGH", "COFERMANAGH",  "COUNTY TYRONE",    "CO TYRONE",
    "COUNTY TYRONE",    "COTYRONE",     "EAST SUSSEX",      "E SUSSEX",
    "GLOUCESTERSHIRE",  "GLOS",         "HAMPSHIRE",        "HANTS",
    "HERTFORDSHIRE",    "HERTS",        "LANCASHIRE",       "LANCS",
    "LEICESTERSHIRE",   "LEICS",        "LINCOLNSHIRE",     "LINCS",
    "MID GLAMORGAN",    "M GLAM",       "MID GLAMORGAN",    "MID GLAM",
    "MIDDLESEX",        "MIDDX",        "NORTHAMPTONSHIRE", "NORTHANTS",
    "NORTH HUMBERSIDE", "N HUMBERSIDE", "NORTHUMBERLAND",   "NORTHD",
    "NORTH YORKSHIRE",  "N YORKSHIRE",  "NOTTINGHAMSHIRE",  "NOTTS",
    "OXFORDSHIRE",      "OXON",         "SOUTH GLAMORGAN",  "S GLAM",
    "SOUTH GLAMORGAN",  "SOUTH GLAM",   "SOUTH HUMBERSIDE", "S HUMBERSIDE",
    "SOUTH YORKSHIRE",  "S YORKSHIRE",  "STAFFORDSHIRE",    "STAFFS",
    "TYNE AND WEAR",    "TYNE & WEAR",  "WARWICKSHIRE",     "WARKS",
    "WILTSHIRE",        "WILTS",        "WEST GLAMORGAN",   "W GLAM",
    "WEST GLAMORGAN",   "WEST GLAM",    "WEST MIDLANDS",    "W MIDLANDS",
    "WEST SUSSEX",      "W SUSSEX",     "WEST YORKSHIRE",   "W YORKSHIRE",
    "WEST MIDLANDS",    "W MIDLANDS",   "WORCESTERSHIRE",   "WORCS",
    "",
};

const char nonPafCounties[kNonPafCountyRows][kCountyRow] = {
    "BIRMINGHAM",     "WEST MIDLANDS", "W MIDLANDS",
    "EDINBURGH",      "MIDLOTHIAN",    "",
    "GLASGOW",        "LANARKSHIRE",   "",
    "MANCHESTER",     "LANCASHIRE",    "LANCS",
    "LIVERPOOL",      "MERSEYSIDE",    "",
    "NESTON",         "MERSEYSIDE",    "",
    "ELLESMERE PORT", "MERSEYSIDE",    "",
    "",
};

namespace {

// Copies at most 255 characters of `src` into `dest`; the two may overlap.
char *copyText(char *dest, const char *src) {
  const size_t n = strnlen(src, kTextBuffer - 1);
  std::memmove(dest, src, n);
  dest[n] = '\0';
  return dest;
}

// The first row of the pair whose column `key` (0 full name, 1 abbreviation)
// equals `text`; -1 if none.  The empty row ends the table.
int findCounty(int key, const char *text) {
  for (int row = 0; row + 1 < kCountyRows && counties[row][0]; row += 2)
    if (std::strncmp(counties[row + key], text, kCountyRow) == 0) return row;
  return -1;
}

}  // namespace

char *getCountyFull(char *full, const char *abbrev) {
  if (!full) return full;
  if (!abbrev) {
    full[0] = '\0';
    return full;
  }
  const int row = findCounty(1, abbrev);
  return copyText(full, row < 0 ? abbrev : counties[row]);
}

char *getCountyAbbrev(char *abbrev, const char *full) {
  if (!abbrev) return abbrev;
  if (!full) {
    abbrev[0] = '\0';
    return abbrev;
  }
  const int row = findCounty(0, full);
  return copyText(abbrev, row < 0 ? full : counties[row + 1]);
}

char *getNonPafCounty(char *county, char *countyAbbr, const char *town) {
  if (!county || !countyAbbr || !town) return county;
  for (int row = 0; row + 2 < kNonPafCountyRows && nonPafCounties[row][0]; row += 3) {
    if (std::strncmp(nonPafCounties[row], town, kCountyRow) != 0) continue;
    copyText(county, nonPafCounties[row + 1]);
    copyText(countyAbbr, nonPafCounties[row + 2]);
    break;
  }
  return county;
}

}  // namespace qev
