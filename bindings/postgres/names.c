/*
 * names.c -- the vocabulary in SQL: the name and message of a result code.
 */
#include "qevbank_pg.h"

#include <string.h>

#include "utils/builtins.h"

#include "qevbank_vocabulary.h"

PG_FUNCTION_INFO_V1(pg_qev_result_name);
PG_FUNCTION_INFO_V1(pg_qev_result_message);

/* The call a result comes from: 'account' (the default), 'card', 'search'
 * or 'update'. */
static int call_argument(FunctionCallInfo fcinfo) {
  char call[16];

  if (PG_NARGS() < 2 || PG_ARGISNULL(1)) return QEV_CALL_ACCOUNT;
  qevpg_arg_text(PG_GETARG_TEXT_PP(1), "call", sizeof call - 1, call, sizeof call);
  if (strcmp(call, "account") == 0) return QEV_CALL_ACCOUNT;
  if (strcmp(call, "card") == 0) return QEV_CALL_CARD;
  if (strcmp(call, "search") == 0) return QEV_CALL_SEARCH;
  if (strcmp(call, "update") == 0) return QEV_CALL_UPDATE;
  ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                  errmsg("qevbank: call must be 'account', 'card', 'search' or 'update', not '%s'", call)));
  return 0; /* not reached */
}

Datum pg_qev_result_name(PG_FUNCTION_ARGS) {
  PG_RETURN_TEXT_P(cstring_to_text(qev_result_name(call_argument(fcinfo), PG_GETARG_INT32(0))));
}

Datum pg_qev_result_message(PG_FUNCTION_ARGS) {
  PG_RETURN_TEXT_P(cstring_to_text(qev_result_message(call_argument(fcinfo), PG_GETARG_INT32(0))));
}
