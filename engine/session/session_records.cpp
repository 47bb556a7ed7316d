// The session's current record presented, as the Get...Record functions
// present the process-wide one.
#include "../dataset/presentation.h"
#include "session.h"

extern "C" {

// Passing false keeps the session on the snapshot it already has, so reading a record does not
// swap the data set under it. A null `out` gives 0.
QEV_API long qev_bank_record(qev_session *s, BankRec *out) {
  return qev::inSession(s, false, [&] { return out ? qev::getBankRecord(out) : 0; });
}
// A null `out` gives 1 here and in the three functions below, not the 0 of qev_bank_record.
QEV_API long qev_bacs_record(qev_session *s, BACSRec *out) {
  return qev::inSession(s, false, [&] { return out ? qev::getBACSRecord(out) : 1; });
}
QEV_API long qev_chaps_record(qev_session *s, CHAPSRec *out) {
  return qev::inSession(s, false, [&] { return out ? qev::getCHAPSRecord(out) : 1; });
}
QEV_API long qev_cccc_record(qev_session *s, CCCCRec *out) {
  return qev::inSession(s, false, [&] { return out ? qev::getCCCCRecord(out) : 1; });
}
QEV_API long qev_fps_record(qev_session *s, FPSRec *out) {
  return qev::inSession(s, false, [&] { return out ? qev::getFPSRecord(out) : 1; });
}

}  // extern "C"
