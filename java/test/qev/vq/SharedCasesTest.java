package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The shared cases of tests/cases through a Session on the sample data set. */
class SharedCasesTest {
  private static Session session;

  @BeforeAll
  static void open() throws Exception {
    session = Session.open(System.getProperty("qev.sample"));
  }

  @AfterAll
  static void close() {
    session.close();
  }

  /** The rows of a table by column name. */
  static List<Map<String, String>> table(String name) throws IOException {
    List<String> lines = Files.readAllLines(Paths.get(System.getProperty("qev.cases"), name), StandardCharsets.UTF_8);
    String[] header = lines.get(0).split("\t", -1);
    List<Map<String, String>> rows = new ArrayList<>();
    for (String line : lines.subList(1, lines.size())) {
      if (line.isEmpty()) continue;
      String[] cells = line.split("\t", -1);
      Map<String, String> row = new HashMap<>();
      for (int i = 0; i < header.length; i++) row.put(header[i], i < cells.length ? cells[i] : "");
      rows.add(row);
    }
    return rows;
  }

  /** An input cell, with its escapes and the expiry marker. */
  static String input(String cell) {
    java.time.LocalDate next = java.time.LocalDate.now().plusYears(1);
    cell = cell.replace("<in a year>", String.format("12/%02d", next.getYear() % 100));
    StringBuilder out = new StringBuilder();
    for (int i = 0; i < cell.length(); i++) {
      char c = cell.charAt(i);
      if (c != '\\' || i + 1 == cell.length()) {
        out.append(c);
        continue;
      }
      char e = cell.charAt(++i);
      out.append(e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e);
    }
    return out.toString();
  }

  static String orNull(String s) {
    return s.isEmpty() ? "<null>" : s;
  }

  /** The account answer as the Session's getters give it. */
  static void expectAccount(Map<String, String> r, int result) {
    String why = r.get("why");
    assertEquals(r.get("result"), Integer.toString(result), why);
    assertEquals(r.get("result_name"), Session.resultName(Session.CALL_ACCOUNT, result), why);
    assertEquals(r.get("reason"), orNull(session.getValidateReason()), why);
    assertEquals(r.get("reason_input"), orNull(session.getValidateReasonInput()), why);
    assertEquals(r.get("normalised_sort_code"), session.getValidateSortCode().trim(), why);
    assertEquals(r.get("normalised_account_no"), session.getValidateAccountNo().trim(), why);
    assertEquals(r.get("account_iban"), session.getValidateIBAN().trim(), why);
    assertEquals(r.get("country_name"), session.getValidateCountryName(), why);
    assertEquals(r.get("account_type"), Integer.toString(session.getValidateTypeOfAccountCode()), why);
    assertEquals(r.get("roll_number_status"), session.getValidateRollNumberStatus(), why);
    assertEquals(r.get("branch_region"), orNull(session.getValidateBranchRegion()), why);
  }

  @Test
  void accounts() throws Exception {
    List<Map<String, String>> rows = table("accounts.tsv");
    assertTrue(rows.size() > 30);
    for (Map<String, String> r : rows) {
      int result = session.validateAccount(0, input(r.get("sort_code")), input(r.get("account_no")),
          input(r.get("roll_number")), input(r.get("iban")));
      expectAccount(r, result);
    }
  }

  @Test
  void ibans() throws Exception {
    for (Map<String, String> r : table("ibans.tsv")) expectAccount(r, session.validateIban(input(r.get("iban"))));
  }

  @Test
  void cards() throws Exception {
    for (Map<String, String> r : table("cards.tsv")) {
      int revision = r.get("number_tests").equals("no") ? 130 : 2;
      int result = session.validateCard(revision, input(r.get("card_number")), input(r.get("expiry")));
      String why = r.get("why");
      assertEquals(r.get("result"), Integer.toString(result), why);
      assertEquals(r.get("result_name"), Session.resultName(Session.CALL_CARD, result), why);
      assertEquals(r.get("reason"), orNull(session.getCardReason()), why);
      assertEquals(r.get("card_name"), result > 0 ? Session.cardText(result) : "", why);
    }
  }

  @Test
  void searches() throws Exception {
    for (Map<String, String> r : table("searches.tsv")) {
      session.clear();
      session.setSearchLookup(input(r.get("lookup")));
      for (String part : r.get("fields").split(";")) {
        if (part.isEmpty()) continue;
        String name = part.substring(0, part.indexOf('=')), value = input(part.substring(part.indexOf('=') + 1));
        if (name.equals("town")) session.setSearchTown(value);
        else if (name.equals("bank_name")) session.setSearchBankName(value);
        else if (name.equals("text")) session.setSearchText(value);
        else throw new AssertionError(name);
      }
      int limit = Integer.parseInt(r.get("limit"));
      List<String> codes = new ArrayList<>();
      int rc = session.bankGetFirst(r.get("flags").isEmpty() ? 0 : Integer.parseInt(r.get("flags")));
      while ((rc == 0 || rc == 5) && codes.size() < limit) {
        if (rc == 0) codes.add(session.getBankSortCode());
        if (codes.size() == limit) break;
        rc = session.bankGetNext();
      }
      String why = r.get("why");
      assertEquals(r.get("error"), rc == -10 || rc == -4 ? Session.resultName(Session.CALL_SEARCH, rc) : "", why);
      assertEquals(r.get("sort_codes"), String.join(" ", codes), why);
    }
  }

  @Test
  void branchesBySortCodeAndRecordKey() throws Exception {
    for (Map<String, String> r : table("branches.tsv")) {
      String key = input(r.get("key"));
      int rc = r.get("by").equals("record_key") ? session.jumpToRecord(Integer.parseInt(key.trim()))
                                                : session.jumpToSortCode(key);
      String why = r.get("why") + ": " + r.get("column");
      if (r.get("value").equals("<null>")) {
        assertTrue(rc < 0, why);
        continue;
      }
      assertEquals(0, rc, why);
      String got = r.get("column").equals("record_key") ? Integer.toString(session.getRecordKey())
                                                         : session.get(r.get("column"));
      assertEquals(r.get("value"), got, why);
    }
  }

  /** Session has a getter for every field of the descriptor: the Engine's and the CHAPS euro ones. */
  @Test
  void sessionHasAGetterForEveryField() throws Exception {
    int getters = 0;
    for (java.lang.reflect.Method m : BranchFields.class.getDeclaredMethods()) {
      if (java.lang.reflect.Modifier.isPublic(m.getModifiers()) && m.getName().startsWith("get")
          && m.getParameterCount() == 0) {
        getters++;
      }
    }
    assertEquals(BranchFields.COLUMNS.size(), getters);
    for (java.lang.reflect.Method m : Engine.class.getDeclaredMethods()) {
      String name = m.getName();
      if (m.getParameterCount() == 0 && m.getReturnType() == String.class && !name.startsWith("getValidate")
          && !name.equals("getListItem") && !name.equals("version") && name.startsWith("get")) {
        assertEquals(String.class, BranchFields.class.getMethod(name).getReturnType(), name);
      }
    }
    assertEquals(0, session.jumpToSortCode("086060"));
    assertEquals("VXDBGB20", session.getCHAPSEEuroRoutingBICBank());
    assertEquals("I", session.getCHAPSEStatus());
    assertEquals(session.get("chaps_euro_status"), session.getCHAPSEStatus());
  }
}
