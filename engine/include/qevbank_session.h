/*
 * qevbank_session.h -- sessions: many callers of libqevbank at once.
 *
 * The functions of qevbank.h work on one process-wide engine state under one
 * lock: one caller at a time.  A session is a caller's own engine state: its
 * search and cursors, the record it presents, its redirect walk.  Any number
 * of sessions run in parallel, each on its own thread, without sharing a
 * lock; a server opens one session per worker thread.
 *
 * Snapshots
 *   An opened data set is a snapshot: the two files of a data folder, mapped
 *   read-only, and every table and index decoded from them, each built once
 *   and then shared by every session on that snapshot.  A snapshot never
 *   changes.  When an update is installed into the folder (qev_apply_update,
 *   or ApplyUpdate of qevbank.h on the same folder), a new snapshot is
 *   published; each session moves to the newest snapshot at the start of its
 *   next search (qev_search_first), jump (qev_jump) or validation
 *   (qev_validate_account, qev_validate_card), never in the middle of a
 *   search, so no answer ever mixes two data sets.  The old snapshot is
 *   unmapped when the last session leaves it.
 *
 *   A folder is one folder however it is named: sessions on "app/",
 *   "app//", "./app" and a link to it share one snapshot, and so do the
 *   functions of qevbank.h reading it.  An install by any process (another
 *   app process, a database backend, qevbuild compile, the qevbank client)
 *   is noticed the same way, at the next start after it returned; see
 *   "Several processes on one data folder" in qevbank.h.
 *
 * Rules
 *   - A session is used by one thread at a time; hand it to another thread
 *     only with the usual hand-over (a queue, a mutex).  Different sessions
 *     need no coordination at all.
 *   - Every function here returns what the qevbank.h function named beside it
 *     returns, and writes the same buffers of the same sizes (the *_SIZE
 *     constants of qevbank.h).  A null session gives QEV_ERR_OPENING_FILES.
 *   - The engine options of qevbank.h (testNumbers, returnValid,
 *     noRollValidation, transaction, flipKey, prevDataset) apply to the
 *     process-wide engine state only: a session always runs as if they were
 *     0.  Record keys of a session are those of its one data set.
 *   - The functions of qevbank.h keep working beside sessions, on their own
 *     engine state, under their own lock.  ResultText and CardText, and
 *     everything of qevbank_fields.h and qevbank_vocabulary.h, take no lock:
 *     a session's host calls them freely.
 *
 * Example
 *     long rc;
 *     qev_session *s = qev_open("/data/vq/", &rc);
 *     if (!s) return rc;                        // -4: no data set there
 *     long flags = 0, type = 0, need = 0;
 *     char sc[QEV_TEXT_SIZE] = "089999", acc[QEV_TEXT_SIZE] = "66374958";
 *     char roll[QEV_TEXT_SIZE] = "", iban[QEV_TEXT_SIZE], country[QEV_TEXT_SIZE];
 *     rc = qev_validate_account(s, &flags, sc, acc, &type, roll, &need, iban, country);
 *     qev_close(s);
 */
#ifndef QEVBANK_SESSION_H
#define QEVBANK_SESSION_H

#include "qevbank.h"
#include "qevbank_fields.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qev_session qev_session;

/* Opens a session on the data set of the folder data_dir ("bacs.qev" and
 * "bacsi.qev"; the closing "/" may be left off).  Sessions on the same folder
 * share one snapshot.  On success *result (when result is not null) is
 * QEV_OK; on failure the session is NULL and *result is QEV_ERR_OPENING_FILES
 * (-4: a null or over-long data_dir, or no data set could be opened there)
 * or QEV_ERR_HEADER_MISMATCH (-32: the host was compiled against a header
 * that is not this library's, see qev_check_header in qevbank.h: qev_open is
 * a macro that passes this header's version and record sizes).  Opening is
 * also the only place a session can fail for want of memory. */
