/*
 * release.c -- qev_data_release: the release recorded in the data folder.
 *
 * Sessions do not report it, so it is read through the library's
 * process-wide engine state, pointed at the same folder.
 */
#include "qevbank_pg.h"

#include <string.h>

#include "qevbank.h"

PG_FUNCTION_INFO_V1(pg_qev_data_release);

/* The folder the process-wide state was last pointed at. */
static char state_dir[QEV_DATA_DIR_SIZE + 1];

Datum pg_qev_data_release(PG_FUNCTION_ARGS) {
  long release = 0;
  long rc;

  /* Opening the session first gives a bad folder its usual error. */
  qevpg_session();
  if (strcmp(state_dir, qevpg_data_dir()) != 0) {
    /* The process-wide state wants the folder with its closing "/". */
    char path[QEV_DATA_DIR_SIZE + 1];
    const size_t n = strlcpy(path, qevpg_data_dir(), sizeof path);

    if (n + 1 >= QEV_DATA_DIR_SIZE) qevpg_engine_error("reading the release", QEV_ERR_OPENING_FILES);
    if (n == 0 || path[n - 1] != '/') strcat(path, "/");
    SetDataPath(path);
    closeData();
    strlcpy(state_dir, qevpg_data_dir(), sizeof state_dir);
  }
  rc = QevDataInfo(&release, NULL);
  if (rc != QEV_OK) qevpg_engine_error("reading the release", rc);
  PG_RETURN_INT32((int32)release);
}
