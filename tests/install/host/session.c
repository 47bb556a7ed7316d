/* A native host on a session: open the data set, validate an account from
 * two threads with a session each, and check both agree; then read a field
 * of the branch by the descriptor, and the answer's names and reason. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <qevbank_session.h>
#include <qevbank_vocabulary.h>

static const char *folder;

static void *validate(void *out) {
  long rc = 0;
  qev_session *s = qev_open(folder, &rc);
  if (!s) {
    *(long *)out = rc;
    return NULL;
  }
  char sortCode[QEV_TEXT_SIZE] = "089999", account[QEV_TEXT_SIZE] = "66374958", roll[QEV_TEXT_SIZE] = "";
  char iban[QEV_TEXT_SIZE] = "", country[QEV_TEXT_SIZE] = "";
  long flags = 0, type = 0, need = 0;
  *(long *)out = qev_validate_account(s, &flags, sortCode, account, &type, roll, &need, iban, country);
  qev_close(s);
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  folder = argv[1];
  long results[2] = {-99, -99};
  pthread_t threads[2];
  for (int i = 0; i < 2; ++i) pthread_create(&threads[i], NULL, validate, &results[i]);
  for (int i = 0; i < 2; ++i) pthread_join(threads[i], NULL);
  printf("%ld %ld\n", results[0], results[1]);
  if (results[0] != QEV_OK || results[1] != QEV_OK) return 1;

  long rc = 0;
  qev_session *s = qev_open(folder, &rc);
  if (!s) return 1;
  char sortCode[QEV_TEXT_SIZE] = "089999", account[QEV_TEXT_SIZE] = "66374959", roll[QEV_TEXT_SIZE] = "";
  char iban[QEV_TEXT_SIZE] = "", country[QEV_TEXT_SIZE] = "";
  long flags = 0, type = 0, need = 0;
  rc = qev_validate_account(s, &flags, sortCode, account, &type, roll, &need, iban, country);
  const qev_reason *why = qev_account_reason(rc, sortCode, account, roll, iban, 0);
  qev_branch_records b;
  qev_present_branch(s, &b);
  const char *town = NULL;
  const size_t n = qev_field_value(&b, qev_field_named("town"), &town);
  printf("%s %s %.*s %zu\n", qev_result_name(QEV_CALL_ACCOUNT, rc), why->name, (int)n, town, qev_field_count());
  qev_close(s);
  return rc == QEV_ERR_ACCOUNT && strcmp(why->name, "account_no_check") == 0 && n > 0 ? 0 : 1;
}
