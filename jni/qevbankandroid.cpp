// The native methods of qev.vq.Engine: the data path, the search fields,
// record positioning, the field getters, the list line, reset and texts.
#include <jni.h>

#include <cstring>

#include "facade.h"
#include "qevbank.h"

namespace qevjni {

SearchRec internalSearchRec;
BankRec internalBankRecord;
BACSRec internalBACSRecord;
CHAPSRec internalCHAPSRecord;
CCCCRec internalCCCCRecord;
FPSRec internalFPSRecord;

void refreshRecords() {
  GetBankRecord(&internalBankRecord);
  GetBACSRecord(&internalBACSRecord);
  GetCHAPSRecord(&internalCHAPSRecord);
  GetCCCCRecord(&internalCCCCRecord);
  GetFPSRecord(&internalFPSRecord);
}

namespace {

// Appends the trimmed first `width` characters of a field, and a comma,
// when they are not empty.
void appendPart(char *line, size_t cap, const char *field, size_t width) {
  char part[128];
  if (width > sizeof part - 1) width = sizeof part - 1;
  const size_t n = strnlen(field, width);
  std::memcpy(part, field, n);
  part[n] = '\0';
  size_t b = 0, e = std::strlen(part);
  while (b < e && part[b] == ' ') ++b;
  while (e > b && part[e - 1] == ' ') --e;
  if (b == e) return;
  const size_t used = std::strlen(line);
  if (used + (e - b) + 2 > cap) return;
  std::memcpy(line + used, part + b, e - b);
  line[used + (e - b)] = ',';
  line[used + (e - b) + 1] = '\0';
}

jstring cString(JNIEnv *env, const char *text) { return newString(env, text, std::strlen(text)); }

}  // namespace

}  // namespace qevjni

using namespace qevjni;

#define QEV_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_qev_vq_Engine_##name

// A method that sets one field of the search request.
#define QEV_SEARCH_SETTER(name, field)                                     \
  QEV_NATIVE(void, name)(JNIEnv * env, jobject, jstring value) {           \
    FacadeLock lock;                                                  \
    setField(env, value, internalSearchRec.field, sizeof internalSearchRec.field); \
  }

// A method that reads one field of a presented record.
#define QEV_GETTER(name, record, field)                                   \
  QEV_NATIVE(jstring, name)(JNIEnv * env, jobject) {                      \
    FacadeLock lock;                                                 \
    return internalGetParam(env, record.field, sizeof record.field);      \
  }

QEV_NATIVE(void, SetDataPath)(JNIEnv *env, jobject, jstring path) {
  FacadeLock lock;
  char buf[QEV_DATA_DIR_SIZE];
  copyString(env, path, buf, sizeof buf);
  SetDataPath(buf);
}

QEV_SEARCH_SETTER(setSearchLookup, lookup)
QEV_SEARCH_SETTER(setSearchSortcode, sortCode)
QEV_SEARCH_SETTER(setSearchBankBIC, bankBIC)
QEV_SEARCH_SETTER(setSearchBranchBIC, branchBIC)
QEV_SEARCH_SETTER(setSearchPostcode, postcode)
QEV_SEARCH_SETTER(setSearchBranchName, branchName)
QEV_SEARCH_SETTER(setSearchBankName, bankName)
QEV_SEARCH_SETTER(setSearchTown, town)
QEV_SEARCH_SETTER(setSearchPhone, phone)
QEV_SEARCH_SETTER(setSearchText, searchText)

QEV_NATIVE(jint, jumpToRecord)(JNIEnv *, jobject, jint recordNumber) {
  FacadeLock lock;
  const long result = JumpToRecord(recordNumber);
  if (result >= 0) refreshRecords();
  return static_cast<jint>(result);
}

QEV_NATIVE(jint, getRecordKey)(JNIEnv *, jobject) {
  FacadeLock lock;
  return static_cast<jint>(internalBankRecord.RecNo);
}

