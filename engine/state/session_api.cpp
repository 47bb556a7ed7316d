// The session functions: each runs the engine function the specified one
// runs, on the session's state and snapshot, after moving a start (a
// search, a jump, a validation) to the newest snapshot.  No lock is shared
// between sessions.  The presentation functions are in session_records.cpp.
#include <cstring>

#include "../core/engine_state.h"
#include "../cards/cards.h"
#include "../core/positioning.h"
#include "../install/update.h"
#include "../search/search.h"
#include "../validation/account.h"
#include "session.h"


extern "C" {

QEV_API long qev_search_first(qev_session *s, SearchRec *request, long *flags) {
  return qev::inSession(s, true, [&](tlsType *S) { return qev::bankGetFirst(S, request, flags); });
}

QEV_API long qev_search_next(qev_session *s) {
  return qev::inSession(s, false, [](tlsType *S) { return qev::bankGetNext(S); });
}

QEV_API long qev_jump(qev_session *s, long record_key) {
  return qev::inSession(s, true, [&](tlsType *S) { return qev::jumpInDataset(S, record_key); });
}

QEV_API long qev_validate_account(qev_session *s, long *flags, char *sort_code, char *account_no,
                                  long *type_of_account, char *roll_number, long *need_roll_number, char *iban,
                                  char *country_name) {
  return qev::inSession(s, true, [&](tlsType *S) {
    return qev::validateAcc3(S, flags, sort_code, account_no, type_of_account, roll_number, need_roll_number, iban,
                             country_name);
  }, true);
}

QEV_API long qev_validate_card(qev_session *s, long card_type, const char *number, const char *expiry) {
  return qev::inSession(s, true, [&](tlsType *S) { return qev::validateCard(S, card_type, number, expiry); });
}

QEV_API long qev_first_redirect(qev_session *s, const char *sort_code, char *to_sort_code) {
  return qev::inSession(s, false, [&](tlsType *S) {
    if (!sort_code || !to_sort_code) return qev::getFirstRedirect(S, nullptr);
    const size_t n = strnlen(sort_code, 8);
    std::memmove(to_sort_code, sort_code, n);
    to_sort_code[n] = '\0';
    return qev::getFirstRedirect(S, to_sort_code);
  });
}

QEV_API long qev_next_redirect(qev_session *s, char *to_sort_code) {
  return qev::inSession(s, false, [&](tlsType *S) { return qev::getNextRedirect(S, to_sort_code); });
}

QEV_API long qev_apply_update2(const char *data_dir, long roll_back) {
  char path[QEV_DATA_DIR_SIZE];
  if (!qev::folderPath(data_dir, path)) return qev::kUpdateNoPackage;
  // Installs in this process take turns, as well as with other processes'
  // through the folder's lock; every reader of the folder, the process-wide
  // state included, moves to the new data set at its next start.
  std::lock_guard<std::mutex> installs(qev::installMutex());
  bool signalled = true;
  const long result = qev::applyUpdateIn(path, roll_back, nullptr, &signalled);
  if (!signalled) qev::folderInstalledHere(path);
  return result;
}

QEV_API long qev_apply_update(const char *data_dir) { return qev_apply_update2(data_dir, 0); }

}  // extern "C"
