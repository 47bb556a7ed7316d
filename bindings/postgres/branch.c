/*
 * branch.c -- qev_branch and qev_search: the branches of a sort code, and a
 * lookup search, as rows of the type qev_branch.
 */
#include "qevbank_pg.h"

#include <stddef.h>
#include <string.h>

#include "funcapi.h"
#include "miscadmin.h"
#include "utils/tuplestore.h"

#include "branch_columns.h"
#include "qevbank.h"

PG_FUNCTION_INFO_V1(pg_qev_branch);
PG_FUNCTION_INFO_V1(pg_qev_search);

/* The five records of the branch a search step found. */
typedef struct Presented {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
} Presented;

typedef struct Column {
  const char *name;
  size_t offset, size;
} Column;

#define QEVPG_COLUMN(record, field, column) \
  {#column, offsetof(Presented, record.field), sizeof(((Presented *)0)->record.field)},
static const Column columns[] = {QEVPG_BRANCH_COLUMNS(QEVPG_COLUMN)};
#undef QEVPG_COLUMN

#define N_COLUMNS (1 + (int)lengthof(columns)) /* record_key first */

/* The result type must be the one the table above describes. */
static void check_type(TupleDesc desc) {
  bool same = desc->natts == N_COLUMNS && strcmp(NameStr(TupleDescAttr(desc, 0)->attname), "record_key") == 0;
  int i;

  for (i = 1; same && i < N_COLUMNS; i++) same = strcmp(NameStr(TupleDescAttr(desc, i)->attname), columns[i - 1].name) == 0;
  if (!same)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the type qev_branch does not match the installed library")));
}

static void put_branch(qev_session *s, ReturnSetInfo *rsinfo) {
  Presented p;
  Datum values[N_COLUMNS];
  bool nulls[N_COLUMNS];
  int i;

  qev_bank_record(s, &p.bank);
  qev_bacs_record(s, &p.bacs);
  qev_chaps_record(s, &p.chaps);
  qev_cccc_record(s, &p.cccc);
  qev_fps_record(s, &p.fps);
  values[0] = Int32GetDatum((int32)p.bank.RecNo);
  nulls[0] = false;
  for (i = 1; i < N_COLUMNS; i++)
    values[i] = qevpg_field((const char *)&p + columns[i - 1].offset, columns[i - 1].size, &nulls[i]);
  tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
}

/* Runs the search of `request` to its end, one row for each branch found. */
static void run_search(FunctionCallInfo fcinfo, SearchRec *request) {
  ReturnSetInfo *rsinfo;
  qev_session *s = qevpg_session();
  long flags = 0;
  long rc;

  InitMaterializedSRF(fcinfo, 0);
  rsinfo = (ReturnSetInfo *)fcinfo->resultinfo;
  check_type(rsinfo->setDesc);
  /* 0 a branch, 5 nothing yet within the engine's budget: go on; -6 the end,
   * and -2 a search (or the postcode search's replacement) without matches. */
  for (rc = qev_search_first(s, request, &flags);; rc = qev_search_next(s)) {
    CHECK_FOR_INTERRUPTS();
    if (rc == QEV_OK)
      put_branch(s, rsinfo);
    else if (rc == QEV_ERR_NO_MORE || rc == QEV_ERR_NO_MATCH)
      break;
    else if (rc == QEV_ERR_OPENING_FILES)
      qevpg_engine_error("search", rc);
    else if (rc != QEV_SEARCH_MORE)
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("qevbank: search refused: %s (%ld)", ResultText(rc), rc)));
  }
}

/* Copies a text argument into a fixed-width request field (no terminator
 * when it fills the field). */
static void take_field(FunctionCallInfo fcinfo, const char *name, char *field, size_t width) {
  char buf[QEV_SEARCH_TEXT_SIZE + 1];

  qevpg_arg_text(PG_GETARG_TEXT_PP(0), name, width, buf, sizeof buf);
  memcpy(field, buf, strlen(buf));
}

Datum pg_qev_branch(PG_FUNCTION_ARGS) {
  SearchRec request;

  memset(&request, 0, sizeof request);
  take_field(fcinfo, "sort_code", request.sortCode, sizeof request.sortCode);
  run_search(fcinfo, &request);
  return (Datum)0;
}

Datum pg_qev_search(PG_FUNCTION_ARGS) {
  SearchRec request;

  memset(&request, 0, sizeof request);
  take_field(fcinfo, "lookup", request.lookup, sizeof request.lookup);
  run_search(fcinfo, &request);
  return (Datum)0;
}
