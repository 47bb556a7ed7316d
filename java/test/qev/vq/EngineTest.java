package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/** The Engine class driven as an app drives it, on the fixture data set. */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class EngineTest {
  private static final Engine engine = new Engine();
  private static final String FIXTURE = System.getProperty("qev.fixture");

  @Test
  @Order(1)
  void gettersAreEmptyBeforeAnyBranch() {
    assertEquals("", engine.getBankSortCode());
    assertEquals("", engine.getBACSStatus());
    assertEquals("", engine.getCCCCReturnIndicator());
    assertEquals(0, engine.getRecordKey());
  }

  @Test
  @Order(2)
  void noDataSetGivesMinusFour() {
    engine.SetDataPath("/nonexistent/qevbank/");
    assertEquals(-4, engine.jumpToRecord(2));
    assertEquals("", engine.getBankSortCode());
    assertEquals("Error Opening Files", engine.errorText(-4));
    assertEquals(-4, engine.dataFormat());
    assertEquals(0, engine.dataRelease());
  }

  @Test
  @Order(3)
  void versionAndDataSetForTheLog() {
    assertTrue(engine.version().matches("[0-9]+\\.[0-9]+\\.[0-9]+"), engine.version());
    engine.SetDataPath(FIXTURE);
    assertTrue(engine.dataFormat() >= 1000, "format " + engine.dataFormat());
    assertEquals(0, engine.dataRelease());
  }

  @Test
  @Order(3)
  void jumpAndReadEveryRecordOfTheBranch() {
    engine.SetDataPath(FIXTURE);
    assertEquals(0, engine.jumpToRecord(2));
    assertEquals(2, engine.getRecordKey());
    assertEquals("081122", engine.getBankSortCode());
    assertEquals("07", engine.getBankSubBranchSuffix());
    assertEquals("WSMBGB21", engine.getBankBIC());
    assertEquals("CDF", engine.getBankBranchBIC());
    assertEquals("Cardiff Queen Street", engine.getBankBranchName());
    assertEquals("Western Sample Bank Limited", engine.getBankOwnerBankFullName());
    assertEquals("0812", engine.getBankOwnerBankCode());
    assertEquals("40 Queen Street", engine.getBankStreet());
    assertEquals("CF10 2GP", engine.getBankPostcode());
    assertEquals("029", engine.getBankSTDCode());
    assertEquals("20345678", engine.getBankPhone());
    assertEquals("029", engine.getBankSTDCode2());
    assertEquals("20345679", engine.getBankPhone2());
    assertEquals("U", engine.getBankCountryIndicator());
    assertEquals("", engine.getBankDeletedDate());

    assertEquals("M", engine.getBACSStatus());
    assertEquals("14/03/2022", engine.getBACSLastChange());
    assertEquals("4012", engine.getBACSSettlementBankCode());
    assertEquals("Northern Example Bank PLC", engine.getBACSSettlementBankFullName());
    assertEquals("Northern Example", engine.getBACSSettlementBankShortName());
    assertEquals("0", engine.getBACSAllowedDirectDebits());
    assertEquals("1", engine.getBACSAllowedDividendInterestPayments());
    assertEquals("1", engine.getBACSAllowedUnpaidChequeClaims());
    assertEquals("0", engine.getBACSAccountNumberedFlag());
    assertEquals("M", engine.getCCCCStatus());
    assertEquals("", engine.getCHAPSPStatus());
    assertEquals("M", engine.getFPSStatus());
    assertEquals("4012", engine.getFPSSettlementBankCode());
    assertEquals("Northern Example", engine.getFPSSettlementBankShortName());
    assertEquals("", engine.getFPSAccountNumberedFlag());

    assertEquals("081122    \tCardiff Queen Street,Western Sample,Cardiff", engine.getListItem());
  }

  @Test
  @Order(4)
  void bytesThatAreNotUtf8ComeBackAsReplacementCharacters() {
    engine.SetDataPath(FIXTURE);
    assertEquals(0, engine.jumpToRecord(2));
    assertEquals("\uFFFD", engine.getCCCCReturnIndicator());
    assertEquals("\uFFFD", engine.getFPSAgencyType());
  }

  @Test
  @Order(5)
  void listLineFallsBackToTheShortTitle() {
    assertEquals(0, engine.jumpToRecord(3));
    assertEquals("401276    \tLeeds Briggate,Northern Example,Briggate,Leeds", engine.getListItem());
  }

  @Test
  @Order(6)
  void irishBranchHasItsFax() {
    assertEquals(0, engine.jumpToRecord(100000 + 4));
    assertEquals(4, engine.getRecordKey());
    assertEquals("I", engine.getBankCountryIndicator());
    assertEquals("3531", engine.getBankSTDCode());
    assertEquals("3531", engine.getBankFaxSTDCode());
    assertEquals("6712346", engine.getBankFax());
    assertEquals("", engine.getBACSSettlementSection());
  }

  @Test
  @Order(7)
  void failedJumpKeepsThePreviousBranch() {
    assertEquals(0, engine.jumpToRecord(2));
    assertEquals(-2, engine.jumpToRecord(0));
    assertEquals(-2, engine.jumpToRecord(-5));
    assertEquals(-2, engine.jumpToRecord(99));
    assertEquals("081122", engine.getBankSortCode());
  }

  @Test
  @Order(8)
  void clearEmptiesTheFields() {
    assertEquals(0, engine.jumpToRecord(2));
    engine.clear();
    assertEquals("", engine.getBankSortCode());
    assertEquals("", engine.getFPSStatus());
    assertEquals("", engine.getCCCCReturnIndicator());
    assertEquals(0, engine.getRecordKey());
    assertEquals("          \t", engine.getListItem());
  }

  @Test
  @Order(9)
  void searchFieldsTakeLongAndMultibyteValues() {
    // Over-long values are cut to their fields' widths in bytes: the sort
    // code field (8 bytes) keeps "40-12-76" of "40-12-76-99".
    engine.clear();
    engine.setSearchSortcode("40-12-76-99");
    assertEquals(0, engine.bankGetFirst(0));
    assertEquals("401276", engine.getBankSortCode());

    // Values far longer than their fields are cut, not refused: they find
    // nothing here.
    engine.clear();
    engine.setSearchLookup("x".repeat(500));
    assertEquals(-2, engine.bankGetFirst(0));
    engine.clear();
    engine.setSearchText("\ud83c\udfe6 bank " + "y".repeat(300));
    assertEquals(-2, engine.bankGetFirst(0));

    // "\u00e9\u00e9" is four bytes: the three-byte branch BIC field ends in
    // half a character, which matches no branch; set again, the field holds
    // the new value only.
    engine.clear();
    engine.setSearchSortcode("081122");
    engine.setSearchBranchBIC("\u00e9\u00e9");
    assertEquals(-2, engine.bankGetFirst(0));
    engine.setSearchBranchBIC("CDF");
    assertEquals(0, engine.bankGetFirst(0));
    assertEquals("081122", engine.getBankSortCode());

    // null and "" empty a field.
    engine.setSearchTown("Leeds");
    assertEquals(-2, engine.bankGetFirst(0));
    engine.setSearchTown(null);
    assertEquals(0, engine.bankGetFirst(0));
    engine.setSearchTown("Leeds");
    engine.setSearchTown("");
    assertEquals(0, engine.bankGetFirst(0));
    assertEquals("081122", engine.getBankSortCode());
    engine.clear();
  }

  @Test
  @Order(10)
  void texts() {
    String[][] errors = {
      {"0", ""}, {"1", ""}, {"-6", ""}, {"-2", "No Matching Records Found"},
      {"-10", "No Search Data Specified"}, {"-11", "Invalid Lookup Type"}, {"-13", "Invalid Sortcode"},
      {"-14", "Invalid Account Number"}, {"-15", "Invalid Expiry Date"}, {"-16", "Card Expired"},
      {"-18", "Invalid Card Number"}, {"-19", "Visa Card Valid for ATM Use Only"},
      {"-20", "Unrecognised Card Type"}, {"-21", "Invalid Roll Number"}, {"-22", "Invalid IBAN Supplied"},
      {"-23", "Unrecognised Country in IBAN"}, {"-24", "IBAN/Account Number Mismatch"},
      {"-3", "Unexpected Error"}, {"-25", "Update Package Not Signed"},
      {"-26", "Update Package Signed by an Unknown Key"}, {"-27", "Update Package Signature Invalid"},
      {"-28", "Update Package Older than Installed Release"}, {"-29", "Invalid Update Public Key"},
      {"-30", "Update Interrupted; Completed at the Next Open"}, {"-31", "Data Set Replaced; Try Again"},
      {"-8", "Unexpected Error"}, {"-32", "Unexpected Error"}, {"7", "Unexpected Error"},
    };
    for (String[] e : errors) assertEquals(e[1], engine.errorText(Integer.parseInt(e[0])), e[0]);
    String[] cards = {"Unrecognised Card", "Mastercard", "Visa", "American Express", "Unrecognised Card",
      "Visa Debit", "UK Electron", "Visa Purchasing", "UK Maestro", "International Maestro",
      "Solo and Maestro", "JCB", "Charities Aid Foundation", "MasterCard Debit", "Unrecognised Card"};
    for (int i = 0; i < cards.length; i++) assertEquals(cards[i], engine.cardText(i), "card " + i);
    assertEquals("Unrecognised Card", engine.cardText(-1));
  }
}
