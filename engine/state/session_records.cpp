// The session's current record presented, as the Get...Record functions
// present the process-wide one.
#include "../core/pending_record.h"
#include "../present/presentation.h"
#include "../search/branch_texts_section.h"
#include "../validation/building_society.h"
#include "session.h"

extern "C" {

// Unlike a search or a jump, this never moves the session to a newer snapshot, so the record
// presented stays with the data set the session is already on.
QEV_API long qev_bank_record(qev_session *s, BankRec *out) {
  if (!s) return QEV_ERR_OPENING_FILES;
  // Runs before the test of out, so a record left pending by a validation is decoded even when the
  // caller passes null.
  qev::settleCurrentRecord(&s->state);
  return out ? qev::getBankRecord(&s->state, out, qev::branchTextsOf(s->state.set)) : 0;
}
QEV_API long qev_bacs_record(qev_session *s, BACSRec *out) {
  if (!s) return QEV_ERR_OPENING_FILES;
  qev::settleCurrentRecord(&s->state);
  // A null out gives 1 here, where qev_bank_record gives 0.
  return out ? qev::getBACSRecord(&s->state, out, qev::branchTextsOf(s->state.set)) : 1;
}
QEV_API long qev_chaps_record(qev_session *s, CHAPSRec *out) {
  if (!s) return QEV_ERR_OPENING_FILES;
  qev::settleCurrentRecord(&s->state);
  return out ? qev::getCHAPSRecord(&s->state, out, qev::branchTextsOf(s->state.set)) : 1;
}
QEV_API long qev_cccc_record(qev_session *s, CCCCRec *out) {
  if (!s) return QEV_ERR_OPENING_FILES;
  qev::settleCurrentRecord(&s->state);
  // The texts come from the state's own set, so they match the snapshot of the current record.
  return out ? qev::getCCCCRecord(&s->state, out, qev::branchTextsOf(s->state.set)) : 1;
}
QEV_API long qev_fps_record(qev_session *s, FPSRec *out) {
  // Must come first, because the next line reaches through s.
  if (!s) return QEV_ERR_OPENING_FILES;
  qev::settleCurrentRecord(&s->state);
  return out ? qev::getFPSRecord(&s->state, out, qev::branchTextsOf(s->state.set)) : 1;
}

}  // extern "C"
