/* A host of the library, compiled against the library's header or against a
 * deliberately different one (a wider BankRec, another major version): it
 * opens a session and checks the header, and exits 0 when each gives the
 * code it is told to expect (the open's is -4 in a folder with no data set
 * once the handshake has passed).
 *   handshake_host DATA_DIR EXPECTED_OPEN EXPECTED_HEADER */
#include <stdio.h>
#include <stdlib.h>

#include "qevbank_session.h"

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  const long expected = atol(argv[2]);
  const long expectedHeader = atol(argv[3]);
  long rc = 1;
  qev_session *s = qev_open(argv[1], &rc);
  const long header = qev_check_header();
  if (rc != expected || (expected == QEV_OK) != (s != NULL) || header != expectedHeader) {
    fprintf(stderr, "qev_open gave %ld (session %s), qev_check_header %ld; expected %ld and %ld\n", rc,
            s ? "open" : "none", header, expected, expectedHeader);
    qev_close(s);
    return 1;
  }
  qev_close(s);
  return 0;
}
