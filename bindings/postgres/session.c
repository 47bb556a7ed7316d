/*
 * session.c -- the module's start, the qevbank.data_dir setting and the one
 * session of each backend process.
 *
 * A backend (and each parallel worker, which is a process of its own) opens
 * its session lazily on the folder the setting names.  Each statement
 * answers from one data set: at its first call the session is pinned to the
 * data set that was the newest when the statement started (the leader and
 * its parallel workers share that start), so a backend moves to a newly
 * installed data set at its next statement, and a statement across an
 * install either answers wholly from the data set it started with or, in a
 * process that can no longer open that one, fails with an error that says
 * to run it again.
 */
#include "qevbank_pg.h"

#include <string.h>

#include "access/xact.h"
#include "datatype/timestamp.h"
#include "storage/ipc.h"
#include "utils/builtins.h"
#include "utils/guc.h"

#include "qevbank.h"

PG_MODULE_MAGIC;

void _PG_init(void);

static char *data_dir_setting = NULL;

static qev_session *session = NULL;
/* The folder `session` was opened on. */
static char session_dir[QEV_DATA_DIR_SIZE + 1];
/* The start of the statement the session is pinned for; 0 for none. */
static TimestampTz pinned_statement = 0;

/* Microseconds since 1970 of a PostgreSQL timestamp (counted from 2000). */
static int64 unix_micros(TimestampTz t) {
  return (int64)t + (int64)(POSTGRES_EPOCH_JDATE - UNIX_EPOCH_JDATE) * USECS_PER_DAY;
}

/* Pins the session, once a statement, to the data set of the statement's
 * start. */
static void pin_to_statement(const char *dir) {
  const TimestampTz started = GetCurrentStatementStartTimestamp();
  long rc;

  if (started == pinned_statement) return;
  rc = qev_pin(session, unix_micros(started));
  if (rc == QEV_ERR_DATA_CHANGED)
    ereport(ERROR, (errcode(ERRCODE_T_R_SERIALIZATION_FAILURE),
                    errmsg("qevbank: the data set in \"%s\" was replaced while this statement ran", dir),
                    errdetail("Its rows would have been answered from two data sets."),
                    errhint("Run the statement again: it answers from the new data set.")));
  if (rc != QEV_OK) qevpg_engine_error("opening the data set", rc);
  pinned_statement = started;
}

static void close_session(int code, Datum arg) {
  qev_close(session);
  session = NULL;
}

void _PG_init(void) {
  DefineCustomStringVariable("qevbank.data_dir",
                             "Folder of the qevbank data set (bacs.qev and bacsi.qev).",
                             NULL, &data_dir_setting, "", PGC_SUSET, 0, NULL, NULL, NULL);
  MarkGUCPrefixReserved("qevbank");
  on_proc_exit(close_session, (Datum)0);
}

const char *qevpg_data_dir(void) { return data_dir_setting ? data_dir_setting : ""; }

qev_session *qevpg_session(void) {
  const char *dir = qevpg_data_dir();
  long rc = QEV_ERR_OPENING_FILES;

  if (session && strcmp(dir, session_dir) == 0) {
    pin_to_statement(dir);
    return session;
  }
  if (dir[0] == '\0')
    ereport(ERROR, (errcode(ERRCODE_OBJECT_NOT_IN_PREREQUISITE_STATE),
                    errmsg("qevbank.data_dir is not set"),
                    errhint("Set it to the folder of bacs.qev and bacsi.qev.")));
  qev_close(session);
  session = NULL;
  /* qev_open refuses an over-long folder name itself (-4). */
  session = qev_open(dir, &rc);
  if (!session)
    ereport(ERROR, (errcode(ERRCODE_UNDEFINED_FILE),
                    errmsg("qevbank: no data set in \"%s\": %s (%ld)", dir, ResultText(rc), rc)));
  strlcpy(session_dir, dir, sizeof session_dir);
  pinned_statement = 0;
  pin_to_statement(dir);
  return session;
}

void qevpg_engine_error(const char *what, long rc) {
  ereport(ERROR, (errcode(ERRCODE_EXTERNAL_ROUTINE_EXCEPTION),
                  errmsg("qevbank: %s failed on the data set in \"%s\": %s (%ld)", what, qevpg_data_dir(),
                         ResultText(rc), rc)));
}
