// The functions of qevbank.h that work on the process-wide engine state:
// each holds the engine lock and hands UNIXtls to the engine function it
// runs.  What only they have lives here: the record keys with their 100000
// offset, transaction, flipKey and prevDataset, and the test branches and
// records of testNumbers.
#include <cstring>

#include "../cards/cards.h"
#include "../lock.h"
#include "folders.h"
#include "../search/branch_texts_section.h"
#include "../search/search.h"
#include "../validation/account.h"
#include "../validation/building_society.h"
#include "../format/data_dir.h"
#include "../core/engine_state.h"
#include "../core/positioning.h"
#include "../present/presentation.h"
#include "qevbank.h"
#include "registry.h"
#include "../install/update.h"

namespace qev {

namespace {

// The record key of the current record as the process-wide presentation
// reports it: plus 100000 for a record of a data set other than the default
// (the other way round with flipKey), plain keys in a transaction.
long recordKey(const tlsType *S) {
  long key = S->returnPos;
  if (transaction != 1) {
    const bool onDefault = S->curDataset == defaultSet;
    if ((onDefault && flipKey != 0) || (!onDefault && flipKey == 0)) key += kOtherDatasetKey;
  }
  return key;
}

long jumpToRecord(tlsType *S, long recPos) {
  const long framed = operationFrame(S, Request::Jump);
  if (transaction != 1) {
    bool other = false;
    if (recPos > kOtherDatasetKey) {
      recPos -= kOtherDatasetKey;
      other = flipKey == 0;
    } else {
      other = flipKey != 0;
    }
    if (other && prevDataset >= 0 && prevDataset < kMaxDatasets && dataset[prevDataset].bacsHandle) {
      S->curDataset = prevDataset;
      S->datasetId = dataset[prevDataset].uniqueId;
    }
  }
  if (framed == QEV_ERR_OPENING_FILES) return QEV_ERR_OPENING_FILES;
  pinStateToSlot(S);  // the record comes from the data set the slot holds now
  const datasetType *set = currentDataset(S);
  if (recPos < 1 || recPos > lofBacs / QEV_RECORD_SIZE) {
    if (testNumbers && recPos >= kTestRecordKey) {
      S->lastRecPos = recPos;
      return QEV_OK;
    }
    return QEV_ERR_NO_MATCH;
  }
  // The bound above is the last opened "bacs.qev"; the record itself must lie
  // inside the file of the data set it is read from.
  if (!readRecord(set, recPos, S)) return QEV_ERR_NO_MATCH;
  S->returnPos = recPos;
  return QEV_OK;
}

}  // namespace

}  // namespace qev

