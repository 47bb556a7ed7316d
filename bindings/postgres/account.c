/*
 * account.c -- account and IBAN validation: qev_validate_account,
 * qev_validate_iban, the booleans qev_account_valid and qev_iban_valid, and
 * for constraints that say why, qev_account_reason and qev_require_account.
 *
 * The answer is the type qev_account: the fields of an account answer of
 * the library's vocabulary (qevbank_vocabulary.h, docs/results.md), named
 * so that none collides with an input column.
 */
#include "qevbank_pg.h"

#include <string.h>

#include "access/htup_details.h"
#include "funcapi.h"
#include "utils/builtins.h"

#include "qevbank_vocabulary.h"

PG_FUNCTION_INFO_V1(pg_qev_validate_account);
PG_FUNCTION_INFO_V1(pg_qev_account_valid);
PG_FUNCTION_INFO_V1(pg_qev_validate_iban);
PG_FUNCTION_INFO_V1(pg_qev_iban_valid);
PG_FUNCTION_INFO_V1(pg_qev_account_reason);
PG_FUNCTION_INFO_V1(pg_qev_require_account);

/* The buffers the validation reads and writes back over. */
typedef struct Validation {
  long result, flags, type, need_roll;
  char sort_code[QEV_TEXT_SIZE], account_no[QEV_TEXT_SIZE], roll_number[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  bool iban_only;
  const qev_reason *reason;
} Validation;

/* The columns of the SQL type qev_account, in order: the vocabulary's. */
enum { COL_RESULT, COL_RESULT_NAME, COL_VALID, COL_CHECKED, COL_MESSAGE, COL_REASON, COL_REASON_INPUT,
       COL_REASON_MESSAGE, COL_SORT_CODE, COL_ACCOUNT_NO, COL_IBAN, COL_COUNTRY, COL_ACCOUNT_TYPE,
       COL_ROLL_NUMBER_STATUS, COL_BRANCH_REGION, N_COLUMNS };

/* Takes argument `arg` into buf, or leaves it empty for a missing or NULL
 * argument. */
static void take(FunctionCallInfo fcinfo, int arg, const char *name, char *buf) {
  buf[0] = '\0';
  if (PG_NARGS() > arg && !PG_ARGISNULL(arg))
    qevpg_arg_text(PG_GETARG_TEXT_PP(arg), name, QEV_TEXT_MAX, buf, QEV_TEXT_SIZE);
}

static void run(Validation *v, long flags) {
  qev_session *s = qevpg_session();
  long length = 0;

  v->flags = flags;
  v->type = 0;
  v->need_roll = 0;
  v->country[0] = '\0';
  /* An IBAN checked alone without one is refused as an IBAN: the
   * validation would judge the empty sort code instead. */
  if (v->iban_only && v->iban[0] == '\0')
    v->result = QEV_ERR_IBAN;
  else
    v->result = qev_validate_account(s, &v->flags, v->sort_code, v->account_no, &v->type, v->roll_number,
                                     &v->need_roll, v->iban, v->country);
  if (v->result == QEV_ERR_OPENING_FILES) qevpg_engine_error("account validation", v->result);
  if (v->result == QEV_ERR_IBAN) {
    qev_iban_country_info c;
    const long found = qev_iban_country(s, v->iban, &c);

    length = found == QEV_OK ? c.length : found == QEV_ERR_NO_MATCH ? -1 : 0;
  }
  v->reason = qev_account_reason(v->result, v->iban_only ? NULL : v->sort_code, v->iban_only ? NULL : v->account_no,
                                 v->roll_number, v->iban, length);
}

/* The answer of the boolean functions, meant for constraints: valid as the
 * vocabulary says (results 0 and 1).  They run with roll-number handling
 * off: a roll number cannot be given to them. */
static bool acceptable(const Validation *v) { return qev_result_of(QEV_CALL_ACCOUNT, v->result)->success != 0; }

static Datum account_tuple(FunctionCallInfo fcinfo, const Validation *v) {
  static const char *names[N_COLUMNS];
  const qev_result_info *info = qev_result_of(QEV_CALL_ACCOUNT, v->result);
  TupleDesc desc;
  Datum values[N_COLUMNS];
  bool nulls[N_COLUMNS] = {false};
  size_t i;
  int k = 0;

  for (i = 0; i < qev_answer_field_count() && k < N_COLUMNS; i++)
    if (qev_answer_field_at(i)->answer == QEV_ANSWER_ACCOUNT) names[k++] = qev_answer_field_at(i)->name;
  if (get_call_result_type(fcinfo, NULL, &desc) != TYPEFUNC_COMPOSITE || k != N_COLUMNS)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the type qev_account does not match the installed library")));
  qevpg_check_columns(desc, "qev_account", names, N_COLUMNS);
  desc = BlessTupleDesc(desc);
  values[COL_RESULT] = Int32GetDatum((int32)v->result);
  values[COL_RESULT_NAME] = CStringGetTextDatum(info->name);
  values[COL_VALID] = BoolGetDatum(info->success != 0);
  values[COL_CHECKED] = BoolGetDatum(v->result == QEV_OK);
  values[COL_MESSAGE] = qevpg_cstring(info->message);
  values[COL_REASON] = qevpg_name(v->reason->name, &nulls[COL_REASON]);
  values[COL_REASON_INPUT] = qevpg_name(v->reason->input, &nulls[COL_REASON_INPUT]);
  values[COL_REASON_MESSAGE] = qevpg_name(v->reason->message, &nulls[COL_REASON_MESSAGE]);
  values[COL_SORT_CODE] = qevpg_field(v->sort_code, sizeof v->sort_code, &nulls[COL_SORT_CODE]);
  values[COL_ACCOUNT_NO] = qevpg_field(v->account_no, sizeof v->account_no, &nulls[COL_ACCOUNT_NO]);
  values[COL_IBAN] = qevpg_field(v->iban, sizeof v->iban, &nulls[COL_IBAN]);
  values[COL_COUNTRY] = qevpg_field(v->country, sizeof v->country, &nulls[COL_COUNTRY]);
  values[COL_ACCOUNT_TYPE] = Int32GetDatum((int32)v->type);
  values[COL_ROLL_NUMBER_STATUS] = qevpg_name(qev_roll_number_status(v->need_roll), &nulls[COL_ROLL_NUMBER_STATUS]);
  values[COL_BRANCH_REGION] = qevpg_name(qev_branch_region(v->flags), &nulls[COL_BRANCH_REGION]);
  return HeapTupleGetDatum(heap_form_tuple(desc, values, nulls));
}

/* An account of the arguments sort_code, account_no (and roll_number,
 * iban when the function has them). */
static void validate_account(FunctionCallInfo fcinfo, Validation *v, long flags) {
  take(fcinfo, 0, "sort_code", v->sort_code);
  take(fcinfo, 1, "account_no", v->account_no);
  take(fcinfo, 2, "roll_number", v->roll_number);
  take(fcinfo, 3, "iban", v->iban);
  v->iban_only = false;
  run(v, flags);
}

/* qev_validate_account(sort_code, account_no, roll_number DEFAULT NULL,
 * iban DEFAULT NULL).  Declared CALLED ON NULL INPUT: a NULL roll number or
 * IBAN means none, a NULL sort code or account NULL out. */
Datum pg_qev_validate_account(PG_FUNCTION_ARGS) {
  Validation v;

  if (PG_ARGISNULL(0) || PG_ARGISNULL(1)) PG_RETURN_NULL();
  validate_account(fcinfo, &v, 0);
  PG_RETURN_DATUM(account_tuple(fcinfo, &v));
}

Datum pg_qev_account_valid(PG_FUNCTION_ARGS) {
  Validation v;

  validate_account(fcinfo, &v, QEV_ACC_NO_ROLL_NUMBERS);
  PG_RETURN_BOOL(acceptable(&v));
}

/* qev_account_reason(sort_code, account_no): why the account is not valid
 * as qev_account_valid judges it, as a sentence; NULL when it is valid. */
Datum pg_qev_account_reason(PG_FUNCTION_ARGS) {
  Validation v;

  validate_account(fcinfo, &v, QEV_ACC_NO_ROLL_NUMBERS);
  if (acceptable(&v)) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(cstring_to_text(v.reason->message));
}

/* qev_require_account(sort_code, account_no): true for a valid account, as
 * qev_account_valid; otherwise a check violation whose message says why, so
 * that a CHECK constraint over it tells the person who entered the row what
 * to correct. */
Datum pg_qev_require_account(PG_FUNCTION_ARGS) {
  Validation v;
  char sort_code[QEV_TEXT_SIZE], account_no[QEV_TEXT_SIZE];

  /* The texts as given, for the message: the validation writes over them. */
  take(fcinfo, 0, "sort_code", sort_code);
  take(fcinfo, 1, "account_no", account_no);
  validate_account(fcinfo, &v, QEV_ACC_NO_ROLL_NUMBERS);
  if (!acceptable(&v))
    ereport(ERROR, (errcode(ERRCODE_CHECK_VIOLATION),
                    errmsg("qevbank: sort code %s, account %s: %s", sort_code, account_no, v.reason->message),
                    errdetail("reason %s of result %ld (%s)", v.reason->name, v.result,
                              qev_result_name(QEV_CALL_ACCOUNT, v.result))));
  PG_RETURN_BOOL(true);
}

/* An IBAN alone: the validation takes the sort code and account number from
 * it. */
static void validate_iban(FunctionCallInfo fcinfo, Validation *v, long flags) {
  v->sort_code[0] = '\0';
  v->account_no[0] = '\0';
  v->roll_number[0] = '\0';
  take(fcinfo, 0, "iban", v->iban);
  v->iban_only = true;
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
