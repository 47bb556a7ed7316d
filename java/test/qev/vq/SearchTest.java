package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** Searching the sample data set as an app does: set fields, first, next until -6. */
class SearchTest {
  private static final Engine engine = new Engine();

  @BeforeEach
  void openSample() {
    engine.SetDataPath(System.getProperty("qev.sample"));
    engine.clear();
  }

  /** Country indicators of the branches of the last walk. */
  private static final List<String> countries = new ArrayList<>();

  /** Every sort code a search returns, reading fields between the steps. */
  private static List<String> walk(int flags) {
    List<String> found = new ArrayList<>();
    countries.clear();
    int result = engine.bankGetFirst(flags);
    while (result == 0 || result == 5) {
      if (result == 0) {
        String sortCode = engine.getBankSortCode();
        assertEquals(6, sortCode.length());
        assertTrue(engine.getListItem().startsWith(sortCode + "    \t"));
        engine.getBACSStatus();
        countries.add(engine.getBankCountryIndicator());
        found.add(sortCode);
      }
      result = engine.bankGetNext();
    }
    if (found.isEmpty()) {
      assertTrue(result == -2 || result == -6, "result " + result);
    } else {
      assertEquals(-6, result);
    }
    return found;
  }

  @Test
  void lookupStringsOfEveryKind() {
    String[][] cases = {
      {"040043", "040043"},           // sort code
      {"04-00-43", "040043"},         // sort code written in pairs
      {"DG2 1HP", "040043"},          // postcode
      {"Meridian Sample", "040043"},  // bank name
      {"Dumfries", "040043"},         // town
      {"01387", "040043"},            // dialling code
      {"MXSBGB20", "040043"},         // BIC
    };
    for (String[] c : cases) {
      engine.clear();
      engine.setSearchLookup(c[0]);
      List<String> found = walk(0);
      assertTrue(found.contains(c[1]), c[0] + " found " + found);
    }
  }

  @Test
  void separateFieldsAndWildcards() {
    engine.setSearchTown("Leeds");
    List<String> leeds = walk(0);
    assertTrue(leeds.size() >= 2, "Leeds: " + leeds);
    engine.clear();
    engine.setSearchTown("Leeds");
    engine.setSearchBankName("Northern*");
    List<String> northernLeeds = walk(0);
    assertTrue(!northernLeeds.isEmpty() && northernLeeds.size() < leeds.size(), "" + northernLeeds);
  }

  @Test
  void statusFilterAndFirstOnly() {
    engine.setSearchLookup("Dublin");
    assertTrue(!walk(2).isEmpty());
    assertTrue(countries.stream().allMatch("I"::equals), "" + countries);
    engine.setSearchLookup("Dublin");
    walk(1);
    assertTrue(countries.stream().noneMatch("I"::equals), "" + countries);
    engine.setSearchLookup("Northern Example");
    List<String> all = walk(0);
    engine.setSearchLookup("Northern Example");
    List<String> firstOnly = walk(16);
    assertTrue(firstOnly.size() <= all.size() && firstOnly.size() == new java.util.HashSet<>(firstOnly).size(),
        firstOnly + " / " + all);
  }

  @Test
  void failedSearchKeepsThePreviousBranch() {
    engine.setSearchLookup("040043");
    assertEquals(0, engine.bankGetFirst(0));
    engine.setSearchLookup("zzqqxxnothing");
    assertEquals(-2, engine.bankGetFirst(0));
    assertEquals("040043", engine.getBankSortCode());
    engine.setSearchLookup("*");
    assertEquals(-10, engine.bankGetFirst(0));
  }

  @Test
  void redirectsDoNotMoveThePresentedBranch() {
    engine.setSearchLookup("040043");
    assertEquals(0, engine.bankGetFirst(0));
    assertEquals(0, engine.getFirstRedirect("040071"));
    assertEquals(0, engine.getNextRedirect());
    assertEquals(-6, engine.getNextRedirect());
    assertEquals(-6, engine.getFirstRedirect("040043"));
    assertEquals(-2, engine.getFirstRedirect("not a code"));
    assertEquals("040043", engine.getBankSortCode());
  }
}
