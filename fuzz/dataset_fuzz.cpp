// Opening a data set from arbitrary bytes and searching, jumping and
// presenting on it.  The input is one "bacs.qev"/"bacsi.qev" pair
// (fuzz_support.h); every call must answer in bounded time and read nothing
// outside the files.
#include <cstring>

#include "fuzz_support.h"
#include "qevbank.h"

namespace {

// Steps of BankGetNext after a first result: enough to walk a small data
// set to its end.
constexpr int kMaxSteps = 300;

void present() {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
  BuildingSocietyRec society;
  std::memset(&society, 0, sizeof society);
  GetBankRecord(&bank);
  GetBACSRecord(&bacs);
  GetCHAPSRecord(&chaps);
  GetCCCCRecord(&cccc);
  GetFPSRecord(&fps);
  GetBuildingSocietyRecord(&society);
}

void search(SearchRec *request, long flags) {
  long r = BankGetFirst(request, &flags);
  for (int step = 0; (r == QEV_OK || r == QEV_SEARCH_MORE) && step < kMaxSteps; ++step) {
    if (r == QEV_OK) present();
    r = BankGetNext();
  }
}

void lookup(const char *text, long flags) {
  SearchRec request;
  std::memset(&request, 0, sizeof request);
  std::strncpy(request.lookup, text, sizeof request.lookup - 1);
  search(&request, flags);
}

const char *const kLookups[] = {
    "400001", "40-00-01", "LS1 6HD", "LS1", "HIGH STREET", "LEEDS", "NORTHERN EXAMPLE", "0113",
    "NEXBGB2L", "S=4000*", "P=LS*", "B=NORTH*", "N=*STREET", "T=LEEDS", "#=01132", "C=NEXB", "R=2L",
    "B=NORTHERN,LEEDS", "*", "?", "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  qevfuzz::installDataset(qevfuzz::splitDataset(in));

  for (const char *text : kLookups) lookup(text, 0);
  lookup("LEEDS", QEV_SEARCH_FIRST_ONLY | QEV_SEARCH_ONLY_STATUS_I);

  SearchRec fields;
  std::memset(&fields, 0, sizeof fields);
  std::strcpy(fields.town, "LEEDS");
  std::strcpy(fields.branchName, "*");
  search(&fields, QEV_SEARCH_NOT_STATUS_I);
  std::memset(&fields, 0, sizeof fields);
  std::strcpy(fields.postcode, "LS1 6HD");
  search(&fields, 0);

  const long keys[] = {1, 2, 3, 5, 40, 1000, 99999, 100000, 100001, 200000, -1, 0, 2147483647L};
  for (long key : keys)
    if (JumpToRecord(key) == QEV_OK) present();

  for (const char *sortCode : {"400001", "40-00-02", "000000"}) {
    char text[16];
    std::strcpy(text, sortCode);
    long r = GetFirstRedirect(text);
    for (int step = 0; r == QEV_OK && step < kMaxSteps; ++step) r = GetNextRedirect(text);
  }

  ValidateCard(2, "4111111111111111", "");
  closeData();
  return 0;
}
