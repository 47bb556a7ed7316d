// A supplied IBAN checked against the kept country rows (their patterns laid
// out by position, the check number over the compact form) against the plain
// way (the text's own check number, the row read from the file, the
// elements one after the other): every output of ValidateAcc3, byte for byte
// over the caller's whole buffers, on every example IBAN of the reference
// list and on forms and faults made from them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tuning.h"
#include "validation_fixtures.h"

namespace {

// The example IBAN of every row of the reference country list.
std::vector<std::string> exampleIbans() {
  std::ifstream in(qevtest::referenceDir() + "iban/countries.tsv");
  std::string line;
  std::getline(in, line);
  size_t column = 0, exampleColumn = 0;
  std::istringstream header(line);
  for (std::string name; std::getline(header, name, '\t'); ++column)
    if (name == "example_iban") exampleColumn = column;
  std::vector<std::string> examples;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string f;
    for (size_t i = 0; i <= exampleColumn; ++i) std::getline(row, f, '\t');
    if (!f.empty()) examples.push_back(f);
  }
  return examples;
}

std::string grouped(const std::string &compact, size_t every) {
  std::string out;
  for (size_t i = 0; i < compact.size(); ++i) {
    if (i && i % every == 0) out += ' ';
    out += compact[i];
  }
  return out;
}

// The forms and faults of one IBAN that the tests put to both ways.
std::vector<std::string> variants(const std::string &iban, std::mt19937 &gen) {
  std::vector<std::string> v = {iban, grouped(iban, 4), grouped(iban, 5), grouped(iban, 3), " " + iban,
                                "  " + grouped(iban, 4), iban + " ", grouped(iban, 4) + "  ", iban.substr(0, 2) + " " + iban.substr(2),
                                iban.substr(0, 1) + " " + iban.substr(1), iban.substr(0, 3) + "  " + iban.substr(3),
                                iban.substr(0, iban.size() - 1), iban + "0", iban + "A", iban.substr(1)};
  std::string lower = iban;
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  v.push_back(lower);
  for (int k = 0; k < 6; ++k) {
    std::string changed = iban;
    const size_t at = gen() % changed.size();
    const char *const with = "0123456789ABZaz-/.\xB9";
    changed[at] = with[gen() % std::strlen(with)];
    v.push_back(changed);
    v.push_back(grouped(changed, 4));
  }
  // The same check number with two digits of the account swapped keeps the
  // length and pattern.
  std::string swapped = iban;
  if (swapped.size() > 8) std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
  v.push_back(swapped);
  return v;
}

