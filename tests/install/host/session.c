/* A native host on a session: open the data set, validate an account from
 * two threads with a session each, and check both agree. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <qevbank_session.h>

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
  return results[0] == QEV_OK && results[1] == QEV_OK ? 0 : 1;
}
