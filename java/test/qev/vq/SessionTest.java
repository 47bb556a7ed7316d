package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.Test;

/** Sessions opened, closed, compared with the Engine, and moved to an update. */
class SessionTest {
  private static final String SAMPLE = System.getProperty("qev.sample");
  private static final String FIXTURE = System.getProperty("qev.fixture");

  /** The Engine methods that work on the process, not on a caller's search. */
  private static final Set<String> PROCESS_WIDE = Set.of("SetDataPath", "version", "dataRelease", "dataFormat",
      "NeedDataUpdate", "nativeApplyUpdate", "applyUpdate", "setUpdatePublicKey");

  @Test
  void openWithoutADataSetThrowsWithMinusFour() throws Exception {
    Path empty = Files.createTempDirectory("qevsession");
    try {
      String[] folders = {
        empty.toString(), empty + "/", "/nonexistent/qevbank/", "", null, "/" + "d".repeat(300) + "/",
      };
      for (String folder : folders) {
        Session.OpenException e = assertThrows(Session.OpenException.class, () -> Session.open(folder), folder);
        assertEquals(-4, e.getResultCode(), folder);
        assertTrue(e.getMessage().startsWith("Error Opening Files (-4)"), e.getMessage());
      }
    } finally {
      Files.delete(empty);
    }
  }

  @Test
  void theClosingSlashMayBeLeftOff() throws Exception {
    String bare = SAMPLE.endsWith("/") ? SAMPLE.substring(0, SAMPLE.length() - 1) : SAMPLE;
    try (Session s = Session.open(bare)) {
      assertEquals(0, s.jumpToRecord(2));
      assertEquals(6, s.getBankSortCode().length());
    }
  }

  @Test
  void aClosedSessionThrowsAndClosesAgainQuietly() throws Exception {
    Session s = Session.open(SAMPLE);
    assertEquals(0, s.jumpToRecord(2));
    s.close();
    s.close();
    int checked = 0;
    for (Method m : Session.class.getMethods()) {
      if (m.getDeclaringClass() != Session.class && m.getDeclaringClass() != BranchFields.class) continue;
      if (Modifier.isStatic(m.getModifiers()) || m.getName().equals("close")) continue;
      Object[] args = Arrays.stream(m.getParameterTypes()).map(t -> t == int.class ? (Object) 0 : "").toArray();
      InvocationTargetException e = assertThrows(InvocationTargetException.class, () -> m.invoke(s, args), m.getName());
      assertEquals(IllegalStateException.class, e.getCause().getClass(), m.getName());
      checked++;
    }
    assertTrue(checked > 100, "checked " + checked);
    s.close();
    // The static methods need no session.
    assertEquals("Invalid Account Number", Session.errorText(-14));
    assertEquals("Visa", Session.cardText(2));
  }

  @Test
  void everyMethodOfACallersSearchIsASessionMethod() throws Exception {
    int mirrored = 0;
    for (Method m : Engine.class.getDeclaredMethods()) {
      if (!Modifier.isPublic(m.getModifiers()) || PROCESS_WIDE.contains(m.getName())) continue;
      Method s = Session.class.getMethod(m.getName(), m.getParameterTypes());
      assertEquals(m.getReturnType(), s.getReturnType(), m.getName());
      mirrored++;
    }
    assertTrue(mirrored > 100, "mirrored " + mirrored);
  }

  @Test
  void aNewSessionHasNoBranchAndClearEmptiesIt() throws Exception {
    try (Session s = Session.open(FIXTURE)) {
      assertEquals("", s.getBankSortCode());
      assertEquals("", s.getCCCCReturnIndicator());
      assertEquals("", s.getValidateIBAN());
      assertEquals(0, s.getRecordKey());
      assertEquals(0, s.jumpToRecord(2));
      assertEquals("081122    \tCardiff Queen Street,Western Sample,Cardiff", s.getListItem());
      assertEquals("\uFFFD", s.getCCCCReturnIndicator());
      assertEquals("\uFFFD", s.getFPSAgencyType());
      s.clear();
      assertEquals("", s.getBankSortCode());
      assertEquals(0, s.getRecordKey());
      assertEquals("          \t", s.getListItem());
    }
  }

