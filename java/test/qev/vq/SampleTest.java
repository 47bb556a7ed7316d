package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** Every branch of the sample data set, read through every getter (in a JVM of its own). */
class SampleTest {
  private static final Engine engine = new Engine();

  @Test
  void everyBranchReadsCleanly() throws Exception {
    engine.SetDataPath(System.getProperty("qev.sample"));
    java.lang.reflect.Method[] getters = Engine.class.getDeclaredMethods();
    int found = 0;
    for (int key = 2; engine.jumpToRecord(key) == 0; key++) {
      if (engine.getBankSortCode().isEmpty()) continue;  // the end marker
      assertEquals(6, engine.getBankSortCode().length());
      assertEquals(4, engine.getBankOwnerBankCode().length());
      assertEquals(key, engine.getRecordKey());
      for (java.lang.reflect.Method m : getters) {
        if (m.getParameterCount() == 0 && m.getReturnType() == String.class
            && (m.getName().startsWith("getBank") || m.getName().startsWith("getBACS")
                || m.getName().startsWith("getCHAPS") || m.getName().startsWith("getCCCC")
                || m.getName().startsWith("getFPS") || m.getName().equals("getListItem"))) {
          m.invoke(engine);
        }
      }
      found++;
    }
    assertTrue(found >= 5, "found " + found);
  }

  @Test
  void cardsAreValidatedAgainstTheSampleRanges() {
    engine.SetDataPath(System.getProperty("qev.sample"));
    java.time.LocalDate next = java.time.LocalDate.now().plusYears(1);
    String expiry = String.format("%02d/%02d", next.getMonthValue(), next.getYear() % 100);
    assertEquals(2, engine.validateCard(2, "4111111111111111", expiry));
    assertEquals("Visa", engine.cardText(engine.validateCard(2, "4111 1111 1111 1111", expiry)));
    assertEquals(-18, engine.validateCard(2, "4111111111111112", expiry));
    assertEquals(-15, engine.validateCard(2, "4111111111111111", "13/30"));
    assertEquals(-16, engine.validateCard(2, "4111111111111111", "01/01"));
    assertEquals(-18, engine.validateCard(2, "4".repeat(300), expiry));
  }
}
