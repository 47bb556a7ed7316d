/*
 * account.c -- account and IBAN validation: qev_validate_account,
 * qev_account_valid, qev_validate_iban and qev_iban_valid.
 */
#include "qevbank_pg.h"

#include <string.h>

#include "access/htup_details.h"
#include "funcapi.h"

#include "qevbank.h"

PG_FUNCTION_INFO_V1(pg_qev_validate_account);
PG_FUNCTION_INFO_V1(pg_qev_account_valid);
PG_FUNCTION_INFO_V1(pg_qev_validate_iban);
PG_FUNCTION_INFO_V1(pg_qev_iban_valid);

/* The buffers the validation reads and writes back over. */
typedef struct Validation {
  long result, flags, type, need_roll;
  char sort_code[QEV_TEXT_SIZE], account_no[QEV_TEXT_SIZE], roll_number[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
} Validation;

/* The columns of the SQL type qev_account, in order. */
enum { COL_RESULT, COL_VALID, COL_MESSAGE, COL_SORT_CODE, COL_ACCOUNT_NO, COL_ACCOUNT_TYPE,
       COL_NEED_ROLL_NUMBER, COL_IBAN, COL_COUNTRY, N_COLUMNS };

/* Takes argument `arg` into buf, or leaves it empty for a missing or NULL
 * argument. */
static void take(FunctionCallInfo fcinfo, int arg, const char *name, char *buf) {
  buf[0] = '\0';
  if (PG_NARGS() > arg && !PG_ARGISNULL(arg))
    qevpg_arg_text(PG_GETARG_TEXT_PP(arg), name, QEV_TEXT_MAX, buf, QEV_TEXT_SIZE);
}

/* An IBAN argument, without the white space around it. */
static void take_iban(FunctionCallInfo fcinfo, int arg, char *buf) {
  take(fcinfo, arg, "iban", buf);
  qevpg_trim_space(buf);
}

static void run(Validation *v, long flags) {
  qev_session *s = qevpg_session();

  v->flags = flags;
  v->type = 0;
  v->need_roll = 0;
  v->country[0] = '\0';
  v->result = qev_validate_account(s, &v->flags, v->sort_code, v->account_no, &v->type, v->roll_number,
                                   &v->need_roll, v->iban, v->country);
  if (v->result == QEV_ERR_OPENING_FILES) qevpg_engine_error("account validation", v->result);
}

/* The answer of the boolean functions, meant for constraints: the account
 * may be stored when the engine finds it valid, and also when its sort code
 * exists but no check is defined for its accounts (1), as the engine's
 * returnValid option would report it.  They run with roll-number handling
 * off: a roll number cannot be given to them. */
static bool acceptable(const Validation *v) { return v->result == QEV_OK || v->result == QEV_CANNOT_TEST; }

/* The message of a result, with words for the two that the engine gives
 * none. */
static const char *message(long result) {
  if (result == QEV_OK) return "Valid";
  if (result == QEV_CANNOT_TEST) return "Sort code exists; its accounts cannot be tested";
  return ResultText(result);
}

static Datum account_tuple(FunctionCallInfo fcinfo, const Validation *v) {
  TupleDesc desc;
  Datum values[N_COLUMNS];
  bool nulls[N_COLUMNS] = {false};

  if (get_call_result_type(fcinfo, NULL, &desc) != TYPEFUNC_COMPOSITE || desc->natts != N_COLUMNS)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the type qev_account does not match the installed library")));
  desc = BlessTupleDesc(desc);
  values[COL_RESULT] = Int32GetDatum((int32)v->result);
  values[COL_VALID] = BoolGetDatum(v->result == QEV_OK);
  values[COL_MESSAGE] = qevpg_cstring(message(v->result));
  values[COL_SORT_CODE] = qevpg_field(v->sort_code, sizeof v->sort_code, &nulls[COL_SORT_CODE]);
  values[COL_ACCOUNT_NO] = qevpg_field(v->account_no, sizeof v->account_no, &nulls[COL_ACCOUNT_NO]);
  values[COL_ACCOUNT_TYPE] = Int32GetDatum((int32)v->type);
  values[COL_NEED_ROLL_NUMBER] = Int32GetDatum((int32)v->need_roll);
  values[COL_IBAN] = qevpg_field(v->iban, sizeof v->iban, &nulls[COL_IBAN]);
  values[COL_COUNTRY] = qevpg_field(v->country, sizeof v->country, &nulls[COL_COUNTRY]);
  return HeapTupleGetDatum(heap_form_tuple(desc, values, nulls));
}

/* qev_validate_account(sort_code, account_no, roll_number DEFAULT NULL,
 * iban DEFAULT NULL).  Declared CALLED ON NULL INPUT: a NULL roll number or
 * IBAN means none, a NULL sort code or account NULL out. */
Datum pg_qev_validate_account(PG_FUNCTION_ARGS) {
  Validation v;

  if (PG_ARGISNULL(0) || PG_ARGISNULL(1)) PG_RETURN_NULL();
  take(fcinfo, 0, "sort_code", v.sort_code);
  take(fcinfo, 1, "account_no", v.account_no);
  take(fcinfo, 2, "roll_number", v.roll_number);
  take_iban(fcinfo, 3, v.iban);
  run(&v, 0);
  PG_RETURN_DATUM(account_tuple(fcinfo, &v));
}

Datum pg_qev_account_valid(PG_FUNCTION_ARGS) {
  Validation v;

  take(fcinfo, 0, "sort_code", v.sort_code);
  take(fcinfo, 1, "account_no", v.account_no);
  v.roll_number[0] = '\0';
  v.iban[0] = '\0';
  run(&v, QEV_ACC_NO_ROLL_NUMBERS);
  PG_RETURN_BOOL(acceptable(&v));
}

/* An IBAN alone: the validation takes the sort code and account number from
 * it. */
static void validate_iban(FunctionCallInfo fcinfo, Validation *v, long flags) {
  v->sort_code[0] = '\0';
  v->account_no[0] = '\0';
  v->roll_number[0] = '\0';
  take_iban(fcinfo, 0, v->iban);
  if (v->iban[strspn(v->iban, " ")] == '\0') {
    /* The validation would read a blank IBAN as none given and judge the
     * empty sort code instead. */
    memset(v, 0, sizeof *v);
    v->result = QEV_ERR_IBAN;
    return;
  }
  run(v, flags);
}

Datum pg_qev_validate_iban(PG_FUNCTION_ARGS) {
  Validation v;

  validate_iban(fcinfo, &v, 0);
  PG_RETURN_DATUM(account_tuple(fcinfo, &v));
}

Datum pg_qev_iban_valid(PG_FUNCTION_ARGS) {
  Validation v;

  validate_iban(fcinfo, &v, QEV_ACC_NO_ROLL_NUMBERS);
  PG_RETURN_BOOL(acceptable(&v));
}
