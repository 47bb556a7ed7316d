/*
 * qevbank.h -- the public interface of libqevbank.
 *
 * libqevbank answers questions about the UK bank-branch directory and
 * validates UK/Irish accounts, IBANs and payment cards from a read-only data
 * set of two files, "bacs.qev" (branch records) and "bacsi.qev" (indexes and
 * reference tables), kept in a data directory the host chooses.
 *
 * Calling conventions
 *   - Texts are single-byte, NUL-terminated, "C"-locale strings.  Callers keep
 *     texts within 255 characters; longer texts are cut, never overrun.
 *   - Every engine operation returns a long result code (see QEV_RESULT_*).
 *   - There is no initialisation call: the first engine operation opens the
 *     default data set from VQDir, and while none can be opened every engine
 *     operation returns QEV_ERR_OPENING_FILES (-4) and the next one retries.
 *
 * Threads
 *   Every exported function takes one process-wide recursive lock for its
 *   whole run, so each call is atomic and calls from several threads never
 *   corrupt the engine.  The engine still has one engine state: the current
 *   record of a search or jump belongs to whoever made the last search step,
 *   so a caller that shares the library between threads must make each
 *   search step and the presentation calls that read its result one unit of
 *   work of its own.  The text functions touch only the caller's buffers.
 *
 * Integer widths
 *   `long` is the C type long: 64 bits on arm64 and x86-64, 32 bits on armhf.
 *   Integers stored in the data files are always 4-byte or 2-byte
 *   little-endian; the engine decodes them the same way on every host.
 */
#ifndef QEVBANK_H
#define QEVBANK_H

#include <stdint.h>

#if defined(_WIN32)
#define QEV_API
#else
#define QEV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Result codes shared by all engine operations
 * ------------------------------------------------------------------------ */
#define QEV_OK 0                      /* found / valid */
#define QEV_CANNOT_TEST 1             /* sort code exists, accounts untestable */
#define QEV_SEARCH_MORE 5             /* no match yet within the budget: ask again */
#define QEV_ERR_NO_MATCH (-2)         /* no matching records */
#define QEV_ERR_OPENING_FILES (-4)    /* no data set, or a needed table is missing */
#define QEV_ERR_NO_MORE (-6)          /* search or redirect: no further results */
#define QEV_ERR_LOOKUP_STAR (-10)     /* the lookup string is "*" */
#define QEV_ERR_SORT_CODE (-13)       /* invalid sort code */
#define QEV_ERR_ACCOUNT (-14)         /* invalid account number */
#define QEV_ERR_EXPIRY (-15)          /* card: invalid expiry date */
#define QEV_ERR_EXPIRED (-16)         /* card: expired */
#define QEV_ERR_CARD_NUMBER (-18)     /* card: invalid card number */
#define QEV_ERR_CARD_TYPE (-20)       /* card: unrecognised card type */
#define QEV_ERR_ROLL_NUMBER (-21)     /* roll number required or invalid */
#define QEV_ERR_IBAN (-22)            /* IBAN invalid */
#define QEV_ERR_IBAN_COUNTRY (-23)    /* IBAN country not in the table */
#define QEV_ERR_IBAN_MISMATCH (-24)   /* IBAN and account disagree */

/* Size of a stored branch record in "bacs.qev". */
#define QEV_RECORD_SIZE 594
/* Bytes of an extension entry that the engine reads. */
#define QEV_RECORD2_SIZE 35

/* ------------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------------ */

/* A stored branch record, numbers decoded and texts still crushed (six bits a
 * character; decode a text field with bitUncrush and its width). */
typedef struct CrushRec {
  long sortCode; /* in record 1 the format version; 1000000 ends the file */
  char bankBIC[6];
  char branchBIC[3];
  long subBranchSuffix;
  char shortBranchTitle[21];
  char centralBankCountryCode[2];
  char supervisoryBody[1];
  long deletedDate;
  char branchTypeIndicator[1];
  long mainBranchSortCode;
  char majorLocationName[23];
  char minorLocationName[23];
  char branchName[27];
  char branchName2[27];
  char fullBranchTitle[79];
  char ownerBankShortName[15];
  char ownerBankFullName[53];
  long ownerBankCode;
  char property[49];
  char street[45];
  char locality[45];
  char town[23];
  char county[23];
  char postcode[6];
  long stdCode;
  long phone;
  char bacsStatus[1];
  long bacsLastChange;
  long bacsClosedClearing;
  char bacsRedirectedFromFlag[1];
  long bacsRedirectToSortCode;
  long bacsSettlementBank;
  long bacsSettlementSection;
  long bacsSettlementSubSection;
  long bacsHandlingBank;
  long bacsHandlingBankStream;
  char bacsAccountNumberedFlag[1];
  char bacsDDIVoucherFlag[1];
  long bacsAllowed;
  char chapsPStatus[1];
  long chapsPLastChange;
  long chapsPClosedClearing;
  long chapsPSettlementBank;
  char chapsEStatus[1];
  long chapsELastChange;
  long chapsEClosedClearing;
  char chapsEEuroRoutingBICBank[6];
  char chapsEEuroRoutingBICBranch[3];
  long chapsEEuroSettlementMember;
  char chapsEReturnIndicator;
  char CCCCStatus[1];
  long CCCCLastChange;
  long CCCCClosedClearing;
  long CCCCSettlementBank;
  long CCCCDebitAgencySortCode;
  char CCCCReturnIndicator;
} CrushRec;