extern "C" {

// ---- Search and positioning ----------------------------------------------------

QEV_API long BankGetFirst(SearchRec *details, long *flags) {
  qev::EngineLock lock;
  return qev::bankGetFirst(qev::processWideState(), details, flags);
}
QEV_API long GetFirst(SearchRec *details) {
  qev::EngineLock lock;
  return qev::getFirst(qev::processWideState(), details);
}
QEV_API long BankGetNext(void) {
  qev::EngineLock lock;
  return qev::bankGetNext(qev::processWideState());
}
QEV_API long GetNext(void) {
  qev::EngineLock lock;
  return qev::getNext(qev::processWideState());
}
QEV_API long GetFirstRedirect(char *sortCode) {
  qev::EngineLock lock;
  return qev::getFirstRedirect(qev::processWideState(), sortCode);
}
QEV_API long GetNextRedirect(char *sortCode) {
  qev::EngineLock lock;
  return qev::getNextRedirect(qev::processWideState(), sortCode);
}
QEV_API long JumpToRecord(long recPos) {
  qev::EngineLock lock;
  return qev::jumpToRecord(qev::processWideState(), recPos);
}

// ---- Presentation ----------------------------------------------------------------

QEV_API long GetBankRecord(BankRec *bankRecord) {
  qev::EngineLock lock;
  if (!bankRecord) return 0;
  tlsType *S = qev::processWideState();
  const long r = qev::getBankRecord(S, bankRecord, qev::branchTextsOf(S->set));
  bankRecord->RecNo = qev::recordKey(S);
  if (testNumbers && bankRecord->RecNo >= qev::kTestRecordKey) qev::putTestBranch(bankRecord);
  return r;
}
QEV_API long GetBACSRecord(BACSRec *BACSRecord) {
  qev::EngineLock lock;
  if (!BACSRecord) return 1;
  tlsType *S = qev::processWideState();
  return qev::getBACSRecord(S, BACSRecord, qev::branchTextsOf(S->set));
}
QEV_API long GetCHAPSRecord(CHAPSRec *CHAPSRecord) {
  qev::EngineLock lock;
  if (!CHAPSRecord) return 1;
  tlsType *S = qev::processWideState();
  return qev::getCHAPSRecord(S, CHAPSRecord, qev::branchTextsOf(S->set));
}
QEV_API long GetCCCCRecord(CCCCRec *CCCCRecord) {
  qev::EngineLock lock;
  if (!CCCCRecord) return 1;
  tlsType *S = qev::processWideState();
  return qev::getCCCCRecord(S, CCCCRecord, qev::branchTextsOf(S->set));
}
QEV_API long GetFPSRecord(FPSRec *FPSRecord) {
  qev::EngineLock lock;
  if (!FPSRecord) return 1;
  tlsType *S = qev::processWideState();
  return qev::getFPSRecord(S, FPSRecord, qev::branchTextsOf(S->set));
}
QEV_API long GetBuildingSocietyRecord(BuildingSocietyRec *buildingSocietyRecord) {
  qev::EngineLock lock;
  return qev::getBuildingSocietyRecord(qev::processWideState(), buildingSocietyRecord);
}

// ---- Data updates ----------------------------------------------------------------------

QEV_API long NeedDataUpdate(long newVersion, long rollBack) {
  qev::EngineLock lock;
  return qev::needDataUpdate(newVersion, rollBack);
}

QEV_API long ApplyUpdate(long rollBack) {
  qev::EngineLock lock;
  std::lock_guard<std::mutex> installs(qev::installMutex());
  bool signalled = true;
  // The registry's data sets are closed once the package has passed its
  // checks (a refused package leaves them answering); a search in progress
  // finishes on its data set.
  const long result = qev::applyUpdateIn(VQDir, rollBack, [] { qev::closeDataInternal(true); }, &signalled);
  char dir[sizeof VQDir];
  if (!signalled && qev::copyDataDir(dir, sizeof dir)) qev::folderInstalledHere(dir);
  return result;
}

QEV_API long nativeApplyUpdate(void) { return ApplyUpdate(0); }

// ---- Validation ----------------------------------------------------------------------

QEV_API long ValidateAcc2(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                          const char *rollNumber, long *needRollNumber) {
  qev::EngineLock lock;
  return qev::validateAcc2(qev::processWideStateToValidate(), flags, sortCode, accountNo, typeOfAccountCode, rollNumber,
                           needRollNumber);
}
QEV_API long ValidateAcc(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode) {
  qev::EngineLock lock;
  return qev::validateAcc(qev::processWideStateToValidate(), flags, sortCode, accountNo, typeOfAccountCode);
}
QEV_API long ValidateAccount(char *sortCode, char *accountNo, long *typeOfAccountCode) {
  qev::EngineLock lock;
  return qev::validateAccount(qev::processWideStateToValidate(), sortCode, accountNo, typeOfAccountCode);
}
QEV_API long ValidAccount(char *sortCode, char *accountNo) {
  qev::EngineLock lock;
  return qev::validAccount(qev::processWideStateToValidate(), sortCode, accountNo);
}
QEV_API long ValidateAcc3(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode, char *rollNumber,
                          long *needRollNumber, char *iban, char *countryName) {
  qev::EngineLock lock;
  return qev::validateAcc3(qev::processWideStateToValidate(), flags, sortCode, accountNo, typeOfAccountCode, rollNumber,
                           needRollNumber, iban, countryName);
}
QEV_API long ValidateCard(long revisionID, const char *cNumber, const char *eDate) {
  qev::EngineLock lock;
  return qev::validateCard(qev::processWideState(), revisionID, cNumber, eDate);
}
QEV_API long ValidCard(const char *cNumber, const char *eDate, long issueNo) {
  qev::EngineLock lock;
  return qev::validCard(qev::processWideState(), cNumber, eDate, issueNo);
}

}  // extern "C"