QEV_GETTER(getBankSortCode, internalBankRecord, SortCode)
QEV_GETTER(getBankBIC, internalBankRecord, BankBIC)
QEV_GETTER(getBankBranchBIC, internalBankRecord, BranchBIC)
QEV_GETTER(getBankSubBranchSuffix, internalBankRecord, SubBranchSuffix)
QEV_GETTER(getBankShortBranchTitle, internalBankRecord, ShortBranchTitle)
QEV_GETTER(getBankCentralBankCountryCode, internalBankRecord, CentralBankCountryCode)
QEV_GETTER(getBankSupervisoryBody, internalBankRecord, SupervisoryBody)
QEV_GETTER(getBankDeletedDate, internalBankRecord, DeletedDate)
QEV_GETTER(getBankBranchTypeIndicator, internalBankRecord, BranchTypeIndicator)
QEV_GETTER(getBankMainBranchSortCode, internalBankRecord, MainBranchSortCode)
QEV_GETTER(getBankMajorLocationName, internalBankRecord, MajorLocationName)
QEV_GETTER(getBankMinorLocationName, internalBankRecord, MinorLocationName)
QEV_GETTER(getBankBranchName, internalBankRecord, BranchName)
QEV_GETTER(getBankBranchName2, internalBankRecord, BranchName2)
QEV_GETTER(getBankFullBranchTitle, internalBankRecord, FullBranchTitle)
QEV_GETTER(getBankOwnerBankShortName, internalBankRecord, OwnerBankShortName)
QEV_GETTER(getBankOwnerBankFullName, internalBankRecord, OwnerBankFullName)
QEV_GETTER(getBankOwnerBankCode, internalBankRecord, OwnerBankCode)
QEV_GETTER(getBankProperty, internalBankRecord, Property)
QEV_GETTER(getBankStreet, internalBankRecord, Street)
QEV_GETTER(getBankLocality, internalBankRecord, Locality)
QEV_GETTER(getBankTown, internalBankRecord, Town)
QEV_GETTER(getBankCounty, internalBankRecord, County)
QEV_GETTER(getBankPostcode, internalBankRecord, Postcode)
QEV_GETTER(getBankSTDCode, internalBankRecord, STDCode)
QEV_GETTER(getBankPhone, internalBankRecord, Phone)
QEV_GETTER(getBankFaxSTDCode, internalBankRecord, FaxSTDCode)
QEV_GETTER(getBankFax, internalBankRecord, Fax)
QEV_GETTER(getBankCountryIndicator, internalBankRecord, CountryIndicator)
QEV_GETTER(getBankSTDCode2, internalBankRecord, StdCode2)
QEV_GETTER(getBankPhone2, internalBankRecord, Phone2)

QEV_GETTER(getBACSStatus, internalBACSRecord, Status)
QEV_GETTER(getBACSLastChange, internalBACSRecord, LastChange)
QEV_GETTER(getBACSClosedClearing, internalBACSRecord, ClosedClearing)
QEV_GETTER(getBACSRedirectedFromFlag, internalBACSRecord, RedirectedFromFlag)
QEV_GETTER(getBACSRedirectedToSortCode, internalBACSRecord, RedirectedToSortCode)
QEV_GETTER(getBACSSettlementBankCode, internalBACSRecord, SettlementBankCode)
QEV_GETTER(getBACSSettlementBankShortName, internalBACSRecord, SettlementBankShortName)
QEV_GETTER(getBACSSettlementBankFullName, internalBACSRecord, SettlementBankFullName)
QEV_GETTER(getBACSSettlementSection, internalBACSRecord, SettlementSection)
QEV_GETTER(getBACSSettlementSubSection, internalBACSRecord, SettlementSubSection)
QEV_GETTER(getBACSHandlingBankCode, internalBACSRecord, HandlingBankCode)
QEV_GETTER(getBACSHandlingBankShortName, internalBACSRecord, HandlingBankShortName)
QEV_GETTER(getBACSHandlingBankFullName, internalBACSRecord, HandlingBankFullName)
QEV_GETTER(getBACSHandlingBankStream, internalBACSRecord, HandlingBankStream)
QEV_GETTER(getBACSAccountNumberedFlag, internalBACSRecord, AccountNumberedFlag)
QEV_GETTER(getBACSDDIVoucherFlag, internalBACSRecord, DDIVoucherFlag)
QEV_GETTER(getBACSAllowedDirectDebits, internalBACSRecord, AllowedDirectDebits)
QEV_GETTER(getBACSAllowedBankGiroCredits, internalBACSRecord, AllowedBankGiroCredits)
QEV_GETTER(getBACSAllowedBuildingSocietyCredits, internalBACSRecord, AllowedBuildingSocietyCredits)
QEV_GETTER(getBACSAllowedDividendInterestPayments, internalBACSRecord, AllowedDividendInterestPayments)
QEV_GETTER(getBACSAllowedDirectDebitInstructions, internalBACSRecord, AllowedDirectDebitInstructions)
QEV_GETTER(getBACSAllowedUnpaidChequeClaims, internalBACSRecord, AllowedUnpaidChequeClaims)

