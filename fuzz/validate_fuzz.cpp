// Account, IBAN and card validation over arbitrary texts and arbitrary
// reference tables.  The input: a u16 length and that many bytes of texts
// separated by newlines (card number, expiry, sort code, account number,
// roll number, IBAN, flags), then a data-set pair (fuzz_support.h) whose
// "bacsi.qev" carries the weight, substitution, building-society, IBAN and
// card tables, and the search index the compiler builds from the pair.
#include <cstring>
#include <memory>
#include <string>

#include "core/engine_state.h"
#include "core/pending_record.h"
#include "lock.h"
#include "state/registry.h"
#include "fuzz_support.h"
#include "qevbank.h"
#include "search_index_builder.h"
#include "tuning.h"
#include "validation/iban.h"
#include "validation/sort_code_branches.h"

namespace {

constexpr size_t kBuffer = 256;  // the caller buffers of the account texts

// A heap copy of exactly the text and its NUL, so that a read past the end
// is seen by the address sanitizer.
std::unique_ptr<char[]> exact(const std::string &s) {
  std::unique_ptr<char[]> p(new char[s.size() + 1]);
  std::memcpy(p.get(), s.c_str(), s.size() + 1);
  return p;
}

// A caller buffer of kBuffer bytes holding the text cut at 255 characters.
std::unique_ptr<char[]> buffer(const std::string &s) {
  std::unique_ptr<char[]> p(new char[kBuffer]);
  std::memset(p.get(), 0, kBuffer);
  std::memcpy(p.get(), s.data(), s.size() < kBuffer - 1 ? s.size() : kBuffer - 1);
  return p;
}

struct Texts {
  std::string card, expiry, sortCode, account, roll, iban;
  long flags = 0;
};

void validateAccounts(const Texts &t) {
  auto sortCode = buffer(t.sortCode), account = buffer(t.account), roll = buffer(t.roll), iban = buffer(t.iban);
  auto country = buffer("");
  long flags = t.flags, type = 0, need = 0;
  ValidateAcc3(&flags, sortCode.get(), account.get(), &type, roll.get(), &need, iban.get(), country.get());
  BuildingSocietyRec society;
  std::memset(&society, 0, sizeof society);
  GetBuildingSocietyRecord(&society);

  sortCode = buffer(t.sortCode);
  account = buffer(t.account);
  flags = t.flags;
  ValidateAcc2(&flags, sortCode.get(), account.get(), &type, exact(t.roll).get(), &need);
  sortCode = buffer(t.sortCode);
  account = buffer(t.account);
  flags = t.flags;
  ValidateAcc(&flags, sortCode.get(), account.get(), &type);
  sortCode = buffer(t.sortCode);
  account = buffer(t.account);
  ValidateAccount(sortCode.get(), account.get(), &type);
  sortCode = buffer(t.sortCode);
  account = buffer(t.account);
  ValidAccount(sortCode.get(), account.get());

  // An IBAN given without an account: sort code and account come from it.
  sortCode = buffer("");
  account = buffer("");
  roll = buffer(t.roll);
  iban = buffer(t.iban);
  country = buffer("");
  flags = 0;
  ValidateAcc3(&flags, sortCode.get(), account.get(), &type, roll.get(), &need, iban.get(), country.get());
  sortCode = buffer(t.sortCode);
  account = buffer(t.account);
  ValidateAcc3(&flags, sortCode.get(), account.get(), &type, roll.get(), &need, nullptr, country.get());
}

// The ways a validation finds a sort code's branches: the search index's
// rows, the walk of the records, the search.
enum class Path { IndexRows, Walk, Search };

void choose(Path path) {
  qev::tuning.validationRows = path == Path::IndexRows;
  qev::tuning.validateBySearch = path == Path::Search;
}

// The state's bytes as its caller's calls can tell them apart: without the
// mark the match filter keeps on the request for itself.
void appendState(const tlsType *S, std::string *shown) {
  auto seen = std::make_unique<tlsType>();
  std::memcpy(seen.get(), S, sizeof *S);
  seen->requestSerial = 0;
  shown->append(reinterpret_cast<const char *>(seen.get()), sizeof *S);
}

// One ValidateAcc3 and three search steps after it, from the engine state
// `start`: every output and the engine state after each call (the record
// left current decoded), as bytes.
std::string validateFrom(const tlsType &start, const Texts &t, Path path) {
  tlsType *S = nullptr;
  {
    qev::EngineLock lock;
    qev::getTls(&S);
    std::memcpy(S, &start, sizeof start);
  }
  auto sortCode = buffer(t.sortCode), account = buffer(t.account), roll = buffer(t.roll), iban = buffer(t.iban);
  auto country = buffer("");
  long out[4] = {t.flags, 0, 0, 0};
  choose(path);
  out[3] = ValidateAcc3(&out[0], sortCode.get(), account.get(), &out[1], roll.get(), &out[2], iban.get(),
                        country.get());
  choose(Path::IndexRows);
  std::string shown(reinterpret_cast<const char *>(out), sizeof out);
  for (const auto *b : {&sortCode, &account, &roll, &iban, &country}) shown.append(b->get(), kBuffer);
  {
    qev::EngineLock lock;
    qev::settleCurrentRecord(S);
  }
  appendState(S, &shown);
  BankRec bank;
  std::memset(&bank, 0, sizeof bank);
  GetBankRecord(&bank);
  shown.append(reinterpret_cast<const char *>(&bank), sizeof bank);
  for (int step = 0; step < 3; ++step) {
    const long r = BankGetNext();
    shown.append(reinterpret_cast<const char *>(&r), sizeof r);
    appendState(S, &shown);
  }
  return shown;
}

// The validation's rows in the search index, its direct walk of the branch
// records and the search they stand in for leave the same answers and the
// same engine state.
void everyPath(const Texts &t) {
  tlsType *S = nullptr;
  auto start = std::make_unique<tlsType>();
  {
    qev::EngineLock lock;
    qev::getTls(&S);
    std::memcpy(start.get(), S, sizeof *S);
  }
  const std::string searched = validateFrom(*start, t, Path::Search);
  if (validateFrom(*start, t, Path::Walk) != searched || validateFrom(*start, t, Path::IndexRows) != searched)
    __builtin_trap();
}

void validateCards(const Texts &t) {
  const auto card = exact(t.card), expiry = exact(t.expiry);
  for (long revision : {2L, 130L, 0L}) ValidateCard(revision, card.get(), expiry.get());
  ValidateCard(2, nullptr, nullptr);
  ValidCard(card.get(), expiry.get(), 0);
  luhnCheck(card.get());
}

void ibanArithmetic(const Texts &t) {
  qev::EngineLock lock;
  const auto iban = exact(t.iban);
  qev::calcIBANChecksum(iban.get());
  qev::calcMod97(iban.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const std::vector<uint8_t> textBytes = in.take(in.u16());
  qevfuzz::Input texts(textBytes.data(), textBytes.size());
  Texts t;
  t.card = texts.until('\n');
  t.expiry = texts.until('\n');
  t.sortCode = texts.until('\n');
  t.account = texts.until('\n');
  t.roll = texts.until('\n');
  t.iban = texts.until('\n');
  t.flags = static_cast<long>(texts.u8()) | (static_cast<long>(texts.u8()) << 8);
  const qevfuzz::DatasetFiles files = qevfuzz::splitDataset(in);
  qevfuzz::installDataset(files);
  // The search index the compiler would write beside the pair.
  qevfuzz::writeFile(qevfuzz::scratchDir() + "bacsx.qev",
                     qevbuild::buildSearchIndex(files.bacs.data(), files.bacs.size(), files.bacsi.data(),
                                                files.bacsi.size()));

  validateCards(t);
  validateAccounts(t);
  ibanArithmetic(t);
  everyPath(t);
  // Again on the tables decoded by the first calls.
  validateAccounts(t);
  validateCards(t);
  closeData();
  return 0;
}
