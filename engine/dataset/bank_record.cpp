// Presenting the current record as a BankRec, and the synthetic test
// branches.
#include <cstdio>
#include <cstring>

#include "../lock.h"
#include "positioning.h"
#include "presentation.h"
#include "registry.h"

namespace qev {

namespace {

// The sort codes of the sixteen test branches, by key - 200000.
const char *const kTestSortCodes[16] = {"089999", "107999", "202959", "871427", "872427", "820000",
                                        "827999", "827101", "118765", "200915", "938063", "772798",
                                        "096090", "309070", "203099", "999999"};

// Replaces a presentation with fixed test data. Only the key in RecNo selects the branch;
// everything from SortCode to the end of the struct is blanked first, so nothing decoded from a
// stored record shows through.
void putTestBranch(BankRec *b) {
  const long recNo = b->RecNo;
  std::memset(reinterpret_cast<char *>(b) + offsetof(BankRec, SortCode), ' ',
              sizeof(BankRec) - offsetof(BankRec, SortCode));
  // Key 200003 gives index 3 and "871427"; key 200016 is past the table, so its sort code stays
  // blank.
  const long index = recNo - kTestRecordKey;
  const char *sortCode = index >= 0 && index < 16 ? kTestSortCodes[index] : nullptr;
  if (sortCode) putField(b->SortCode, sortCode);
  putField(b->SubBranchSuffix, "99");
  putField(b->BankBIC, "TESTBANK");
  putField(b->BranchBIC, "XXX");
  putField(b->ShortBranchTitle, "Test Bank Record - Ignore");
  putField(b->SupervisoryBody, "A");
  putField(b->BranchTypeIndicator, "M");
  // The branch with sort code "999999" is the main branch itself and leaves this field blank; a
  // key without a sort code still names it.
  if (!sortCode || std::strcmp(sortCode, "999999") != 0) putField(b->MainBranchSortCode, "999999");
  putField(b->MajorLocationName, "Please Ignore");
  putField(b->BranchName, "Validation");
  putField(b->BranchName2, "Validation");
  putField(b->FullBranchTitle, "Validation Test - Ignore");
  putField(b->OwnerBankShortName, kTestBankName);
  putField(b->OwnerBankFullName, kTestBankName);
  putField(b->OwnerBankCode, "9999");
  putField(b->Property, "Test Building");
  putField(b->Street, "Test Street");
  putField(b->Town, "Validation Town");
  putField(b->Postcode, "ZZ99 9ZZ");
  putField(b->STDCode, "00000");
  putField(b->Phone, "000000");
}

// The number is first written as a terminated string in a local buffer and then put into the
// field, which has its own width.
void putPhone(char *field, size_t width, long value) {
  char text[kNumberTextSize];
  phoneText(value, text);
  putField(field, width, text);
}

void putDiallingCode(char *field, size_t width, long value) {
  char text[kNumberTextSize];
  diallingCode(value, text);
  putField(field, width, text);  // a longer code is cut to the field
}

}  // namespace

// Presents the current record in stages: blanks, record key, stored fields, extension fields, and
// last the test branch overlay. The caller passes a non-null b and holds the engine lock, as
// GetBankRecord does.
long getBankRecord(BankRec *b) {
  tlsType *S = nullptr;
  getTls(&S);
  const CrushRec &C = S->crushed;
  // The conditions below rely on this fill: a field that is skipped stays all spaces.
  std::memset(b, ' ', sizeof *b);
  b->RecNo = recordKey(S);

  // A zero sort code means there is none, so both it and the suffix stay blank instead of showing
  // zeros.
  if (C.sortCode != 0) {
    paddedField(b->SortCode, sizeof b->SortCode, C.sortCode, 6);
    paddedField(b->SubBranchSuffix, sizeof b->SubBranchSuffix, C.subBranchSuffix, 2);
  }
  // The last argument is the packed length that decodeCrushRec copied for the field, not the
  // length of the text. Four characters take three bytes, so six bytes hold an eight-character
  // code.
  decodedField(b->BankBIC, sizeof b->BankBIC, C.bankBIC, 6);
  decodedField(b->BranchBIC, sizeof b->BranchBIC, C.branchBIC, 3);
  decodedField(b->CentralBankCountryCode, sizeof b->CentralBankCountryCode, C.centralBankCountryCode, 2);
  decodedField(b->SupervisoryBody, sizeof b->SupervisoryBody, C.supervisoryBody, 1);
  decodedField(b->BranchTypeIndicator, sizeof b->BranchTypeIndicator, C.branchTypeIndicator, 1);
  decodedField(b->Postcode, sizeof b->Postcode, C.postcode, 6);

  displayField(b->ShortBranchTitle, sizeof b->ShortBranchTitle, C.shortBranchTitle, 21);
  displayField(b->MajorLocationName, sizeof b->MajorLocationName, C.majorLocationName, 23);
  displayField(b->MinorLocationName, sizeof b->MinorLocationName, C.minorLocationName, 23);
  displayField(b->BranchName, sizeof b->BranchName, C.branchName, 27);
  displayField(b->BranchName2, sizeof b->BranchName2, C.branchName2, 27);
  displayField(b->FullBranchTitle, sizeof b->FullBranchTitle, C.fullBranchTitle, 79);
  displayField(b->OwnerBankShortName, sizeof b->OwnerBankShortName, C.ownerBankShortName, 15);
  displayField(b->OwnerBankFullName, sizeof b->OwnerBankFullName, C.ownerBankFullName, 53);
  displayField(b->Property, sizeof b->Property, C.property, 49);
  displayField(b->Street, sizeof b->Street, C.street, 45);
  displayField(b->Locality, sizeof b->Locality, C.locality, 45);
  displayField(b->Town, sizeof b->Town, C.town, 23);
  displayField(b->County, sizeof b->County, C.county, 23);

  dateField(b->DeletedDate, sizeof b->DeletedDate, C.deletedDate);
  // A zero main branch is left blank, while the owner bank code below is written even when it is
  // zero.
  if (C.mainBranchSortCode != 0)
    paddedField(b->MainBranchSortCode, sizeof b->MainBranchSortCode, C.mainBranchSortCode, 6);
  paddedField(b->OwnerBankCode, sizeof b->OwnerBankCode, C.ownerBankCode, 4);
  if (C.stdCode != 0) putDiallingCode(b->STDCode, sizeof b->STDCode, C.stdCode);
  // Zero stands for no number; without the test phoneText would turn it into "0".
  if (C.phone != 0) putPhone(b->Phone, sizeof b->Phone, C.phone);

  if (decodedChar(C.bacsStatus) == 'I') {
    // An Irish branch keeps its fax number in the BACS section fields.
    putField(b->CountryIndicator, "I");
    if (C.bacsSettlementSection != 0) putDiallingCode(b->FaxSTDCode, sizeof b->FaxSTDCode, C.bacsSettlementSection);
    // Printed as a plain decimal, without the special reading of negative values that phoneText
    // gives to the other numbers.
    if (C.bacsSettlementSubSection != 0) {
      char text[kNumberTextSize];
      std::snprintf(text, sizeof text, "%ld", C.bacsSettlementSubSection);
      putField(b->Fax, text);
    }
  } else {
    putField(b->CountryIndicator, "U");
  }

  // Without an extension area readExtension leaves crushed2 untouched, so its contents need not
  // belong to this record and must not be shown.
  if (hasExtensionArea(S)) {
    if (S->crushed2.StdCode2 != 0) putDiallingCode(b->StdCode2, sizeof b->StdCode2, S->crushed2.StdCode2);
    if (S->crushed2.Phone2 != 0) putPhone(b->Phone2, sizeof b->Phone2, S->crushed2.Phone2);
  }

  // Runs last because it overwrites the fields filled above, and needs RecNo to be set already.
  // With testNumbers off, the same key keeps the stored record's fields.
  if (testNumbers && b->RecNo >= kTestRecordKey) putTestBranch(b);
  return 0;
}

}  // namespace qev

extern "C" {

// The lock is held until the return, so no other call that takes it can move the current record
// halfway through. A null pointer also returns 0, with nothing written.
QEV_API long GetBankRecord(BankRec *bankRecord) {
  qev::EngineLock lock;
  if (!bankRecord) return 0;
  return qev::getBankRecord(bankRecord);
}

// The size of strDest is not known here, so the caller must provide the room; putDiallingCode
// gives the same function kNumberTextSize bytes.
QEV_API void STD(long lSTD, char *strDest) {
  qev::EngineLock lock;
  if (strDest) qev::diallingCode(lSTD, strDest);
}

}  // extern "C"
