/*
 * branch.c -- qev_branch and qev_search: the branches of a sort code, and a
 * lookup search, as rows of the type qev_branch, whose columns are the
 * library's descriptor of the presented fields.
 */
#include "qevbank_pg.h"

#include <stddef.h>
#include <string.h>

#include "funcapi.h"
#include "miscadmin.h"
#include "utils/tuplestore.h"

#include "qevbank_fields.h"
#include "qevbank_vocabulary.h"

PG_FUNCTION_INFO_V1(pg_qev_branch);
PG_FUNCTION_INFO_V1(pg_qev_search);

/* The result type must be the one the library's descriptor describes:
 * record_key, then every field by its column name. */
static void check_type(TupleDesc desc) {
  const int n = 1 + (int)qev_field_count();
  const char **names = palloc(sizeof(char *) * n);
  int i;

  names[0] = "record_key";
  for (i = 1; i < n; i++) names[i] = qev_field_at((size_t)(i - 1))->column;
  qevpg_check_columns(desc, "qev_branch", names, n);
  pfree(names);
}

static void put_branch(qev_session *s, ReturnSetInfo *rsinfo) {
  const int n = 1 + (int)qev_field_count();
  qev_branch_records b;
  Datum *values = palloc(sizeof(Datum) * n);
  bool *nulls = palloc(sizeof(bool) * n);
  int i;

  qev_present_branch(s, &b);
  values[0] = Int32GetDatum((int32)b.bank.RecNo);
  nulls[0] = false;
  for (i = 1; i < n; i++) {
    const qev_field *f = qev_field_at((size_t)(i - 1));

    values[i] = qevpg_field((const char *)&b + f->branch_offset, f->width, &nulls[i]);
  }
  tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
  pfree(values);
  pfree(nulls);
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

/* The branches of a sort code: six digits, or pairs with "-" or " " between
 * them; no rows for any other text. */
Datum pg_qev_branch(PG_FUNCTION_ARGS) {
  SearchRec request;
  char given[QEV_TEXT_SIZE], six[7];

  memset(&request, 0, sizeof request);
  qevpg_arg_text(PG_GETARG_TEXT_PP(0), "sort_code", QEV_TEXT_MAX, given, sizeof given);
  if (!qev_sort_code_digits(given, strlen(given), six)) {
    InitMaterializedSRF(fcinfo, 0);
    return (Datum)0;
  }
  memcpy(request.sortCode, six, 6);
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
