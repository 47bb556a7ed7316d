package qev.vq;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * A fixed mix of searches, jumps, presentation, redirects and validations on
 * the sample data set, each task writing down every answer it gets. The
 * tasks call methods by name, so the same task drives an {@link Engine} or a
 * {@link Session}.
 */
final class SessionScript {
  private SessionScript() {}

  /** Calls the public methods of an Engine or a Session by name. */
  static final class Caller {
    private final Object target;
    private final Map<String, Method> methods = new HashMap<>();

    Caller(Object target) {
      this.target = target;
      for (Method m : target.getClass().getMethods()) {
        // The class's own methods and the field getters it inherits.
        if (m.getDeclaringClass() != target.getClass() && m.getDeclaringClass() != BranchFields.class) continue;
        if (methods.put(m.getName(), m) != null) throw new AssertionError("overloaded: " + m.getName());
      }
    }

    Object call(String name, Object... args) {
      Method m = methods.get(name);
      if (m == null) throw new AssertionError(target.getClass().getSimpleName() + " has no " + name);
      try {
        return m.invoke(Modifier.isStatic(m.getModifiers()) ? null : target, args);
      } catch (InvocationTargetException e) {
        if (e.getCause() instanceof RuntimeException) throw (RuntimeException) e.getCause();
        throw new AssertionError(e.getCause());
      } catch (IllegalAccessException e) {
        throw new AssertionError(e);
      }
    }

    int i(String name, Object... args) {
      return (Integer) call(name, args);
    }

    String s(String name, Object... args) {
      return (String) call(name, args);
    }
  }

  /** One task: what it did, and every answer in order. */
  interface Task {
    List<String> run(Caller c);
  }

  /** A task and its name, for the messages. */
  static final class Named {
    final String name;
    final Task task;

    Named(String name, Task task) {
      this.name = name;
      this.task = task;
    }
  }

  /** The getters of the presented branch, by name, in a fixed order. */
  static final List<String> BRANCH_GETTERS = branchGetters();

  private static List<String> branchGetters() {
    List<String> names = new ArrayList<>();
    for (Method m : Engine.class.getDeclaredMethods()) {
      String n = m.getName();
      if (Modifier.isPublic(m.getModifiers()) && m.getParameterCount() == 0 && m.getReturnType() == String.class
          && (n.startsWith("getBank") || n.startsWith("getBACS") || n.startsWith("getCHAPS")
              || n.startsWith("getCCCC") || n.startsWith("getFPS") || n.equals("getListItem"))) {
        names.add(n);
      }
    }
    java.util.Collections.sort(names);
    return names;
  }

  private static void readBranch(Caller c, List<String> out) {
    out.add("key " + c.i("getRecordKey"));
    for (String g : BRANCH_GETTERS) out.add(g + "=" + c.s(g));
  }

  /** A search walked to its end: every result code and every branch found. */
  private static Task search(int flags, String... fieldsAndValues) {
    return c -> {
      List<String> out = new ArrayList<>();
      c.call("clear");
      for (int f = 0; f < fieldsAndValues.length; f += 2) c.call(fieldsAndValues[f], fieldsAndValues[f + 1]);
      int result = c.i("bankGetFirst", flags);
      for (int steps = 0; (result == 0 || result == 5) && steps < 10000; steps++) {
        out.add("result " + result);
        if (result == 0) {
          out.add(c.s("getListItem"));
          out.add(c.i("getRecordKey") + " " + c.s("getBankCountryIndicator") + " " + c.s("getBACSStatus") + " "
              + c.s("getFPSStatus") + " " + c.s("getCCCCReturnIndicator"));
        }
        result = c.i("bankGetNext");
      }
      out.add("end " + result);
      return out;
    };
  }

  /** Jumps to each key and reads the whole branch; a failed jump keeps the previous one. */
  private static Task jumps(int first, int last, int step) {
    return c -> {
      List<String> out = new ArrayList<>();
      for (int key = first; key <= last; key += step) {
        out.add("jump " + key + " " + c.i("jumpToRecord", key));
        readBranch(c, out);
      }
      for (int key : new int[] {0, -5, 999999}) {
        out.add("jump " + key + " " + c.i("jumpToRecord", key));
        readBranch(c, out);
      }
      return out;
    };
  }

  private static final String[][] ACCOUNTS = {
    {"0", "08-99-99", "66374958", "", ""},
    {"0", "089999", "66374959", "ROLL 1", ""},
    {"1", "938063", "55065200", "", ""},
    {"2", "938063", "55065200", "", ""},
    {"0", "938063", "15764273", "", ""},
    {"0", "12345", "66374958", "", ""},
    {"0", "053006", "12345678", "", ""},
    {"64", "053006", "12345678", "", ""},
    {"0", "", "", "", "GB63VXDB08999966374958"},
    {"0", "089999", "66374958", "", "GB64VXDB08999966374958"},
    {"0", "089999", "11111116", "", "GB63VXDB08999966374958"},
    {"0", "", "", "", "DE89 3704 0044 0532 0130 00"},
    {"0", "", "", "", "QQ93 1234 5678"},
  };

