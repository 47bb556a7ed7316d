// The names qevbank.h gives to codes, flags, card types and sizes keep the
// values hosts were built with, and the sizes match the records they name.
#include <gtest/gtest.h>

#include <string>

#include "qevbank.h"

namespace {

// The macros are compared at run time, not in a static_assert, so one run names each code that
// moved and still goes on to the rest. The value 1 stands three times, for QEV_CANNOT_TEST,
// QEV_UPDATE_INSTALLED and QEV_ACC_UK, so a number has a meaning only together with the call or
// field it comes from.
TEST(PublicNames, ResultCodesKeepTheirValues) {
  const struct {
    const char *name;
    long macro, value;
  } codes[] = {
      {"QEV_OK", QEV_OK, 0},
      {"QEV_CANNOT_TEST", QEV_CANNOT_TEST, 1},
      {"QEV_SEARCH_MORE", QEV_SEARCH_MORE, 5},
      {"QEV_UPDATE_INSTALLED", QEV_UPDATE_INSTALLED, 1},
      {"QEV_UPDATE_NO_PACKAGE", QEV_UPDATE_NO_PACKAGE, -1},
      {"QEV_ERR_NO_MATCH", QEV_ERR_NO_MATCH, -2},
      {"QEV_UPDATE_DAMAGED", QEV_UPDATE_DAMAGED, -3},
      {"QEV_ERR_OPENING_FILES", QEV_ERR_OPENING_FILES, -4},
      {"QEV_ERR_NO_MORE", QEV_ERR_NO_MORE, -6},
      {"QEV_ERR_LOOKUP_STAR", QEV_ERR_LOOKUP_STAR, -10},
      {"QEV_ERR_LOOKUP_TYPE", QEV_ERR_LOOKUP_TYPE, -11},
      {"QEV_ERR_SORT_CODE", QEV_ERR_SORT_CODE, -13},
      {"QEV_ERR_ACCOUNT", QEV_ERR_ACCOUNT, -14},
      {"QEV_ERR_EXPIRY", QEV_ERR_EXPIRY, -15},
      {"QEV_ERR_EXPIRED", QEV_ERR_EXPIRED, -16},
      {"QEV_ERR_CARD_NUMBER", QEV_ERR_CARD_NUMBER, -18},
      {"QEV_ERR_CARD_ATM_ONLY", QEV_ERR_CARD_ATM_ONLY, -19},
      {"QEV_ERR_CARD_TYPE", QEV_ERR_CARD_TYPE, -20},
      {"QEV_ERR_ROLL_NUMBER", QEV_ERR_ROLL_NUMBER, -21},
      {"QEV_ERR_IBAN", QEV_ERR_IBAN, -22},
      {"QEV_ERR_IBAN_COUNTRY", QEV_ERR_IBAN_COUNTRY, -23},
      {"QEV_ERR_IBAN_MISMATCH", QEV_ERR_IBAN_MISMATCH, -24},
      {"QEV_UPDATE_UNSIGNED", QEV_UPDATE_UNSIGNED, -25},
      {"QEV_UPDATE_UNTRUSTED_KEY", QEV_UPDATE_UNTRUSTED_KEY, -26},
      {"QEV_UPDATE_BAD_SIGNATURE", QEV_UPDATE_BAD_SIGNATURE, -27},
      {"QEV_UPDATE_OLDER_RELEASE", QEV_UPDATE_OLDER_RELEASE, -28},
      {"QEV_UPDATE_BAD_KEY", QEV_UPDATE_BAD_KEY, -29},
      {"QEV_ACC_UK", QEV_ACC_UK, 1},
      {"QEV_ACC_IRISH", QEV_ACC_IRISH, 2},
      {"QEV_ACC_UK_AND_IRISH", QEV_ACC_UK_AND_IRISH, 3},
      {"QEV_ACC_NO_ROLL_NUMBERS", QEV_ACC_NO_ROLL_NUMBERS, 64},
      {"QEV_SEARCH_FIRST_ONLY", QEV_SEARCH_FIRST_ONLY, 16},
      {"QEV_CARD_REVISION_NO_NUMBER_TESTS", QEV_CARD_REVISION_NO_NUMBER_TESTS, 130},
  };
  for (const auto &c : codes) EXPECT_EQ(c.macro, c.value) << c.name;
}

TEST(PublicNames, CardTypesNameTheirTexts) {
  const struct {
    long type;
    const char *text;
  } cards[] = {
      {QEV_CARD_MASTERCARD, "Mastercard"},
      {QEV_CARD_VISA, "Visa"},
      {QEV_CARD_AMERICAN_EXPRESS, "American Express"},
      {QEV_CARD_TYPE_4, "Unrecognised Card"},
      {QEV_CARD_VISA_DEBIT, "Visa Debit"},
      {QEV_CARD_UK_ELECTRON, "UK Electron"},
      {QEV_CARD_VISA_PURCHASING, "Visa Purchasing"},
      {QEV_CARD_UK_MAESTRO, "UK Maestro"},
      {QEV_CARD_INTERNATIONAL_MAESTRO, "International Maestro"},
      {QEV_CARD_SOLO_AND_MAESTRO, "Solo and Maestro"},
      {QEV_CARD_JCB, "JCB"},
      {QEV_CARD_CHARITIES_AID_FOUNDATION, "Charities Aid Foundation"},
      {QEV_CARD_MASTERCARD_DEBIT, "MasterCard Debit"},
  };
  long expected = 1;  // the codes run 1 to 13 in order
  for (const auto &c : cards) {
    // The row order is part of the test: the counter moves on once per row whether or not the
    // comparison holds, so QEV_CARD_VISA in the second row must be 2. A row put in out of order
    // fails itself and the rows after it.
    EXPECT_EQ(c.type, expected++) << c.text;
    // The characters are compared with their case, hence "Mastercard" for type 1 but "MasterCard
    // Debit" for type 13.
    EXPECT_STREQ(CardText(c.type), c.text) << c.type;
  }
}

// The static_asserts stop the build on a changed layout; the bitUncrush part needs a run.
TEST(PublicNames, SizesMatchTheRecordsAndBuffersTheyName) {
  static_assert(sizeof(BankRec) == QEV_BANK_REC_SIZE, "BankRec");
  static_assert(sizeof(BACSRec) == QEV_BACS_REC_SIZE, "BACSRec");
  static_assert(sizeof(CHAPSRec) == QEV_CHAPS_REC_SIZE, "CHAPSRec");
  static_assert(sizeof(CCCCRec) == QEV_CCCC_REC_SIZE, "CCCCRec");
  static_assert(sizeof(FPSRec) == QEV_FPS_REC_SIZE, "FPSRec");
  static_assert(sizeof(BuildingSocietyRec) == QEV_BUILDING_SOCIETY_REC_SIZE, "BuildingSocietyRec");
  static_assert(sizeof VQDir == QEV_DATA_DIR_SIZE && QEV_DATA_DIR_SIZE == 255, "VQDir");
  // The size counts the closing null and the maximum does not: 255 characters need 256 bytes.
  static_assert(QEV_TEXT_SIZE == QEV_TEXT_MAX + 1 && QEV_TEXT_MAX == 255, "text buffers");
  // Four characters come from each group of three bytes, with one group more than the whole
  // division gives, and a null: 79 bytes give (26 + 1) * 4 + 1 = 109, and 255 bytes give (85 + 1)
  // * 4 + 1 = 345.
  static_assert(QEV_UNCRUSH_SIZE == (79 / 3 + 1) * 4 + 1 && QEV_UNCRUSH_MAX_SIZE == (255 / 3 + 1) * 4 + 1,
                "bitUncrush destinations");
  // The terms add up to 513 bytes, which leaves no room for padding between the fields.
  static_assert(sizeof(SearchRec) == 60 + 8 + 8 + 3 + 8 + 60 + 60 + 30 + 20 + 256, "SearchRec");
  // The longest field (79 crushed bytes) fills QEV_UNCRUSH_SIZE exactly.
  char src[79];
  for (char &c : src) c = '\x41';
  // Eight spare bytes keep a small overrun inside the array, where the filler value shows it.
  char dest[QEV_UNCRUSH_SIZE + 8];
  for (char &c : dest) c = '\x7f';
  bitUncrush(src, dest, sizeof src);
  EXPECT_EQ(dest[QEV_UNCRUSH_SIZE], '\x7f') << "bitUncrush wrote past QEV_UNCRUSH_SIZE";
}

}  // namespace
