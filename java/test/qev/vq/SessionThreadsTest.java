package qev.vq;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Queue;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

/**
 * Eight threads, each with its own session on the sample data set, run the
 * whole mix of tasks at once, each thread in another order, and every answer
 * is the one the same task gives on one thread alone.
 */
class SessionThreadsTest {
  private static final String SAMPLE = System.getProperty("qev.sample");
  private static final int THREADS = 8;
  private static final int ROUNDS = 3;

  @Test
  void sessionsOnEightThreadsAnswerAsOneThreadAlone() throws Exception {
    List<SessionScript.Named> tasks;
    List<List<String>> expected = new ArrayList<>();
    try (Session alone = Session.open(SAMPLE)) {
      SessionScript.Caller c = new SessionScript.Caller(alone);
      tasks = SessionScript.tasks(SessionScript.lastKey(c));
      for (SessionScript.Named t : tasks) expected.add(t.task.run(c));
    }
    // The mix must find something, or agreeing answers would prove little.
    assertTrue(expected.stream().filter(e -> e.contains("result 0")).count() >= 20, "searches that found branches");

    Queue<String> faults = new ConcurrentLinkedQueue<>();
    CyclicBarrier start = new CyclicBarrier(THREADS);
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    try {
      List<Future<Integer>> workers = new ArrayList<>();
      for (int w = 0; w < THREADS; w++) {
        final int worker = w;
        workers.add(pool.submit(() -> {
          int ran = 0;
          try (Session session = Session.open(SAMPLE)) {
            SessionScript.Caller c = new SessionScript.Caller(session);
            start.await();
            for (int round = 0; round < ROUNDS; round++) {
              // Each worker starts the mix somewhere else, so different
              // tasks run at the same time.
              int offset = (worker * tasks.size() / THREADS + round * 7) % tasks.size();
              for (int k = 0; k < tasks.size(); k++) {
                int t = (offset + k) % tasks.size();
                String fault = SessionScript.firstDifference(expected.get(t), tasks.get(t).task.run(c));
                if (fault != null) {
                  faults.add("worker " + worker + ", round " + round + ", " + tasks.get(t).name + ": " + fault);
                }
                ran++;
              }
            }
          }
          return ran;
        }));
      }
      int ran = 0;
      for (Future<Integer> f : workers) ran += f.get();
      assertEquals(THREADS * ROUNDS * tasks.size(), ran);
    } finally {
      pool.shutdownNow();
    }
    assertTrue(faults.isEmpty(), faults.size() + " tasks answered differently:\n" + String.join("\n", faults));
  }
}
