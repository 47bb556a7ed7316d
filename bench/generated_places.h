// The towns, postcode areas, dialling codes, banks and streets the
// benchmarks' generated directories draw from: place i is kTowns[i] in
// postcode area kAreas[i] with dialling code 0 + kStdCodes[i].
#ifndef QEV_BENCH_GENERATED_PLACES_H
#define QEV_BENCH_GENERATED_PLACES_H

namespace qevbench {

// Thirty-six entries here, in kAreas and in kStdCodes. The peer directory draws one index with
// rng() % 36 for all three, so an entry added or removed means changing each list and that 36.
inline const char *const kTowns[] = {
    "LEEDS",  "YORK",     "HULL",      "BRADFORD", "HARROGATE", "WAKEFIELD",  "SHEFFIELD", "DONCASTER", "LONDON",
    "MANCHESTER", "LIVERPOOL", "BRISTOL", "CARDIFF", "SWANSEA", "NEWPORT",  "EXETER",    "PLYMOUTH",  "NORWICH",
    "IPSWICH", "CAMBRIDGE", "OXFORD",  "READING",  "SLOUGH",    "LUTON",      "DERBY",     "NOTTINGHAM", "LEICESTER",
    "COVENTRY", "WORCESTER", "GLOUCESTER", "BATH",  "SALISBURY", "DURHAM",     "CARLISLE",  "LANCASTER", "PRESTON"};
inline const char *const kAreas[] = {"LS", "YO", "HU", "BD", "HG", "WF", "S",  "DN", "EC", "M",  "L",  "BS",
                                     "CF", "SA", "NP", "EX", "PL", "NR", "IP", "CB", "OX", "RG", "SL", "LU",
                                     "DE", "NG", "LE", "CV", "WR", "GL", "BA", "SP", "DH", "CA", "LA", "PR"};
// Held as numbers without the leading zero, which the user puts back: 113 becomes "0113" and 20
// becomes "020".
inline const int kStdCodes[] = {113,  1904, 1482, 1274, 1423, 1924, 114,  1302, 20,   161,  151,  117,
                                29,   1792, 1633, 1392, 1752, 1603, 1473, 1223, 1865, 118,  1753, 1582,
                                1332, 115,  116,  24,   1905, 1452, 1225, 1722, 191,  1228, 1524, 1772};
// Bank i has the BIC kBICs[i], and the peer directory gives it the code 4000 + i. "SOUTHERN TRUST"
// is also the bank name its lookups search for, so renaming it here alone would leave that search
// without a match.
inline const char *const kBanks[] = {"NORTHERN EXAMPLE BANK PLC", "SOUTHERN TRUST", "WESTERN COUNTIES BANK",
                                     "EASTERN SAVINGS",           "MIDLAND MUTUAL", "HIGHLAND BANK",
                                     "ISLAND BANK",               "COASTAL BUILDING SOCIETY"};
// The eight-character form only; the branch part is a separate field.
inline const char *const kBICs[] = {"NEXBGB2L", "STRUGB21", "WCBKGB2B", "EASVGB22",
                                    "MIMUGB2M", "HIBKGB2E", "ISBKGB21", "COBSGB2C"};
// Ten streets, matching the rng() % 10 of the peer directory.
inline const char *const kStreets[] = {"HIGH STREET",  "MARKET PLACE", "STATION ROAD",    "CHURCH STREET", "BRIDGE STREET",
                                       "PARK ROAD",    "LONDON ROAD",  "VICTORIA STREET", "KING STREET",   "QUEEN STREET"};
// Twenty letters, drawn with rng() % 20.
inline const char *const kUnits = "ABDEFGHJLNPQRSTUWXYZ";  // the letters of a postcode's unit

}  // namespace qevbench

#endif
