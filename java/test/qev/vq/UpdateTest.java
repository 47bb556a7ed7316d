package qev.vq;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.zip.Deflater;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * An app installs an update package; the next call answers from the new data
 * set. Public keys are process-wide and cannot be removed, so the tests with
 * a key set come after the unsigned install.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class UpdateTest {
  private static final Engine engine = new Engine();

  private static void putInt(ByteArrayOutputStream out, int v) {
    out.writeBytes(ByteBuffer.allocate(4).order(ByteOrder.LITTLE_ENDIAN).putInt(v).array());
  }

  /** An update package: release, header, and each file as zlib chunks. */
  private static byte[] pack(int release, Path... files) throws Exception {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    putInt(out, release);
    out.writeBytes(new byte[268]);
    for (Path f : files) {
      byte[] name = f.getFileName().toString().getBytes(StandardCharsets.US_ASCII);
      putInt(out, name.length);
      out.writeBytes(name);
      putInt(out, name.length);
      out.writeBytes(name);
      out.writeBytes(new byte[16]);
      byte[] data = Files.readAllBytes(f);
      for (int at = 0; at < data.length; at += 4096) {
        int n = Math.min(4096, data.length - at);
        Deflater deflater = new Deflater();
        deflater.setInput(data, at, n);
        deflater.finish();
        byte[] buf = new byte[n + 64];
        int packed = deflater.deflate(buf);
        deflater.end();
        putInt(out, packed);
        putInt(out, n);
        out.write(buf, 0, packed);
      }
      putInt(out, 0);
    }
    putInt(out, 0);
    return out.toByteArray();
  }

  /** A new data directory holding the sample data set, made the engine's. */
  private static Path sampleDir() throws Exception {
    Path sample = Paths.get(System.getProperty("qev.sample"));
    Path dir = Files.createTempDirectory("qevupdate");
    Files.copy(sample.resolve("bacs.qev"), dir.resolve("bacs.qev"));
    Files.copy(sample.resolve("bacsi.qev"), dir.resolve("bacsi.qev"));
    engine.SetDataPath(dir + "/");
    return dir;
  }

  private static void remove(Path dir) throws Exception {
    try (var files = Files.list(dir)) {
      for (Path p : (Iterable<Path>) files::iterator) Files.delete(p);
    }
    Files.delete(dir);
  }

  private static Path fixture() {
    return Paths.get(System.getProperty("qev.fixture"));
  }

  @Test
  @Order(1)
  void packageReplacesTheDataSet() throws Exception {
    Path sample = Paths.get(System.getProperty("qev.sample"));
    Path fixture = Paths.get(System.getProperty("qev.fixture"));
    Path dir = Files.createTempDirectory("qevupdate");
    try {
      Files.copy(sample.resolve("bacs.qev"), dir.resolve("bacs.qev"));
      Files.copy(sample.resolve("bacsi.qev"), dir.resolve("bacsi.qev"));
      engine.SetDataPath(dir + "/");
      assertEquals(1, engine.NeedDataUpdate(3, 0));
      assertEquals(-1, engine.nativeApplyUpdate());
      assertEquals(0, engine.jumpToRecord(4));
      assertNotEquals("900010", engine.getBankSortCode());

      Files.write(dir.resolve("update.tmp"), pack(3, fixture.resolve("bacs.qev"), fixture.resolve("bacsi.qev")));
      assertEquals(1, engine.nativeApplyUpdate());
      assertEquals(0, engine.NeedDataUpdate(3, 0));
      assertEquals(1, engine.NeedDataUpdate(4, 0));
      assertEquals(0, engine.jumpToRecord(2));
      assertEquals("081122", engine.getBankSortCode());
      assertEquals(0, engine.jumpToRecord(4));
      assertEquals("900010", engine.getBankSortCode());

      // A package cut in half installs nothing.
      byte[] damaged = pack(4, sample.resolve("bacs.qev"), sample.resolve("bacsi.qev"));
      Files.write(dir.resolve("update.tmp"), java.util.Arrays.copyOf(damaged, damaged.length / 2));
      assertEquals(-3, engine.nativeApplyUpdate());
      assertEquals(0, engine.jumpToRecord(2));
      assertEquals("081122", engine.getBankSortCode());
      assertEquals(1, engine.NeedDataUpdate(4, 0));
    } finally {
      try (var files = Files.list(dir)) {
        for (Path p : (Iterable<Path>) files::iterator) Files.delete(p);
      }
      Files.delete(dir);
    }
  }

  @Test
  @Order(2)
  void publicKeysAreCheckedAsText() throws Exception {
    String key = Files.readString(fixture().resolve("update_key.pub"));
    String hex = key.trim();
    assertEquals(64, hex.length());
    String[] malformed = {
      "", "not a key", hex.substring(0, 63), hex + "0", "g" + hex.substring(1),
      hex.substring(0, 32) + " " + hex.substring(32), hex + hex,
      // Cut to the native buffer this would read as a key followed by blanks.
      hex + " ".repeat(300) + "x",
    };
    for (String text : malformed) assertEquals(-29, engine.setUpdatePublicKey(text), text);
    assertEquals(-29, engine.setUpdatePublicKey(null));
    assertEquals(0, engine.setUpdatePublicKey(key));
    assertEquals(0, engine.setUpdatePublicKey("  " + hex.toUpperCase() + "\r\n"));
    assertEquals("Invalid Update Public Key", engine.errorText(-29));
  }

  @Test
  @Order(3)
  void signedPackageInstalls() throws Exception {
    Path dir = sampleDir();
    try {
      assertEquals(0, engine.setUpdatePublicKey(Files.readString(fixture().resolve("update_key.pub"))));
      Files.copy(fixture().resolve("signed_update.tmp"), dir.resolve("update.tmp"));
      assertEquals(1, engine.nativeApplyUpdate());
      assertEquals(0, engine.NeedDataUpdate(5, 0));
      assertEquals(0, engine.jumpToRecord(4));
      assertEquals("900010", engine.getBankSortCode());
    } finally {
      remove(dir);
    }
  }

  @Test
  @Order(4)
  void packagesNotSignedByTheKeyAreRefused() throws Exception {
    Path dir = sampleDir();
    try {
      assertEquals(0, engine.setUpdatePublicKey(Files.readString(fixture().resolve("update_key.pub"))));
      byte[] signed = Files.readAllBytes(fixture().resolve("signed_update.tmp"));
      byte[] altered = signed.clone();
      altered[0]++;  // the release number, covered by the signature
      byte[] other = Files.readAllBytes(fixture().resolve("other_key_update.tmp"));
      Object[][] refusals = {
        {"unsigned", pack(5, fixture().resolve("bacs.qev"), fixture().resolve("bacsi.qev")), -25},
        {"other key", other, -26},
        {"altered", altered, -27},
      };
      Path sample = Paths.get(System.getProperty("qev.sample"));
      for (Object[] r : refusals) {
        // The data set open before the refusal keeps answering, and the
        // folder keeps the sample's files.
        assertEquals(0, engine.jumpToRecord(4));
        String answering = engine.getBankSortCode();
        Files.write(dir.resolve("update.tmp"), (byte[]) r[1]);
        assertEquals((int) r[2], engine.nativeApplyUpdate(), (String) r[0]);
        assertEquals(1, engine.NeedDataUpdate(1, 0), (String) r[0] + ": no release recorded");
        assertEquals(0, engine.jumpToRecord(4));
        assertEquals(answering, engine.getBankSortCode(), (String) r[0]);
        assertArrayEquals(Files.readAllBytes(sample.resolve("bacs.qev")), Files.readAllBytes(dir.resolve("bacs.qev")));
        assertArrayEquals(Files.readAllBytes(sample.resolve("bacsi.qev")), Files.readAllBytes(dir.resolve("bacsi.qev")));
      }

      Files.write(dir.resolve("update.tmp"), signed);
      assertEquals(1, engine.nativeApplyUpdate());
      Files.copy(fixture().resolve("signed_older.tmp"), dir.resolve("update.tmp"),
          java.nio.file.StandardCopyOption.REPLACE_EXISTING);
      assertEquals(-28, engine.nativeApplyUpdate());
      assertEquals(0, engine.NeedDataUpdate(5, 0));
      assertEquals(1, engine.NeedDataUpdate(6, 0));
      // Going back is the app's choice.
      assertEquals(-28, engine.applyUpdate(0));
      assertEquals(1, engine.applyUpdate(1));
      assertEquals(1, engine.NeedDataUpdate(5, 0));
    } finally {
      remove(dir);
    }
  }

  // Sessions: one opened before an install and one after answer from the new
  // data set at their next call; the keys and going back as the Engine has them.
  @Test
  @Order(5)
  void sessionsMoveToAnInstallAndGoBackWhenAsked() throws Exception {
    Path dir = sampleDir();
    try (Session before = Session.open(dir.toString())) {
      assertEquals(-29, Session.setUpdatePublicKey("not a key"));
      assertEquals(0, Session.setUpdatePublicKey(Files.readString(fixture().resolve("update_key.pub"))));
      assertEquals(0, before.jumpToRecord(4));
      String sampleSortCode = before.getBankSortCode();
      Files.copy(fixture().resolve("signed_update.tmp"), dir.resolve("update.tmp"));
      assertEquals(1, Session.applyUpdateRollBack(dir.toString(), 0));
      try (Session after = Session.open(dir.toString())) {
        assertEquals(0, before.jumpToRecord(4));
        assertEquals("900010", before.getBankSortCode());
        assertEquals(0, after.jumpToRecord(4));
        assertEquals("900010", after.getBankSortCode());
      }
      Files.copy(fixture().resolve("signed_older.tmp"), dir.resolve("update.tmp"),
          java.nio.file.StandardCopyOption.REPLACE_EXISTING);
      assertEquals(-28, Session.applyUpdateRollBack(dir.toString(), 0));
      assertEquals(1, Session.applyUpdateRollBack(dir.toString(), 1));
      assertEquals(0, before.jumpToRecord(4));
      assertEquals("900010", before.getBankSortCode());
      assertEquals(-1, Session.applyUpdateRollBack(dir + "/nowhere", 0));
      assertEquals(false, sampleSortCode.equals("900010"));
    } finally {
      remove(dir);
    }
  }
}