// Every output of one call, the caller's buffers in full.
struct Answer {
  long result, flags, type, need;
  char sortCode[QEV_TEXT_SIZE], accountNo[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE], iban[QEV_TEXT_SIZE],
      country[QEV_TEXT_SIZE];
  bool operator==(const Answer &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

Answer validate(const std::string &iban, const char *sortCode, const char *accountNo, bool kept) {
  Answer a;
  std::memset(&a, '#', sizeof a);  // bytes no call should write stay as they are
  a.flags = 0;
  a.type = a.need = -7;
  std::strcpy(a.sortCode, sortCode);
  std::strcpy(a.accountNo, accountNo);
  a.roll[0] = '\0';
  std::strncpy(a.iban, iban.c_str(), QEV_TEXT_SIZE - 1);
  a.iban[std::min(iban.size(), static_cast<size_t>(QEV_TEXT_SIZE - 1))] = '\0';
  a.country[0] = 'X';
  qev::tuning.ibanRows = kept;
  a.result = ValidateAcc3(&a.flags, a.sortCode, a.accountNo, &a.type, a.roll, &a.need, a.iban, a.country);
  qev::tuning.ibanRows = true;
  return a;
}

std::string describe(const Answer &a) {
  std::ostringstream s;
  s << a.result << " flags " << a.flags << " type " << a.type << " need " << a.need << " sort '"
    << std::string(a.sortCode, strnlen(a.sortCode, 20)) << "' account '" << std::string(a.accountNo, strnlen(a.accountNo, 20))
    << "' iban '" << std::string(a.iban, strnlen(a.iban, 80)) << "' country '"
    << std::string(a.country, strnlen(a.country, 40)) << "'";
  return s.str();
}

class KeptIbanRows : public valtest::ValidationTest {
 protected:
  void SetUp() override {
    valtest::ValidationTest::SetUp();
    qevbuild::DatasetImage image;
    std::vector<std::string> errors;
    ASSERT_TRUE(qevbuild::compileDataSet(qevtest::sampleInputs(), &image, &errors));
    qevtest::writeImage(image, dir_);
    SetDataPath(dir_.path().c_str());
  }
  void expectSame(const std::string &iban, const char *sortCode = "", const char *accountNo = "") {
    const Answer plain = validate(iban, sortCode, accountNo, false), kept = validate(iban, sortCode, accountNo, true);
    EXPECT_TRUE(plain == kept) << "'" << iban << "' sort '" << sortCode << "' account '" << accountNo
                               << "'\n  plain " << describe(plain) << "\n  kept  " << describe(kept);
    ++compared_;
    passed_ += plain.result == 0;
  }
  qevtest::TempDir dir_;
  int compared_ = 0, passed_ = 0;
};

TEST_F(KeptIbanRows, EveryExampleAndItsFormsAndFaults) {
  const std::vector<std::string> examples = exampleIbans();
  ASSERT_GT(examples.size(), 80u);
  std::mt19937 gen(29);
  for (const std::string &iban : examples)
    for (const std::string &v : variants(iban, gen)) expectSame(v);
  EXPECT_GT(passed_, 300) << "most forms of the examples are valid";
  EXPECT_GT(compared_ - passed_, 1000) << "and many faults are not";
}

// The caller's sort code and account number against the parts of an IBAN:
// given, agreeing, disagreeing, blank, a space first.
TEST_F(KeptIbanRows, TheCallersPartsAgainstTheIbans) {
  const char *const sortCodes[] = {"", " ", "  x", "370400", "37040044", "3704004", "99", "37-04-00", "370400440"};
  const char *const accounts[] = {"", " ", "0532013000", "532013000", "0532", "1111", "05320130001"};
  for (const char *iban : {"DE89 3704 0044 0532 0130 00", "GB82 WEST 1234 5698 7654 32", "BG80BNBG96611020345678",
                           "GB63 VXDB 0899 9966 3749 58", "FR1420041010050500013M02606"})
    for (const char *sc : sortCodes)
      for (const char *acc : accounts) expectSame(iban, sc, acc);
}

// Texts of any bytes, lengths up to past the caller's buffer: both ways
// refuse or accept them alike.
TEST_F(KeptIbanRows, RandomTexts) {
  std::mt19937 gen(31);
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz   -\t\xB9";
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const size_t length = 1 + gen() % (i % 50 == 0 ? 300 : 40);
    for (size_t k = 0; k < length; ++k) text += alphabet[gen() % alphabet.size()];
    if (i % 3 == 0) text.replace(0, 2, i % 2 ? "DE" : "GB");
    expectSame(text);
  }
}

// The check number over the compact form, against the text's own, on texts
// of letters and digits: the rearranged remainder is the same.
TEST(CompactChecksum, AgreesWithTheTextsOwn) {
  std::mt19937 gen(37);
  const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (size_t length = 0; length <= 255; length += 1 + length / 16) {
    for (int trial = 0; trial < 20; ++trial) {
      std::string compact;
      for (size_t k = 0; k < length; ++k) compact += trial % 3 == 0 ? alnum[gen() % 10] : alnum[gen() % alnum.size()];
      EXPECT_EQ(qev::compactIbanChecksum(compact.data(), compact.size(), std::min<size_t>(4, length)),
                qev::calcIBANChecksum(compact.c_str()))
          << compact;
      // A text that begins with spaces moves only its characters among the first four.
      for (size_t spaces = 1; spaces <= 4 && length > 0; ++spaces) {
        const std::string text = std::string(spaces, ' ') + compact;
        EXPECT_EQ(qev::compactIbanChecksum(compact.data(), compact.size(), std::min(4 - spaces, length)),
                  qev::calcIBANChecksum(text.c_str()))
            << "'" << text << "'";
      }
    }
  }
  EXPECT_EQ(qev::compactIbanChecksum("GB82-WEST", 9, 4), -1) << "a character that is no letter or digit";
  EXPECT_EQ(qev::compactIbanChecksum("GB82WEST12345698765432", 22, 4), 1);
}

}  // namespace