QEV_API qev_session *qev_open_(const char *data_dir, long *result, const char *header_version, size_t search_size,
                               size_t bank_size, size_t building_society_size, size_t scheme_sizes);
/* The function a host built before the handshake calls, with this
 * header's own values; hosts compiled with this header call qev_open_. */
QEV_API qev_session *qev_open(const char *data_dir, long *result);
#define qev_open(data_dir, result)                                                                      \
  qev_open_((data_dir), (result), QEV_VERSION, sizeof(SearchRec), sizeof(BankRec), sizeof(BuildingSocietyRec), \
            QEV_SCHEME_RECORD_SIZES)

/* Closes a session (null is allowed) and gives back its snapshot. */
QEV_API void qev_close(qev_session *s);

/* The search of BankGetFirst: moves the session to the newest snapshot,
 * then searches; the request is written back as BankGetFirst writes it. */
QEV_API long qev_search_first(qev_session *s, SearchRec *request, long *flags);

/* The next result of the session's search, as BankGetNext. */
QEV_API long qev_search_next(qev_session *s);

/* Makes the record with that key the session's current record, as
 * JumpToRecord (after moving to the newest snapshot). */
QEV_API long qev_jump(qev_session *s, long record_key);

/* The session's current record, presented as GetBankRecord, GetBACSRecord,
 * GetCHAPSRecord, GetCCCCRecord and GetFPSRecord present it. */
QEV_API long qev_bank_record(qev_session *s, BankRec *out);
QEV_API long qev_bacs_record(qev_session *s, BACSRec *out);
QEV_API long qev_chaps_record(qev_session *s, CHAPSRec *out);
QEV_API long qev_cccc_record(qev_session *s, CCCCRec *out);
QEV_API long qev_fps_record(qev_session *s, FPSRec *out);

/* Account validation, as ValidateAcc3 (after moving to the newest
 * snapshot); the session's current record is then the branch of the sort
 * code, as with ValidateAcc3. */
QEV_API long qev_validate_account(qev_session *s, long *flags, char *sort_code, char *account_no,
                                  long *type_of_account, char *roll_number, long *need_roll_number, char *iban,
                                  char *country_name);

/* Card validation, as ValidateCard (after moving to the newest snapshot). */
QEV_API long qev_validate_card(qev_session *s, long card_type, const char *number, const char *expiry);

/* The redirect walk of a sort code, as GetFirstRedirect and GetNextRedirect.
 * qev_first_redirect copies sort_code (its first 8 characters) into
 * to_sort_code (QEV_SORT_CODE_SIZE bytes at least), terminated, and then
 * writes the first redirect target over it exactly as GetFirstRedirect writes
 * over its argument; qev_next_redirect writes the next target as
 * GetNextRedirect does. */
QEV_API long qev_first_redirect(qev_session *s, const char *sort_code, char *to_sort_code);
QEV_API long qev_next_redirect(qev_session *s, char *to_sort_code);

/* Installs the update package "update.tmp" of the folder data_dir, as
 * ApplyUpdate(0) does for VQDir (the same checks, public keys, folder lock
 * and result codes, QEV_UPDATE_PENDING included): sessions on that folder,
 * in every process, move to it at their next search, jump or validation,
 * and so does the process-wide engine state if it reads that folder.  Takes
 * no engine lock. */
QEV_API long qev_apply_update(const char *data_dir);

/* The same with ApplyUpdate's rollBack: 1 lets a package signed by a set key
 * install a release older than the recorded one. */
QEV_API long qev_apply_update2(const char *data_dir, long roll_back);