  /** Every account validation with all seven results, and where it leaves the current branch. */
  private static Task accounts() {
    return c -> {
      List<String> out = new ArrayList<>();
      for (String[] a : ACCOUNTS) {
        out.add("validate " + String.join("|", a) + " "
            + c.i("validateAccount", Integer.parseInt(a[0]), a[1], a[2], a[3], a[4]));
        out.add(c.s("getValidateSortCode") + "|" + c.s("getValidateAccountNo") + "|" + c.s("getValidateRollNumber")
            + "|" + c.i("getValidateTypeOfAccountCode") + "|" + c.i("getValidateNeedRollNumber") + "|"
            + c.s("getValidateIBAN") + "|" + c.s("getValidateCountryName"));
      }
      return out;
    };
  }

  private static Task cards() {
    java.time.LocalDate next = java.time.LocalDate.now().plusYears(1);
    String expiry = String.format("%02d/%02d", next.getMonthValue(), next.getYear() % 100);
    String[][] cards = {
      {"4111111111111111", expiry}, {"4111 1111 1111 1111", expiry}, {"4111111111111112", expiry},
      {"5500000000000004", expiry}, {"340000000000009", expiry}, {"4111111111111111", "13/30"},
      {"4111111111111111", "01/01"}, {"4".repeat(300), expiry}, {"", ""},
    };
    return c -> {
      List<String> out = new ArrayList<>();
      for (String[] card : cards) {
        for (int revision : new int[] {1, 2}) {
          int type = c.i("validateCard", revision, card[0], card[1]);
          out.add(card[0] + " " + revision + " " + type + " " + c.s("cardText", type) + " " + c.s("errorText", type));
        }
      }
      return out;
    };
  }

  private static Task redirects() {
    return c -> {
      List<String> out = new ArrayList<>();
      for (String sortCode : new String[] {"040071", "04-00-71", "040043", "not a code", "", "999999"}) {
        int result = c.i("getFirstRedirect", sortCode);
        out.add(sortCode + " " + result);
        for (int steps = 0; result == 0 && steps < 100; steps++) out.add("next " + (result = c.i("getNextRedirect")));
      }
      return out;
    };
  }

  /** The whole mix; `lastKey` is the sample's last record key. */
  static List<Named> tasks(int lastKey) {
    List<Named> tasks = new ArrayList<>();
    String[] lookups = {
      "Leeds", "040043", "04-00-43", "DG2 1HP", "Meridian Sample", "Dumfries", "01387", "MXSBGB20",
      "Northern Example", "Dublin", "London", "zzqqxxnothing", "*",
    };
    for (String lookup : lookups) {
      for (int flags : new int[] {0, 1, 2, 16, 17}) {
        tasks.add(new Named("lookup " + lookup + " flags " + flags, search(flags, "setSearchLookup", lookup)));
      }
    }
    tasks.add(new Named("town and bank name",
        search(0, "setSearchTown", "Leeds", "setSearchBankName", "Northern*")));
    tasks.add(new Named("branch name wildcard", search(0, "setSearchBranchName", "*Street*")));
    tasks.add(new Named("free text", search(0, "setSearchText", "bank")));
    tasks.add(new Named("sort code", search(0, "setSearchSortcode", "04-00-43")));
    tasks.add(new Named("BIC", search(0, "setSearchBankBIC", "MXSBGB20", "setSearchBranchBIC", "DUM")));
    tasks.add(new Named("postcode", search(0, "setSearchPostcode", "DG2 1HP")));
    tasks.add(new Named("phone", search(0, "setSearchPhone", "01387")));
    for (int start = 2; start < 6; start++) {
      tasks.add(new Named("jumps from " + start, jumps(start, lastKey, 4)));
    }
    tasks.add(new Named("accounts", accounts()));
    tasks.add(new Named("cards", cards()));
    tasks.add(new Named("redirects", redirects()));
    return tasks;
  }

  /** Where two transcripts first differ, or null when they are the same. */
  static String firstDifference(List<String> want, List<String> got) {
    if (want.equals(got)) return null;
    int i = 0;
    while (i < want.size() && i < got.size() && want.get(i).equals(got.get(i))) i++;
    return "line " + i + ": expected " + (i < want.size() ? want.get(i) : "(end)") + ", got "
        + (i < got.size() ? got.get(i) : "(end)");
  }

  /** The last record key of the data set: jumps from 2 up until one fails. */
  static int lastKey(Caller c) {
    int key = 2;
    while (c.i("jumpToRecord", key + 1) == 0) key++;
    return key;
  }
}