/* The extension entry of a branch record (second telephone number and the
 * Faster Payments fields); its characters are stored plain, not crushed. */
typedef struct CrushRec2 {
  long StdCode2;
  long Phone2;
  char ccccGBNIIndicator[1];
  char FPSStatus[1];
  long FPSLastChange;
  long FPSClosedClearing;
  char FPSRedirectedFromFlag[1];
  long FPSRedirectToSortCode;
  char FPSSettlementBankConnection; /* a number 0 to 255 */
  long FPSSettlementBank;
  char FPSHandlingBankConnection;   /* a number 0 to 255 */
  long FPSHandlingBank;
  char FPSAccountNumberedFlag[1];
  char FPSAgencyType[1];
} CrushRec2;

/* A search request: fixed character fields, NUL-terminated when shorter than
 * their width.  Any field may carry the wildcards *, ?, # and ^. */
typedef struct SearchRec {
  char lookup[60];
  char sortCode[8];
  char bankBIC[8];
  char branchBIC[3];
  char postcode[8];
  char branchName[60];
  char bankName[60];
  char town[30];
  char phone[20];
  char searchText[256];
} SearchRec;

/* An open data file; its contents are reached only through the engine. */
typedef struct qevDataFile qevDataFile;

/* One open data set of the registry: its name, identity stamp, file handles
 * and the header directory of "bacsi.qev". */
typedef struct datasetType {
  char datasetName[255];
  uint32_t uniqueId;
  uint32_t lastUsed;
  qevDataFile *bacsHandle;  /* null while the slot is free */
  qevDataFile *bacsiHandle;
  int32_t pCodeIndex;
  int32_t pCodeIndexEnd;
  int32_t branchIndex;
  int32_t branchIndexEnd;
  int32_t bankIndex;
  int32_t bankIndexEnd;
  int32_t townIndex;
  int32_t townIndexEnd;
  int32_t STDIndex;
  int32_t STDIndexEnd;
  int32_t aliasPcodeIndex;
  int32_t aliasPcodeIndexEnd;
  int32_t BICIndex;
  int32_t BICIndexEnd;
  int32_t redirectIndex;
  int32_t redirectIndexEnd;
  int32_t bankCodeIndex;
  int32_t bankCodeIndexEnd;
  int32_t validationCodeStart;
  int32_t validationCodeRecs;
  int32_t validationRedirectStart;
  int32_t validationRedirectRecs;
  int32_t validationBuildingLen; /* three stored bytes; read, never used */
  int32_t validationBuildingStart;
  int32_t validationBuildingRecs;
  int32_t validationBINRanges; /* byte position from 1; used when > 99 */
  int32_t crushRec2Pos;        /* byte position from 1; 0 = no extension area */
  int32_t crushRec2Len;        /* bytes per record in the extension area */
  int32_t ibanCountry;         /* byte position from 1; 0 = no IBAN table */
} datasetType;

/* The engine state.  There is one, process-wide: it carries the current
 * search, its cursors and the current record in stored form. */
typedef struct tlsType {
  CrushRec crushed;
  CrushRec2 crushed2;
  SearchRec lookupData;
  long lastRecPos;
  long pcodeStartIndex, pcodeEndIndex;
  short pCodeRecs;
  long pCodeCurrent;
  long branchStartIndex, branchEndIndex;
  short branchRecs;
  long branchCurrent;
  long bankStartIndex, bankEndIndex;
  short bankRecs;
  long bankCurrent;
  long townStartIndex, townEndIndex;
  short townRecs;
  long townCurrent;
  long STDStartIndex, STDEndIndex;
  short STDRecs;
  long STDCurrent;
  long BICStartIndex, BICEndIndex;
  short BICRecs;
  long BICCurrent;
  long RedirectEndIndex;
  char endRedirectSort[2];
  long sortCurrent;
  long fileIndex;
  long pCodeLookup;
  long returnPos;
  long indexType;
  long flags;
  long noIndex;
  long firstOnly;
  char lastSortCode[8];
  char datasetName[255];
  long curDataset;
  unsigned long datasetId;
} tlsType;

/* ------------------------------------------------------------------------
 * Data directory and data sets
 * ------------------------------------------------------------------------ */