QEV_GETTER(getCHAPSPStatus, internalCHAPSRecord, PStatus)
QEV_GETTER(getCHAPSPLastChange, internalCHAPSRecord, PLastChange)
QEV_GETTER(getCHAPSPClosedClearing, internalCHAPSRecord, PClosedClearing)
QEV_GETTER(getCHAPSPSettlementBankCode, internalCHAPSRecord, PSettlementBankCode)
QEV_GETTER(getCHAPSPSettlementBankShortName, internalCHAPSRecord, PSettlementBankShortName)
QEV_GETTER(getCHAPSPSettlementBankFullName, internalCHAPSRecord, PSettlementBankFullName)

QEV_GETTER(getCCCCStatus, internalCCCCRecord, Status)
QEV_GETTER(getCCCCLastChange, internalCCCCRecord, LastChange)
QEV_GETTER(getCCCCClosedClearing, internalCCCCRecord, ClosedClearing)
QEV_GETTER(getCCCCSettlementBankCode, internalCCCCRecord, SettlementBankCode)
QEV_GETTER(getCCCCSettlementBankShortName, internalCCCCRecord, SettlementBankShortName)
QEV_GETTER(getCCCCSettlementBankFullName, internalCCCCRecord, SettlementBankFullName)
QEV_GETTER(getCCCCDebitAgencySortCode, internalCCCCRecord, DebitAgencySortCode)

// The two single-character indicators are read as a one-character text.
QEV_NATIVE(jstring, getCCCCReturnIndicator)(JNIEnv *env, jobject) {
  FacadeLock lock;
  const char text[2] = {internalCCCCRecord.ReturnIndicator, '\0'};
  return internalGetParam(env, text, 1);
}
QEV_NATIVE(jstring, getCCCCGBNIIndicator)(JNIEnv *env, jobject) {
  FacadeLock lock;
  const char text[2] = {internalCCCCRecord.GBNIIndicator, '\0'};
  return internalGetParam(env, text, 1);
}

QEV_GETTER(getFPSStatus, internalFPSRecord, Status)
QEV_GETTER(getFPSLastChange, internalFPSRecord, LastChange)
QEV_GETTER(getFPSClosedClearing, internalFPSRecord, ClosedClearing)
QEV_GETTER(getFPSRedirectedFromFlag, internalFPSRecord, RedirectedFromFlag)
QEV_GETTER(getFPSRedirectedToSortCode, internalFPSRecord, RedirectToSortCode)
QEV_GETTER(getFPSSettlementBankConnection, internalFPSRecord, SettlementBankConnection)
QEV_GETTER(getFPSSettlementBankCode, internalFPSRecord, SettlementBank)
QEV_GETTER(getFPSSettlementBankShortName, internalFPSRecord, SettlementBankShortName)
QEV_GETTER(getFPSSettlementBankFullName, internalFPSRecord, SettlementBankFullName)
QEV_GETTER(getFPSHandlingBankConnection, internalFPSRecord, HandlingBankConnection)
QEV_GETTER(getFPSHandlingBankCode, internalFPSRecord, HandlingBank)
QEV_GETTER(getFPSHandlingBankShortName, internalFPSRecord, HandlingBankShortName)
QEV_GETTER(getFPSHandlingBankFullName, internalFPSRecord, HandlingBankFullName)
QEV_GETTER(getFPSAccountNumberedFlag, internalFPSRecord, AccountNumberedFlag)
QEV_GETTER(getFPSAgencyType, internalFPSRecord, AgencyType)

