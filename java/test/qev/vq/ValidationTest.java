package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** Account and IBAN validation on the sample data set, with every result getter. */
class ValidationTest {
  private static final Engine engine = new Engine();

  @BeforeEach
  void openSample() {
    engine.SetDataPath(System.getProperty("qev.sample"));
  }

  @Test
  void validUkAccountGetsItsIban() {
    assertEquals(0, engine.validateAccount(0, "08-99-99", "66374958", "", ""));
    assertEquals("089999", engine.getValidateSortCode().trim());
    assertEquals("66374958", engine.getValidateAccountNo().trim());
    assertEquals("GB63 VXDB 0899 9966 3749 58", engine.getValidateIBAN());
    assertEquals("United Kingdom", engine.getValidateCountryName());
    assertEquals(0, engine.getValidateNeedRollNumber());
    assertEquals(0, engine.getValidateTypeOfAccountCode());
    assertEquals("", engine.errorText(0));
  }

  @Test
  void irishAccountGetsAnIrishIban() {
    assertEquals(0, engine.validateAccount(0, "938063", "55065200", "", ""));
    assertEquals("Ireland", engine.getValidateCountryName());
    assertEquals("IE", engine.getValidateIBAN().substring(0, 2));
    assertEquals(-14, engine.validateAccount(0, "938063", "15764273", "", ""));
  }

  @Test
  void invalidAccountAndSortCode() {
    assertEquals(-14, engine.validateAccount(0, "089999", "66374959", "", ""));
    assertEquals("Invalid Account Number", engine.errorText(-14));
    assertEquals(-13, engine.validateAccount(0, "12345", "66374958", "", ""));
  }

  @Test
  void rollNumberRequiredByABuildingSociety() {
    assertEquals(-21, engine.validateAccount(0, "053006", "12345678", "", ""));
    assertEquals(1, engine.getValidateNeedRollNumber());
    assertEquals("Invalid Roll Number", engine.errorText(-21));
  }

  @Test
  void suppliedIbans() {
    assertEquals(0, engine.validateAccount(0, "", "", "", "GB63VXDB08999966374958"));
    assertEquals("089999", engine.getValidateSortCode().trim());
    assertEquals(-22, engine.validateAccount(0, "089999", "66374958", "", "GB64VXDB08999966374958"));
    assertEquals(-24, engine.validateAccount(0, "089999", "11111116", "", "GB63VXDB08999966374958"));
    // A foreign IBAN is checked against the country table alone.
    assertEquals(0, engine.validateAccount(0, "", "", "", "DE89 3704 0044 0532 0130 00"));
    assertEquals("Germany", engine.getValidateCountryName());
    assertEquals(-23, engine.validateAccount(0, "", "", "", "QQ93 1234 5678"));
  }

  @Test
  void aSecondValidationReplacesEveryResult() {
    assertEquals(0, engine.validateAccount(0, "089999", "66374958", "", ""));
    engine.validateAccount(0, "089999", "66374959", "ROLL 1", "");
    assertEquals("66374959", engine.getValidateAccountNo().trim());
    assertEquals("ROLL 1", engine.getValidateRollNumber());
    assertEquals("", engine.getValidateIBAN());
    assertEquals("", engine.getValidateCountryName());
  }
}