/* The data directory, initially "/mnt/sdcard/vqdata/".  It must end with a
 * path separator: file names are appended to it directly.  Prefer
 * SetDataPath to writing it. */
QEV_API extern char VQDir[255];

/* Copies `path` (at most 254 characters; a longer one is cut) into VQDir and
 * changes nothing else: a data set that is already open stays in use until
 * closeData or a failed load makes the engine load again. */
QEV_API void SetDataPath(const char *path);

/* Closes every open data set and empties the registry.  The next engine
 * operation opens the data set from VQDir again. */
QEV_API void closeData(void);

/* ------------------------------------------------------------------------
 * Engine options: 0 at load; no native method writes them.
 * ------------------------------------------------------------------------ */
QEV_API extern long transaction;      /* 1: keep the state's data set, plain keys */
QEV_API extern long flipKey;          /* swaps which data set gets +100000 keys */
QEV_API extern long prevDataset;      /* slot a +100000 key switches to */
QEV_API extern long testNumbers;      /* synthetic test branches, IBANs, cards */
QEV_API extern long returnValid;      /* validation results (account flow) */
QEV_API extern long noRollValidation; /* roll numbers (account flow) */

/* ------------------------------------------------------------------------
 * Record codec
 * ------------------------------------------------------------------------ */

/* Decodes the crushed text of `lngLen` stored bytes at `strSrc` into a
 * NUL-terminated text at `strDest`, without leading or trailing spaces.
 * `strDest` must hold (lngLen / 3 + 1) * 4 + 1 characters (109 for the
 * longest field of 79 bytes); a `lngLen` above 255 is treated as 255.
 * Trailing 0x20 bytes of the source are padding and decode to nothing. */
QEV_API void bitUncrush(const char *strSrc, char *strDest, long lngLen);

/* ------------------------------------------------------------------------
 * String primitives.  All work in place; none allocates.  A null pointer
 * is returned unchanged.
 * ------------------------------------------------------------------------ */

/* Removes trailing spaces (only 0x20); returns s. */
QEV_API char *RTrim(char *s);
/* Removes leading spaces by moving the text to the front; returns s. */
QEV_API char *LTrim(char *s);
/* LTrim then RTrim; returns s. */
QEV_API char *Trim(char *s);
/* Converts a-z to A-Z, every other byte unchanged; returns s. */
QEV_API char *ToUpper(char *s);
/* Display capitalisation of the first `size` characters of s (size at most
 * 255; a larger one is taken as 255, a negative one as 0): words start with a
 * capital, "of", "and" and "the" stay small inside a name, Mc, Roman
 * numerals, PO Box, DIY, TSB, UK, GB, PLC and TV are fixed.  Returns s. */
QEV_API char *Capitalise(char *s, long size);
/* Deletes every space, closing the gaps; returns s. */
QEV_API char *RemoveSpaces(char *s);
/* Replaces every character that is neither letter nor digit by a space;
 * the length does not change.  Returns r. */
QEV_API char *RemovePunctuation(char *r);
/* `first` receives the text of `str` before its first space (at most 255
 * characters), `rest` what follows that space and any further spaces.
 * `rest` may be the same buffer as `str`.  Returns first. */
QEV_API char *GetFirstWord(char *first, char *rest, char *str);
/* If *s opens a quotation (" or ') or a bracket "(", blanks its partner. */
QEV_API void removeMatchingChar(char *s);
/* Upper-cases an address line and strips the punctuation around it:
 * (HIGH ST) becomes HIGH ST.  Works on at most 254 characters. */
QEV_API void Cleanup(char *r);

/* ------------------------------------------------------------------------
 * Record positioning and presentation
 * ------------------------------------------------------------------------ */

/* (end of Record positioning and presentation) */

/* ------------------------------------------------------------------------
 * Search
 * ------------------------------------------------------------------------ */

/* (end of Search) */

/* ------------------------------------------------------------------------
 * Account validation
 * ------------------------------------------------------------------------ */

/* (end of Account validation) */

/* ------------------------------------------------------------------------
 * Card validation
 * ------------------------------------------------------------------------ */

/* (end of Card validation) */

/* ------------------------------------------------------------------------
 * Name normalisation
 * ------------------------------------------------------------------------ */

/* (end of Name normalisation) */

/* ------------------------------------------------------------------------
 * Postcode utilities
 * ------------------------------------------------------------------------ */

/* (end of Postcode utilities) */

/* ------------------------------------------------------------------------
 * Address clean-up and counties
 * ------------------------------------------------------------------------ */

/* (end of Address clean-up and counties) */

/* ------------------------------------------------------------------------
 * Further text helpers
 * ------------------------------------------------------------------------ */

/* (end of Further text helpers) */

#ifdef __cplusplus
}
#endif

#endif /* QEVBANK_H */
