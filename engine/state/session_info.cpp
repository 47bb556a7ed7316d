// What a session holds: its data set's release, format and counts, its
// current branch in all five records, the building-society details of that
// branch, and the countries of its IBAN table.
#include <cstring>

#include "../core/engine_state.h"
#include "../present/presentation.h"
#include "../search/branch_texts_section.h"
#include "../format/reader.h"
#include "../install/release_record.h"
#include "../validation/building_society.h"
#include "../validation/iban.h"
#include "session.h"

namespace {

// A table's row count as the header gives it; 0 for a table that is absent
// or claims a negative count.
long headerRows(int32_t start, int32_t rows) { return start > 0 && rows > 0 ? rows : 0; }

}  // namespace

extern "C" {

QEV_API long qev_data_info(qev_session *s, qev_data_set_info *out) {
  if (!s || !out) return QEV_ERR_OPENING_FILES;
  std::memset(out, 0, sizeof *out);
  long release = 0;
  if (qev::readRecordedRelease(s->folder->path, &release)) out->release = release;
  const datasetType *set = s->snapshot.set();
  if (!set || !set->bacsHandle) return QEV_ERR_OPENING_FILES;
  long format = 0;
  if (qev::readLong(set->bacsHandle, 0, &format)) out->format = format;
  const long records = static_cast<long>(qev::fileSize(set->bacsHandle) / QEV_RECORD_SIZE);
  out->branches = records > 2 ? records - 2 : 0;
  out->weight_rows = headerRows(set->validationCodeStart, set->validationCodeRecs);
  out->substitution_rows = headerRows(set->validationRedirectStart, set->validationRedirectRecs);
  out->building_societies = headerRows(set->validationBuildingStart, set->validationBuildingRecs);
  return QEV_OK;
}

QEV_API long qev_present_branch(qev_session *s, qev_branch_records *out) {
  return qev::inSession(s, false, [&](tlsType *S) {
    if (!out) return static_cast<long>(QEV_OK);
    qev::presentBranch(S, out, qev::branchTextsOf(S->set));
    return static_cast<long>(QEV_OK);
  });
}

QEV_API long qev_building_society_record(qev_session *s, BuildingSocietyRec *out) {
  return qev::inSession(s, false, [&](tlsType *S) {
    if (!out) return 0L;
    std::memset(out, ' ', sizeof *out);
    return qev::getBuildingSocietyRecord(S, out);
  });
}

QEV_API long qev_iban_country(qev_session *s, const char *iban, qev_iban_country_info *out) {
  qev_iban_country_info scratch;
  if (!out) out = &scratch;
  std::memset(out, 0, sizeof *out);
  return qev::inSession(s, false, [&](tlsType *S) {
    ibanData row;
    std::memset(&row, 0, sizeof row);
    const long found = qev::findIbanRecord(iban ? iban : "", &row, S);
    if (found < 0) return found;
    out->code[0] = row.countryCode[0];
    out->code[1] = row.countryCode[1];
    std::memcpy(out->name, row.countryName, strnlen(row.countryName, sizeof out->name - 1));
    out->length = row.ibanLen;
    return static_cast<long>(QEV_OK);
  });
}

}  // extern "C"
