/*
 * session.c -- the module's start, the qevbank.data_dir setting and the one
 * session of each backend process.
 *
 * A backend (and each parallel worker, which is a process of its own) opens
 * its session lazily on the folder the setting names; sessions on the same
 * folder share one mapped snapshot inside the process, and a data update
 * installed into the folder is picked up at the next validation or search.
 */
#include "qevbank_pg.h"

#include <string.h>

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

  if (session && strcmp(dir, session_dir) == 0) return session;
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
  return session;
}

void qevpg_engine_error(const char *what, long rc) {
  ereport(ERROR, (errcode(ERRCODE_EXTERNAL_ROUTINE_EXCEPTION),
                  errmsg("qevbank: %s failed on the data set in \"%s\": %s (%ld)", what, qevpg_data_dir(),
                         ResultText(rc), rc)));
}
