/* A host that writes the library's exported variables itself, as a C host
 * may: the data directory with strcpy (no SetDataPath) and the test option.
 * Built as a position-independent executable, it holds its own copies of
 * them (copy relocations); the library must read those copies. */
#include <stdio.h>
#include <string.h>

#include <qevbank.h>

/* A key beyond the file decodes to 200000: with the test option it is a test
 * branch (0), without it no record (-2). */
#define TEST_BRANCH_KEY 300000

static int fail(const char *what, long got) {
  fprintf(stderr, "exported_data: %s (got %ld)\n", what, got);
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 2 || strlen(argv[1]) >= sizeof VQDir) return 2;
  strcpy(VQDir, argv[1]);
  long r = JumpToRecord(2);
  if (r != QEV_OK) return fail("the data directory the host wrote into VQDir was not used", r);

  r = JumpToRecord(TEST_BRANCH_KEY);
  if (r != QEV_ERR_NO_MATCH) return fail("a test branch answered without the test option", r);
  testNumbers = 1;
  r = JumpToRecord(TEST_BRANCH_KEY);
  if (r != QEV_OK) return fail("the test option the host set was not seen", r);
  testNumbers = 0;
  r = JumpToRecord(TEST_BRANCH_KEY);
  if (r != QEV_ERR_NO_MATCH) return fail("clearing the test option was not seen", r);

  printf("exported variables read by the library\n");
  return 0;
}
