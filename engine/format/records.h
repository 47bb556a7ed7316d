// The engine's stored records: a branch record as decoded from "bacs.qev" and
// its extension entry, an open data set, and the rows of the reference tables
// of "bacsi.qev".  No exported function takes them, so they are not part of
// qevbank.h.  The engine state is in ../engine_state.h.
#ifndef QEV_FORMAT_RECORDS_H
#define QEV_FORMAT_RECORDS_H

#include <stdint.h>

#include "qevbank.h"  // SearchRec, which the engine state carries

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

/* An open data file; its contents are reached only through the engine. */
typedef struct qevDataFile qevDataFile;

/* An opened data set: its two files and everything decoded from them
 * (snapshot.h). */
typedef struct qevSnapshot qevSnapshot;

/* One open data set of the registry: its name, identity stamp, file handles
 * and the header directory of "bacsi.qev".  The handles belong to the
 * snapshot, of which the record holds one reference. */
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
  qevSnapshot *snapshot;       /* owns the files; null while the slot is free */
} datasetType;


/* A row of the modulus weight table: for the sort codes sortCodeFrom to
 * sortCodeTo (inclusive, as numbers) the check to run, one weight per digit
 * of the six sort-code digits followed by the eight account digits, and the
 * exception code (0 for none). */
typedef struct Validation {
  int32_t sortCodeFrom;
  int32_t sortCodeTo;
  uint8_t algorithm; /* 0 modulus 10, 1 modulus 11, 2 double alternate; 20 to
                        22 the same three for Irish branches only */
  int16_t weights[14];
  int16_t exceptionCode;
} Validation;

/* A row of the sort-code substitution table: sortCodeFrom is replaced by
 * sortCodeTo for the check arithmetic only.  A pair, not a range. */
typedef struct ValidationRedirect {
  int32_t sortCodeFrom;
  int32_t sortCodeTo;
} ValidationRedirect;

/* A row of the building-society table as stored (84 bytes). */
typedef struct ValidationBuildingRec {
  int32_t sortCodeFrom;
  int32_t sortCodeTo;
  int32_t accountNumber[5]; /* accounts the society holds at the bank: 0 an
                               empty entry, -1 the account 00000000 */
  char bankName[53];        /* crushed text; may be blank */
  unsigned char rollNumber; /* 0 no roll numbers, 1 roll numbers without a
                               format rule, 2 to 28 a format rule */
  unsigned char debits;     /* 0 to 3 */
  unsigned char applied;    /* 0 to 2 */
} ValidationBuildingRec;

/* A row of the IBAN country table: the country, the IBAN length, the format
 * of the part after the first four characters (formats elements, each
 * formatLen characters of class formatType: 0 a letter or digit, 1 a capital
 * letter, 2 a digit, other any character), and where the sort code, account
 * number and account type lie in the IBAN without spaces (offsets from 0; a
 * start of 0 means the country's IBAN has none). */
typedef struct ibanData {
  char countryName[100]; /* NUL-terminated */
  char countryCode[2];
  int8_t ibanLen;
  int8_t formats;
  int8_t formatType[10];
  int8_t formatLen[10];
  int8_t checkSum;
  int8_t sortStart;
  int8_t sortLen;
  int8_t accountStart;
  int8_t accountLen;
  int8_t typeStart;
  int8_t typeLen;
} ibanData;

#endif
