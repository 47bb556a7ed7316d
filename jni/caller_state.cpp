// The records a Java object reads between calls, and their conversions.
#include "caller_state.h"

#include <cstring>

#include "facade.h"

namespace qevjni {

namespace {

// Appends the trimmed first `width` characters of a field, and a comma,
// when they are not empty.
void appendPart(char *line, size_t cap, const char *field, size_t width) {
  char part[128];
  if (width > sizeof part - 1) width = sizeof part - 1;
  const size_t n = strnlen(field, width);
  std::memcpy(part, field, n);
  part[n] = '\0';
  size_t b = 0, e = std::strlen(part);
  while (b < e && part[b] == ' ') ++b;
  while (e > b && part[e - 1] == ' ') --e;
  if (b == e) return;
  const size_t used = std::strlen(line);
  if (used + (e - b) + 2 > cap) return;
  std::memcpy(line + used, part + b, e - b);
  line[used + (e - b)] = ',';
  line[used + (e - b) + 1] = '\0';
}

}  // namespace

void clearFields(CallerState *state) {
  std::memset(&state->search, ' ', sizeof state->search);
  PresentedRecords &p = state->presented;
  std::memset(&p.bank, ' ', sizeof p.bank);
  std::memset(&p.bacs, ' ', sizeof p.bacs);
  std::memset(&p.chaps, ' ', sizeof p.chaps);
  std::memset(&p.cccc, ' ', sizeof p.cccc);
  std::memset(&p.fps, ' ', sizeof p.fps);
  p.bank.RecNo = 0;  // a key of spaces would name no record
}

void takeValidationInput(JNIEnv *env, ValidationResults *v, jstring sortCode, jstring accountNo,
                         jstring rollNumber, jstring iban, bool trimmed) {
  std::memset(v->sortCode, 0, sizeof v->sortCode);
  std::memset(v->accountNo, 0, sizeof v->accountNo);
  std::memset(v->iban, 0, sizeof v->iban);
  std::memset(v->countryName, 0, sizeof v->countryName);
  copyString(env, sortCode, v->sortCode, QEV_TEXT_MAX, trimmed);
  copyString(env, accountNo, v->accountNo, QEV_TEXT_MAX, trimmed);
  copyString(env, rollNumber, v->rollNumber, QEV_TEXT_MAX, trimmed);
  // The IBAN buffer has the 256 bytes ValidateAcc3 may write; a caller's
  // IBAN is cut as the other texts are.
  copyString(env, iban, v->iban, QEV_TEXT_MAX, trimmed);
}

jstring resultText(JNIEnv *env, const char *text, size_t cap) { return newString(env, text, strnlen(text, cap)); }

jstring listItem(JNIEnv *env, const BankRec &b) {
  char line[QEV_TEXT_SIZE];
  std::memcpy(line, b.SortCode, sizeof b.SortCode);
  std::memcpy(line + 6, "    \t", 6);
  const size_t before = std::strlen(line);
  appendPart(line, sizeof line, b.BranchName, sizeof b.BranchName);
  if (std::strlen(line) == before) appendPart(line, sizeof line, b.ShortBranchTitle, sizeof b.ShortBranchTitle);
  appendPart(line, sizeof line, b.OwnerBankShortName, sizeof b.OwnerBankShortName);
  appendPart(line, sizeof line, b.MinorLocationName, sizeof b.MinorLocationName);
  appendPart(line, sizeof line, b.MajorLocationName, sizeof b.MajorLocationName);
  const size_t len = std::strlen(line);
  if (len > 0 && line[len - 1] == ',') line[len - 1] = '\0';
  return newString(env, line, std::strlen(line));
}

jstring cString(JNIEnv *env, const char *text) { return newString(env, text, std::strlen(text)); }

}  // namespace qevjni