  @Test
  void sessionAndEngineGiveTheSameAnswers() throws Exception {
    Engine engine = new Engine();
    engine.SetDataPath(SAMPLE);
    SessionScript.Caller e = new SessionScript.Caller(engine);
    try (Session session = Session.open(SAMPLE)) {
      SessionScript.Caller s = new SessionScript.Caller(session);
      int lastKey = SessionScript.lastKey(s);
      assertEquals(lastKey, SessionScript.lastKey(e));
      for (SessionScript.Named t : SessionScript.tasks(lastKey)) {
        String fault = SessionScript.firstDifference(t.task.run(e), t.task.run(s));
        assertTrue(fault == null, t.name + " " + fault);
      }
      // The Engine's keys above 100000 name a previous data set; a
      // session's keys are those of its one data set.
      assertEquals(0, session.jumpToRecord(3));
      assertEquals(0, engine.jumpToRecord(100000 + 2));
      assertEquals(-2, session.jumpToRecord(100000 + 2));
      assertEquals(3, session.getRecordKey());
    }
  }

  /** The sort codes of a walk already started, to its end. */
  private static List<String> walkOn(Session s, int result) {
    List<String> found = new ArrayList<>();
    for (; result == 0 || result == 5; result = s.bankGetNext()) {
      if (result == 0) found.add(s.getBankSortCode());
    }
    assertEquals(-6, result);
    return found;
  }

  @Test
  void twoSessionsOnOneThreadKeepTheirOwnSearches() throws Exception {
    try (Session leeds = Session.open(SAMPLE); Session dublin = Session.open(SAMPLE)) {
      leeds.setSearchLookup("Leeds");
      dublin.setSearchLookup("Dublin");
      List<String> leedsAlone = walkOn(leeds, leeds.bankGetFirst(0));
      List<String> dublinAlone = walkOn(dublin, dublin.bankGetFirst(0));
      assertTrue(leedsAlone.size() >= 2 && dublinAlone.size() >= 2, leedsAlone + " " + dublinAlone);

      List<String> a = new ArrayList<>(), b = new ArrayList<>();
      int ra = leeds.bankGetFirst(0), rb = dublin.bankGetFirst(0);
      while (ra == 0 || ra == 5 || rb == 0 || rb == 5) {
        if (ra == 0) a.add(leeds.getBankSortCode());
        if (rb == 0) b.add(dublin.getBankSortCode());
        if (ra == 0 || ra == 5) ra = leeds.bankGetNext();
        if (rb == 0 || rb == 5) rb = dublin.bankGetNext();
        // A validation in one session moves no other session's search.
        assertEquals(0, dublin.validateAccount(0, "089999", "66374958", "", ""));
      }
      assertEquals(leedsAlone, a);
      assertEquals(dublinAlone, b);
    }
  }

  @Test
  void anUpdateReachesEachSessionAtItsNextSearch() throws Exception {
    Path sample = Paths.get(SAMPLE);
    Path dir = Files.createTempDirectory("qevsession");
    try {
      Files.copy(sample.resolve("bacs.qev"), dir.resolve("bacs.qev"));
      Files.copy(sample.resolve("bacsi.qev"), dir.resolve("bacsi.qev"));
      String folder = dir + "/";
      try (Session searching = Session.open(folder); Session idle = Session.open(folder)) {
        searching.setSearchLookup("Leeds");
        List<String> before = walkOn(searching, searching.bankGetFirst(0));
        assertTrue(before.size() >= 2, "" + before);
        assertEquals(0, idle.jumpToRecord(2));
        String sampleBranch = idle.getBankSortCode();
        assertFalse(sampleBranch.equals("081122"), sampleBranch);

        assertEquals(-1, Session.applyUpdate(folder));
        assertEquals(-1, Session.applyUpdate(null));
        Files.copy(Paths.get(FIXTURE).resolve("signed_update.tmp"), dir.resolve("update.tmp"));

        // A search under way finishes on the data set it started on.
        int first = searching.bankGetFirst(0);
        assertEquals(1, Session.applyUpdate(dir.toString()));
        assertEquals(before, walkOn(searching, first));
        assertEquals(sampleBranch, idle.getBankSortCode());

        // The next search, jump or validation answers from the new data set.
        searching.clear();
        searching.setSearchSortcode("401276");
        assertEquals(0, searching.bankGetFirst(0));
        assertEquals("401276", searching.getBankSortCode());
        assertEquals(-6, searching.bankGetNext());
        assertEquals(0, idle.jumpToRecord(2));
        assertEquals("081122", idle.getBankSortCode());
        try (Session later = Session.open(folder)) {
          assertEquals(0, later.jumpToRecord(4));
          assertEquals("900010", later.getBankSortCode());
        }
      }
    } finally {
      try (var files = Files.list(dir)) {
        for (Path p : (Iterable<Path>) files::iterator) Files.delete(p);
      }
      Files.delete(dir);
    }
  }
}