/* Holds the session on the data set that was the newest of its folder at the
 * time as_of_us (microseconds since 1970, by the system clock): it moves to
 * the newest data set when that was installed by then, or keeps the one it
 * holds when that is the one the newest replaced after as_of_us; and it then
 * stays on it, at every search, jump and validation, until the next qev_pin
 * or qev_unpin.  Processes that each pin their session to the same time
 * answer from one data set, or learn that they cannot.  (A database's
 * backends pin to the start of each statement.)  Pinning, like opening,
 * also looks again for the folder's shared state where this process could
 * not have it before (a folder it may only read, into which nothing had
 * installed yet).
 * Returns QEV_OK; QEV_ERR_DATA_CHANGED (-31) when the data set that was the
 * newest then has been replaced and the session does not hold it (nothing
 * changes: run the work again with a later time); QEV_ERR_OPENING_FILES (-4)
 * for a null session or when no data set can be opened. */
QEV_API long qev_pin(qev_session *s, int64_t as_of_us);
QEV_API void qev_unpin(qev_session *s);

/* ------------------------------------------------------------------------
 * What a session holds.  These read the session's own state and snapshot
 * and take no lock (one thread at a time per session, as every call here).
 * ------------------------------------------------------------------------ */

/* The data set a session answers from. */
typedef struct qev_data_set_info {
  long release;            /* the release recorded in the folder ("vqrelease.qev", as an install
                              records it); 0 when none is recorded */
  long format;             /* the format version: the first stored long of "bacs.qev" (1000 the base
                              format, 1001 and later with extension area and IBAN table, 2000 and
                              later with the signed tail) */
  long branches;           /* branch records of "bacs.qev" (its version record and end marker not
                              counted) */
  long weight_rows;        /* rows of the modulus weight table, as the data set's header gives them;
                              0 without one */
  long substitution_rows;  /* rows of the sort-code substitution table, the same way */
  long building_societies; /* rows of the building-society table, the same way */
} qev_data_set_info;

/* Fills *out for the session's snapshot (the data set its last search, jump
 * or validation ran on, or the one it opened).  The files carry no dates:
 * the release is what says which issue a data set is.  Returns QEV_OK, or
 * QEV_ERR_OPENING_FILES (-4: a null session or out, or a session that has
 * no data set; *out is then zero but for the release, which is read from
 * the folder all the same). */
QEV_API long qev_data_info(qev_session *s, qev_data_set_info *out);

/* The session's current branch in all five presented records at once, as
 * qev_bank_record, qev_bacs_record, qev_chaps_record, qev_cccc_record and
 * qev_fps_record fill them (qevbank_fields.h describes every field).
 * Returns QEV_OK, or QEV_ERR_OPENING_FILES for a null session (out
 * untouched); a null out writes nothing. */
QEV_API long qev_present_branch(qev_session *s, qev_branch_records *out);

/* The building-society details of the session's current branch (after an
 * account validation, the validated sort code's), as
 * GetBuildingSocietyRecord gives them for the process-wide one; *out is
 * filled with spaces first, so no field is left as it was.  Returns 1 (a
 * building society: every field but `reserved` is filled), 0 (not one: the
 * first four characters are "N" and three spaces), or QEV_ERR_OPENING_FILES
 * for a null session (out untouched).  A null out writes nothing. */
QEV_API long qev_building_society_record(qev_session *s, BuildingSocietyRec *out);

/* A country of the session's IBAN table. */
typedef struct qev_iban_country_info {
  char code[3];    /* "DE", terminated */
  char name[100];  /* "Germany", terminated */
  long length;     /* the length of its IBANs, without spaces */
} qev_iban_country_info;

/* The country of the IBAN `iban` (its first two characters, either case)
 * in the session's data set: QEV_OK and *out filled; QEV_ERR_NO_MATCH (-2)
 * when the table has no such country; QEV_ERR_OPENING_FILES (-4) for a null
 * session or a data set without an IBAN table.  *out is zero-filled on
 * every result but QEV_OK.  The length is what qev_account_reason
 * (qevbank_vocabulary.h) takes to tell an IBAN's wrong length from its
 * wrong format. */
QEV_API long qev_iban_country(qev_session *s, const char *iban, qev_iban_country_info *out);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
