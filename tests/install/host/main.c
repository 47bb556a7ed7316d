/* A native host: choose the data directory, jump to a branch, print it. */
#include <stdio.h>
#include <string.h>

#include <qevbank.h>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  SetDataPath(argv[1]);
  if (JumpToRecord(2) != QEV_OK) return 1;
  BankRec bank;
  GetBankRecord(&bank);
  printf("%.6s %.35s\n", bank.SortCode, bank.BranchName);
  return strspn(bank.SortCode, "0123456789") >= 6 ? 0 : 1;
}
