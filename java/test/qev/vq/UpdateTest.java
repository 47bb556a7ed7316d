package qev.vq;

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
import org.junit.jupiter.api.Test;

/** An app installs an update package; the next call answers from the new data set. */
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

  @Test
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
}