QEV_NATIVE(jstring, getListItem)(JNIEnv *env, jobject) {
  FacadeLock lock;
  const BankRec &b = internalBankRecord;
  char line[QEV_TEXT_SIZE];
  std::memcpy(line, b.SortCode, sizeof b.SortCode);
  std::memcpy(line + 6, "    \t", 6);
  const size_t before = std::strlen(line);
  appendPart(line, sizeof line, b.BranchName, sizeof b.BranchName);
  if (std::strlen(line) == before) appendPart(line, sizeof line, b.ShortBranchTitle, sizeof b.ShortBranchTitle);
  appendPart(line, sizeof line, b.OwnerBankShortName, sizeof b.OwnerBankShortName);
  appendPart(line, sizeof line, b.MinorLocationName, sizeof b.MinorLocationName);
  appendPart(line, sizeof line, b.MajorLocationName, sizeof b.MajorLocationName);
  const size_t len = std::strlen(line);
  if (len > 0 && line[len - 1] == ',') line[len - 1] = '\0';
  return newString(env, line, std::strlen(line));
}

QEV_NATIVE(void, clear)(JNIEnv *, jobject) {
  FacadeLock lock;
  std::memset(&internalSearchRec, ' ', sizeof internalSearchRec);
  std::memset(&internalBankRecord, ' ', sizeof internalBankRecord);
  std::memset(&internalBACSRecord, ' ', sizeof internalBACSRecord);
  std::memset(&internalCHAPSRecord, ' ', sizeof internalCHAPSRecord);
  std::memset(&internalCCCCRecord, ' ', sizeof internalCCCCRecord);
  std::memset(&internalFPSRecord, ' ', sizeof internalFPSRecord);
  internalBankRecord.RecNo = 0;  // a key of spaces would name no record
}

QEV_NATIVE(jstring, errorText)(JNIEnv *env, jobject, jint errorCode) { return cString(env, ResultText(errorCode)); }

QEV_NATIVE(jstring, cardText)(JNIEnv *env, jobject, jint cardType) { return cString(env, CardText(cardType)); }

QEV_NATIVE(jint, NeedDataUpdate)(JNIEnv *, jobject, jint newVersion, jint rollBack) {
  FacadeLock lock;
  return static_cast<jint>(NeedDataUpdate(newVersion, rollBack));
}

QEV_NATIVE(jint, nativeApplyUpdate)(JNIEnv *, jobject) {
  FacadeLock lock;
  return static_cast<jint>(nativeApplyUpdate());
}

QEV_NATIVE(jint, applyUpdate)(JNIEnv *, jobject, jint rollBack) {
  FacadeLock lock;
  return static_cast<jint>(ApplyUpdate(rollBack));
}

QEV_NATIVE(jstring, version)(JNIEnv *env, jobject) { return cString(env, qev_version()); }

QEV_NATIVE(jint, dataRelease)(JNIEnv *, jobject) {
  FacadeLock lock;
  long release = 0;
  QevDataInfo(&release, nullptr);
  return static_cast<jint>(release);
}

QEV_NATIVE(jint, dataFormat)(JNIEnv *, jobject) {
  FacadeLock lock;
  long format = 0;
  const long result = QevDataInfo(nullptr, &format);
  return static_cast<jint>(result == QEV_OK ? format : result);
}

QEV_NATIVE(jint, setUpdatePublicKey)(JNIEnv *env, jobject, jstring key) {
  FacadeLock lock;
  // A text too long for the buffer is no key: cut short it could become one.
  char buf[QEV_TEXT_SIZE];
  if (!key || env->GetStringUTFLength(key) >= static_cast<jsize>(sizeof buf)) return QEV_UPDATE_BAD_KEY;
  copyString(env, key, buf, sizeof buf);
  return static_cast<jint>(SetUpdatePublicKey(buf));
}
