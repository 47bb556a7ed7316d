// Presenting the current record as a BankRec, and the synthetic test
// branches.
#include <cstring>

#include "../core/engine_state.h"
#include "../lock.h"
#include "../core/positioning.h"
#include "presentation.h"
#include "../core/test_branches.h"

namespace qev {

// RecNo must be set before the call, since it picks the sort code. Blanking starts at SortCode, so
// whatever lies in front of it in the record keeps its value, and a later field not filled below
// shows spaces.
void putTestBranch(BankRec *b) {
  const long recNo = b->RecNo;
  std::memset(reinterpret_cast<char *>(b) + offsetof(BankRec, SortCode), ' ',
              sizeof(BankRec) - offsetof(BankRec, SortCode));
  const char *sortCode = testBranchSortCode(recNo);
  // A record number without a test sort code gives null here: SortCode stays spaces, but the rest
  // of the branch is still filled in.
  if (sortCode) putField(b->SortCode, sortCode);
  putField(b->SubBranchSuffix, "99");
  putField(b->BankBIC, "TESTBANK");
  putField(b->BranchBIC, "XXX");
  putField(b->ShortBranchTitle, "Test Bank Record - Ignore");
  putField(b->SupervisoryBody, "A");
  putField(b->BranchTypeIndicator, "M");
  // The main test branch does not name itself as its own main branch, so there the field stays
  // spaces. The null test has to come first because strcmp cannot take a null pointer; a branch
  // without a sort code does get the main branch's.
  if (!sortCode || std::strcmp(sortCode, kTestMainBranchSortCode) != 0)
    putField(b->MainBranchSortCode, kTestMainBranchSortCode);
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

long presentBank(Presenting &p, BankRec *b) {
  tlsType *S = p.S;
  const CrushRec &C = S->crushed;
  // The fill covers the whole structure, RecNo included, so it must come before any field is set.
  // The steps below write only the characters they have, and a skipped step leaves its field
  // blank.
  std::memset(b, ' ', sizeof *b);
  b->RecNo = S->returnPos;

  // A zero sort code leaves the suffix blank too, even if the record holds one.
  if (C.sortCode != 0) {
    paddedField(b->SortCode, sizeof b->SortCode, C.sortCode, shownDigits(BranchField::sortCode));
    paddedField(b->SubBranchSuffix, sizeof b->SubBranchSuffix, C.subBranchSuffix,
                shownDigits(BranchField::subBranchSuffix));
  }
  // Presented text field <- stored crushed field: as decoded, or in display
  // capitals (QEV_DISPLAY_TEXTS).  Each presented field is as wide as the
  // field table shows it.
#define QEV_PLAIN_TEXTS(X)                                                                          \
  X(BankBIC, bankBIC) X(BranchBIC, branchBIC) X(CentralBankCountryCode, centralBankCountryCode)     \
  X(SupervisoryBody, supervisoryBody) X(BranchTypeIndicator, branchTypeIndicator) X(Postcode, postcode)
// A text field whose width in BankRec differs from the width the field table shows stops the
// build, with the field's name as the message.
#define QEV_SHOWN_AS_TABLED(presented, stored)                                       \
  static_assert(sizeof(BankRec::presented) == fieldInfo(BranchField::stored).shown, #presented);
  QEV_PLAIN_TEXTS(QEV_SHOWN_AS_TABLED)
  QEV_DISPLAY_TEXTS(QEV_SHOWN_AS_TABLED)
#undef QEV_SHOWN_AS_TABLED
#define QEV_PLAIN(presented, stored) decodedField(b->presented, C.stored);
  QEV_PLAIN_TEXTS(QEV_PLAIN)
#undef QEV_PLAIN
#undef QEV_PLAIN_TEXTS
  // The display texts the index carries copied, the others made.
  static constexpr uint8_t kWidths[kDisplayTexts] = {
#define QEV_WIDTH(presented, stored) sizeof(BankRec::presented),
      QEV_DISPLAY_TEXTS(QEV_WIDTH)
#undef QEV_WIDTH
  };
  // Widths, fields and DisplayText are all expanded from one list, so index i means the same text
  // in each of them and in the row of the index. A width above 255 would not compile in the
  // uint8_t table.
  char *const fields[kDisplayTexts] = {
#define QEV_FIELD(presented, stored) b->presented,
      QEV_DISPLAY_TEXTS(QEV_FIELD)
#undef QEV_FIELD
  };
  const uint32_t copied = copyCarriedTexts(p.carried, fields, kWidths);
// A set bit means the text is already in its field. With a mask of 0 (no usable row, or stored
// texts that differ from C) every text is decoded here; if only bit 0 is clear, only
// ShortBranchTitle is.
#define QEV_DISPLAY(presented, stored)                                             \
  if (!(copied & (1u << static_cast<unsigned>(DisplayText::presented)))) \
    displayField(b->presented, sizeof b->presented, C.stored, sizeof C.stored);
  QEV_DISPLAY_TEXTS(QEV_DISPLAY)
#undef QEV_DISPLAY

  dateField(b->DeletedDate, sizeof b->DeletedDate, C.deletedDate);
  if (C.mainBranchSortCode != 0)
    paddedField(b->MainBranchSortCode, sizeof b->MainBranchSortCode, C.mainBranchSortCode,
                shownDigits(BranchField::mainBranchSortCode));
  // Unlike the sort codes, a zero owner code is not skipped: it shows as zeros.
  paddedField(b->OwnerBankCode, sizeof b->OwnerBankCode, C.ownerBankCode, shownDigits(BranchField::ownerBankCode));
  // Zero means no number and has to be caught here: diallingCodeField would show it as 00, and
  // phoneField as 0.
  if (C.stdCode != 0) diallingCodeField(b->STDCode, sizeof b->STDCode, C.stdCode);
  if (C.phone != 0) phoneField(b->Phone, sizeof b->Phone, C.phone);

  if (decodedChar(C.bacsStatus) == 'I') {
    // An Irish branch keeps its fax number in the BACS section fields.
    b->CountryIndicator[0] = 'I';
    if (C.bacsSettlementSection != 0) diallingCodeField(b->FaxSTDCode, sizeof b->FaxSTDCode, C.bacsSettlementSection);
    if (C.bacsSettlementSubSection != 0) {
      char text[kNumberTextSize];
      decimalText(C.bacsSettlementSubSection, text);
      putField(b->Fax, text);
    }
  } else {
    b->CountryIndicator[0] = 'U';
  }

  // The second number is taken from crushed2 only when the data set has an extension area;
  // otherwise both of its fields stay spaces.
  if (hasExtensionArea(S)) {
    if (S->crushed2.StdCode2 != 0) diallingCodeField(b->StdCode2, sizeof b->StdCode2, S->crushed2.StdCode2);
    if (S->crushed2.Phone2 != 0) phoneField(b->Phone2, sizeof b->Phone2, S->crushed2.Phone2);
  }
  return 0;
}

}  // namespace qev

extern "C" {

// A null destination is ignored. Unlike the record fields, the result is a terminated string.
QEV_API void STD(long lSTD, char *strDest) {
  if (strDest) qev::diallingCode(lSTD, strDest);
}

}  // extern "C"
