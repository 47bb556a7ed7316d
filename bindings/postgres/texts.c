/*
 * texts.c -- SQL texts into the engine's buffers and engine fields out as
 * SQL texts.
 */
#include "qevbank_pg.h"

#include <string.h>

#include "mb/pg_wchar.h"
#include "utils/builtins.h"

#include "qevbank_vocabulary.h"

void qevpg_arg_text(const text *t, const char *name, size_t max, char *buf, size_t cap) {
  const char *bytes = VARDATA_ANY(t);
  /* The spaces, tabs, carriage returns and newlines around a text are not
   * part of it. */
  const size_t n = qev_trim_input(&bytes, VARSIZE_ANY_EXHDR(t));

  Assert(max < cap);
  if (n > max)
    ereport(ERROR, (errcode(ERRCODE_STRING_DATA_RIGHT_TRUNCATION),
                    errmsg("qevbank: %s is longer than %zu bytes", name, max)));
  /* A SQL text holds no NUL byte, so the engine sees all of it. */
  memcpy(buf, bytes, n);
  buf[n] = '\0';
}

static text *field_text(const char *field, size_t n) {
  const char *end = memchr(field, '\0', n);
  size_t len = end ? (size_t)(end - field) : n;
  size_t start = 0;
  char *converted;

  while (start < len && field[start] == ' ') start++;
  while (len > start && field[len - 1] == ' ') len--;
  len -= start;
  field += start;
  if (pg_verifymbstr(field, (int)len, true)) return cstring_to_text_with_len(field, (int)len);
  /* The data set's texts are single-byte; anything that is not valid in
   * the database encoding is taken as Latin-1. */
  converted = (char *)pg_do_encoding_conversion((unsigned char *)pnstrdup(field, len), (int)len, PG_LATIN1,
                                                GetDatabaseEncoding());
  return cstring_to_text(converted);
}

Datum qevpg_field(const char *field, size_t n, bool *isnull) {
  text *t = field_text(field, n);

  *isnull = VARSIZE_ANY_EXHDR(t) == 0;
  return PointerGetDatum(t);
}

Datum qevpg_cstring(const char *s) { return PointerGetDatum(field_text(s, strlen(s))); }

Datum qevpg_name(const char *s, bool *isnull) {
  *isnull = s[0] == '\0';
  return *isnull ? (Datum)0 : CStringGetTextDatum(s);
}

void qevpg_check_columns(TupleDesc desc, const char *type, const char *const *names, int n) {
  bool same = desc->natts == n;
  int i;

  for (i = 0; same && i < n; i++) same = strcmp(NameStr(TupleDescAttr(desc, i)->attname), names[i]) == 0;
  if (!same)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("qevbank: the type %s does not match the installed library", type)));
}
