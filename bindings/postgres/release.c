/*
 * release.c -- qev_data_release and qev_data_info: what the backend's
 * session answers from, as the session reports it.
 */
#include "qevbank_pg.h"

#include "access/htup_details.h"
#include "funcapi.h"

PG_FUNCTION_INFO_V1(pg_qev_data_release);
PG_FUNCTION_INFO_V1(pg_qev_data_info);

/* The error call does not return, so a caller can read info without a check of its own. */
static void data_info(qev_data_set_info *info) {
  const long rc = qev_data_info(qevpg_session(), info);

  if (rc != QEV_OK) qevpg_engine_error("reading the data set's release", rc);
}

Datum pg_qev_data_release(PG_FUNCTION_ARGS) {
  qev_data_set_info info;

  data_info(&info);
  PG_RETURN_INT32((int32)info.release);
}

/* qev_data_info(): release, format, branches and the validation tables'
 * rows, as one record. */
Datum pg_qev_data_info(PG_FUNCTION_ARGS) {
  /* N must equal both the columns of the SQL result and the values filled in below. */
  enum { N = 6 };
  qev_data_set_info info;
  TupleDesc desc;
  Datum values[N];
  bool nulls[N] = {false};

  data_info(&info);
  /* desc is read only once the composite test has passed. Only the column count is compared, not
     the names, so the values must be kept in the declared order by hand. */
  if (get_call_result_type(fcinfo, NULL, &desc) != TYPEFUNC_COMPOSITE || desc->natts != N)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the result of qev_data_info does not match the installed library")));
  /* Registers an anonymous row type, which a composite datum needs so that its reader can find the
     columns. */
  desc = BlessTupleDesc(desc);
  values[0] = Int32GetDatum((int32)info.release);
  values[1] = Int32GetDatum((int32)info.format);
  values[2] = Int32GetDatum((int32)info.branches);
  values[3] = Int32GetDatum((int32)info.weight_rows);
  values[4] = Int32GetDatum((int32)info.substitution_rows);
  values[5] = Int32GetDatum((int32)info.building_societies);
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(desc, values, nulls)));
}
