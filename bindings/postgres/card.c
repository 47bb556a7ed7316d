/*
 * card.c -- qev_validate_card: a payment-card number and its expiry date,
 * answered as the type qev_card, the card answer of the library's
 * vocabulary.
 */
#include "qevbank_pg.h"

#include "access/htup_details.h"
#include "funcapi.h"
#include "utils/builtins.h"

#include "qevbank_vocabulary.h"

PG_FUNCTION_INFO_V1(pg_qev_validate_card);

/* The interface revision the number is checked under: with its check digit
 * and length, as the client checks it. */
#define CARD_REVISION 2

/* The columns of the SQL type qev_card, in order: the vocabulary's. */
enum { COL_RESULT, COL_RESULT_NAME, COL_VALID, COL_MESSAGE, COL_REASON, COL_REASON_INPUT, COL_REASON_MESSAGE,
       COL_CARD_TYPE, COL_CARD_TYPE_NAME, COL_CARD_NAME, N_COLUMNS };

/* qev_validate_card(number, expiry DEFAULT NULL).  Declared CALLED ON NULL
 * INPUT: a NULL expiry means none, a NULL number NULL out. */
Datum pg_qev_validate_card(PG_FUNCTION_ARGS) {
  char number[QEV_CARD_NUMBER_MAX + 1], expiry[QEV_EXPIRY_MAX + 1];
  const char *names[N_COLUMNS];
  const qev_result_info *info;
  const qev_reason *why;
  TupleDesc desc;
  Datum values[N_COLUMNS];
  bool nulls[N_COLUMNS] = {false};
  long rc;
  size_t i;
  int k = 0;

  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  qevpg_arg_text(PG_GETARG_TEXT_PP(0), "number", QEV_CARD_NUMBER_MAX, number, sizeof number);
  expiry[0] = '\0';
  if (PG_NARGS() > 1 && !PG_ARGISNULL(1))
    qevpg_arg_text(PG_GETARG_TEXT_PP(1), "expiry", QEV_EXPIRY_MAX, expiry, sizeof expiry);

  rc = qev_validate_card(qevpg_session(), CARD_REVISION, number, expiry);
  if (rc == QEV_ERR_OPENING_FILES) qevpg_engine_error("card validation", rc);
  info = qev_result_of(QEV_CALL_CARD, rc);
  why = qev_card_reason(rc, number, expiry);

  for (i = 0; i < qev_answer_field_count() && k < N_COLUMNS; i++)
    if (qev_answer_field_at(i)->answer == QEV_ANSWER_CARD) names[k++] = qev_answer_field_at(i)->name;
  if (get_call_result_type(fcinfo, NULL, &desc) != TYPEFUNC_COMPOSITE || k != N_COLUMNS)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the type qev_card does not match the installed library")));
  qevpg_check_columns(desc, "qev_card", names, N_COLUMNS);
  desc = BlessTupleDesc(desc);
  /* A valid card gives its type (1 and up), an invalid one a negative code. */
  values[COL_RESULT] = Int32GetDatum((int32)rc);
  values[COL_RESULT_NAME] = CStringGetTextDatum(info->name);
  values[COL_VALID] = BoolGetDatum(info->success != 0);
  values[COL_MESSAGE] = qevpg_cstring(info->message);
  values[COL_REASON] = qevpg_name(why->name, &nulls[COL_REASON]);
  values[COL_REASON_INPUT] = qevpg_name(why->input, &nulls[COL_REASON_INPUT]);
  values[COL_REASON_MESSAGE] = qevpg_name(why->message, &nulls[COL_REASON_MESSAGE]);
  values[COL_CARD_TYPE] = Int32GetDatum((int32)rc);
  nulls[COL_CARD_TYPE] = rc <= 0;
  values[COL_CARD_TYPE_NAME] = qevpg_name(rc > 0 ? qev_card_type_name(rc) : "", &nulls[COL_CARD_TYPE_NAME]);
  values[COL_CARD_NAME] = qevpg_name(rc > 0 ? CardText(rc) : "", &nulls[COL_CARD_NAME]);
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(desc, values, nulls)));
}
