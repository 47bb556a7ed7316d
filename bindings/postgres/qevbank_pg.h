/*
 * qevbank_pg.h -- what the files of the PostgreSQL extension share: the
 * backend's session and the text traffic between SQL values and the
 * engine's buffers.
 */
#ifndef QEVBANK_PG_H
#define QEVBANK_PG_H

#include "postgres.h"

#include "access/tupdesc.h"
#include "fmgr.h"

#include "qevbank_session.h"

/* The backend's session on the folder qevbank.data_dir names, opened on
 * first use and opened again when the setting changes.  Raises an error with
 * the engine's result text when no data set can be opened there. */
qev_session *qevpg_session(void);

/* The folder the session reads (qevbank.data_dir), for messages. */
const char *qevpg_data_dir(void);

/* Copies the text argument into buf (cap bytes, NUL-terminated) without the
 * spaces, tabs, carriage returns and newlines around it.  A text then
 * longer than max bytes raises an error naming the argument: the engine
 * would cut it and answer for another value. */
void qevpg_arg_text(const text *t, const char *name, size_t max, char *buf, size_t cap);

/* A text datum from the first n bytes of an engine field (up to a NUL),
 * trimmed of spaces.  Bytes that are not valid in the database encoding
 * are read as Latin-1.  An empty field gives NULL (*isnull set). */
Datum qevpg_field(const char *field, size_t n, bool *isnull);

/* The same for a NUL-terminated text that is never NULL ("" stays ""). */
Datum qevpg_cstring(const char *s);

/* A name of the vocabulary ("account_no_check", "uk"): NULL for "" (none). */
Datum qevpg_name(const char *s, bool *isnull);

/* Checks that the SQL type of the function's result is the one the
 * library's descriptor or vocabulary names: its columns, in order, by name.
 * `names` holds n column names.  An error otherwise (an extension script
 * of another library). */
void qevpg_check_columns(TupleDesc desc, const char *type, const char *const *names, int n);

/* Raises the error of an engine result that leaves nothing to answer:
 * QEV_ERR_OPENING_FILES and the like, with the engine's result text. */
void qevpg_engine_error(const char *what, long rc) pg_attribute_noreturn();

#endif
