/*
 * card.c -- qev_validate_card: a payment-card number and its expiry date.
 */
#include "qevbank_pg.h"

#include "access/htup_details.h"
#include "funcapi.h"

#include "qevbank.h"

PG_FUNCTION_INFO_V1(pg_qev_validate_card);

/* The interface revision the number is checked under: with its check digit
 * and length, as the client checks it. */
#define CARD_REVISION 2

/* The columns of the SQL type qev_card, in order. */
enum { COL_RESULT, COL_VALID, COL_CARD_TYPE, COL_TYPE_NAME, COL_MESSAGE, N_COLUMNS };

/* qev_validate_card(number, expiry DEFAULT NULL).  Declared CALLED ON NULL
 * INPUT: a NULL expiry means none, a NULL number NULL out. */
Datum pg_qev_validate_card(PG_FUNCTION_ARGS) {
  char number[QEV_CARD_NUMBER_MAX + 1], expiry[QEV_EXPIRY_MAX + 1];
  TupleDesc desc;
  Datum values[N_COLUMNS];
  bool nulls[N_COLUMNS] = {false};
  long rc;

  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  qevpg_arg_text(PG_GETARG_TEXT_PP(0), "number", QEV_CARD_NUMBER_MAX, number, sizeof number);
  expiry[0] = '\0';
  if (PG_NARGS() > 1 && !PG_ARGISNULL(1))
    qevpg_arg_text(PG_GETARG_TEXT_PP(1), "expiry", QEV_EXPIRY_MAX, expiry, sizeof expiry);

  rc = qev_validate_card(qevpg_session(), CARD_REVISION, number, expiry);
  if (rc == QEV_ERR_OPENING_FILES) qevpg_engine_error("card validation", rc);

  if (get_call_result_type(fcinfo, NULL, &desc) != TYPEFUNC_COMPOSITE || desc->natts != N_COLUMNS)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the type qev_card does not match the installed library")));
  desc = BlessTupleDesc(desc);
  /* A valid card gives its type (1 and up), an invalid one a negative code. */
  values[COL_RESULT] = Int32GetDatum((int32)rc);
  values[COL_VALID] = BoolGetDatum(rc > 0);
  values[COL_CARD_TYPE] = Int32GetDatum((int32)rc);
  nulls[COL_CARD_TYPE] = rc <= 0;
  values[COL_TYPE_NAME] = rc > 0 ? qevpg_cstring(CardText(rc)) : (Datum)0;
  nulls[COL_TYPE_NAME] = rc <= 0;
  values[COL_MESSAGE] = qevpg_cstring(rc > 0 ? "Valid" : ResultText(rc));
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(desc, values, nulls)));
}
