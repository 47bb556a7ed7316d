package qev.vq;

import java.io.IOException;

/**
 * A caller's own engine over a data set: the same search, presentation and
 * validation methods as {@link Engine}, with the same names, arguments,
 * result codes and texts, but each {@code Session} has its own search, its
 * own current branch and its own validation results, and sessions on
 * different threads run in parallel without sharing a lock.
 *
 * <h2>One session per thread</h2>
 * A session is used by one thread at a time. A server or batch job opens one
 * session per worker thread, for as long as the thread lives, and closes it
 * when the thread is done:
 * <pre>{@code
 * try (Session session = Session.open("/data/vq/")) {
 *   int rc = session.validateAccount(0, "08-99-99", "66374958", "", "");
 *   if (rc < 0) log(Session.errorText(rc));
 *   else log(session.getValidateIBAN());
 * } catch (Session.OpenException e) {
 *   log(e.getMessage());               // no data set there: e.getResultCode() is -4
 * }
 * }</pre>
 * Handing a session to another thread is allowed only with the usual
 * hand-over (a queue, an executor, a lock); two threads must never call one
 * session at the same time, nor close it while another is in a call.
 * Different sessions need no coordination at all. A session holds native
 * memory and a mapping of the data set until {@link #close} (there is no
 * finalizer): open it with try-with-resources or close it in a
 * {@code finally}.
 *
 * <h2>Snapshots and updates</h2>
 * {@link #open} opens the data set of the folder (the two files "bacs.qev"
 * and "bacsi.qev") as a snapshot: the files, mapped read-only, and every table
 * decoded from them, built once and shared by every session open on that
 * folder. A snapshot never changes. When an update is installed into the
 * folder ({@link #applyUpdate}, or {@link Engine#nativeApplyUpdate} on the
 * same folder), each session moves to the new data set at the start of its
 * next {@link #bankGetFirst}, {@link #jumpToRecord}, {@link #validateAccount}
 * or {@link #validateCard}, never in the middle of a search: a search's
 * {@link #bankGetNext} steps all answer from the data set its
 * {@link #bankGetFirst} started on. The old data set is let go when its
 * last session has moved on or closed.
 *
 * <h2>Order of calls</h2>
 * As with {@link Engine}, without {@link Engine#SetDataPath}: {@link #clear}
 * and the search-field setters, {@link #bankGetFirst}, then the getters, then
 * {@link #bankGetNext} and the getters again until a negative result (-6: no
 * more; 5 means "nothing yet, ask again"). {@link #getRecordKey} remembers a
 * branch and {@link #jumpToRecord} comes back to it, in this session or in
 * another one on the same data set.
 *
 * <h2>Results, fields and texts</h2>
 * Every method returns what the {@link Engine} method of the same name
 * returns for the same calls on the same data set: the same result codes
 * (0 success, 1 account cannot be tested, 5 search again, negative codes are
 * errors, named by {@link #errorText}), the same trimmed fields of the last
 * branch found (empty before any and after {@link #clear}; a failed step
 * leaves the previous branch), and the same text encoding: strings passed in
 * are used as their UTF-8 bytes cut to the field's width, strings handed out
 * are always valid, with U+FFFD for every byte that is not part of a
 * well-formed UTF-8 character. Two differences: a session takes every text
 * without the spaces, tabs, carriage returns and newlines around it (a value
 * pasted with its line ending is the value), as every binding of the library
 * does, where the Engine takes texts as they are; and a record key names a record
 * of the session's one data set, so the keys above 100000 that name the
 * previous data set in {@link Engine#jumpToRecord} name no record here (-2).
 * The engine options of the native library's process-wide state do not apply
 * to a session.
 *
 * <h2>Sessions and the Engine</h2>
 * An {@link Engine} and any number of sessions work side by side in one
 * process: the Engine's search, branch and data path are its own, and its
 * process-wide lock is never taken by a session. Public keys for updates
 * ({@link Engine#setUpdatePublicKey}) are process-wide and apply to
 * {@link #applyUpdate} too.
 *
 * <h2>Closing</h2>
 * {@link #close} may be called any number of times; every other method of a
 * closed session throws {@link IllegalStateException}. The static methods
 * ({@link #errorText}, {@link #cardText}, {@link #applyUpdate}) need no
 * session.
 */
public final class Session extends BranchFields implements AutoCloseable {
  static {
    System.loadLibrary("qevbank");
  }

  /**
   * Thrown by {@link #open} when no session could be opened: no data set in
   * the folder (or no such folder, or a name that is null or longer than 254
   * bytes with its closing "/"), or no memory for one. Carries the engine
   * result code, -4.
   */
  public static final class OpenException extends IOException {
    private static final long serialVersionUID = 1L;
    private final int resultCode;

    OpenException(String dataDir, int resultCode) {
      super(errorText(resultCode) + " (" + resultCode + "): " + dataDir);
      this.resultCode = resultCode;
    }

    /** The engine result code of the failed open, -4 ("Error Opening Files"). */
    public int getResultCode() {
      return resultCode;
    }
  }

  /** The native session; 0 once closed. */
  private long handle;

  private Session(long handle) {
    this.handle = handle;
  }

  /**
   * Opens a session on the data set of a folder. Sessions on the same folder
   * share one snapshot of it, so a second open is cheap.
   *
   * @param dataDir the folder that holds "bacs.qev" and "bacsi.qev" (the
   *     closing "/" may be left off)
   * @return the session, for one thread at a time; close it when done
   * @throws OpenException with result code -4 when there is no data set to
   *     open there
   */
  public static Session open(String dataDir) throws OpenException {
    int[] result = {0};
    long handle = openSession(dataDir, result);
    if (handle == 0) throw new OpenException(dataDir, result[0]);
    return new Session(handle);
  }

  /** Closes the session and lets go of its data set; closing again does nothing. */
  @Override
  public void close() {
    long h = handle;
    handle = 0;
    if (h != 0) closeSession(h);
  }

  /** The native handle of an open session. */
  private long live() {
    long h = handle;
    if (h == 0) throw new IllegalStateException("the session is closed");
    return h;
  }

  // ---- Search fields: each keeps its value until set again or cleared. ------

  /** One free-form search text (60 bytes): sort code, postcode, bank, town, dialling code, branch, BIC. */
  public void setSearchLookup(String value) { setSearchLookup(live(), value); }
  /** Sort code (8 bytes), with or without "-" or " " between the pairs. */
  public void setSearchSortcode(String value) { setSearchSortcode(live(), value); }
  /** Bank part of a BIC (8 bytes). */
  public void setSearchBankBIC(String value) { setSearchBankBIC(live(), value); }
  /** Branch part of a BIC (3 bytes). */
  public void setSearchBranchBIC(String value) { setSearchBranchBIC(live(), value); }
  /** Postcode (8 bytes). */
  public void setSearchPostcode(String value) { setSearchPostcode(live(), value); }
  /** Branch name (60 bytes). */
  public void setSearchBranchName(String value) { setSearchBranchName(live(), value); }
  /** Bank name (60 bytes). */
  public void setSearchBankName(String value) { setSearchBankName(live(), value); }
  /** Town or location (30 bytes). */
  public void setSearchTown(String value) { setSearchTown(live(), value); }
  /** Telephone number or dialling code (20 bytes). */
  public void setSearchPhone(String value) { setSearchPhone(live(), value); }
  /** Free text tried against every field of a branch (256 bytes). */
  public void setSearchText(String value) { setSearchText(live(), value); }

  // ---- Search and positioning ------------------------------------------------

  /**
   * Finds the first branch matching the search fields, on the newest data
   * set of the folder. {@code flags}: 16 for the first branch of each sort
   * code only, plus 1 to leave out Irish branches or 2 for Irish branches
   * only. Returns 0 (found; read the getters), 5 (ask {@link #bankGetNext}),
   * -2 (none), -4 (no data set), -10.
   */
  public int bankGetFirst(int flags) { return bankGetFirst(live(), flags); }

  /** The next matching branch: 0, 5 (ask again), -6 (no more), -4. */
  public int bankGetNext() { return bankGetNext(live()); }

  /**
   * Makes the branch with this record key (from {@link #getRecordKey}) the
   * current one, on the newest data set of the folder, and refreshes the
   * getters. Returns 0, -2 (no such record in the session's data set) or -4
   * (no data set); on a negative result the getters keep the previous branch.
   */
  public int jumpToRecord(int recordNumber) { return jumpToRecord(live(), recordNumber); }

  /** The record key of the current branch, for {@link #jumpToRecord}; 0 before any. */
  public int getRecordKey() { return getRecordKey(live()); }

  /**
   * Makes the first branch of a sort code the current one (as a search for
   * it finds it) and refreshes the getters: six digits, or the pairs written
   * with "-" or " " between them. Returns 0, -2 (no branch has it, or it is
   * not a sort code) or -4; on a negative result the getters keep the
   * previous branch. Replaces any search in progress, as a search does.
   */
  public int jumpToSortCode(String sortCode) { return jumpToSortCode(live(), sortCode); }

  /** Whether a sort code is redirected: 0 yes, -6 no, -2 not a sort code, -4. */
  public int getFirstRedirect(String sortCode) { return getFirstRedirect(live(), sortCode); }

  /** Whether there is a further redirect of the same sort code: 0 or -6. */
  public int getNextRedirect() { return getNextRedirect(live()); }

  // ---- The current branch ------------------------------------------------------

  // Its getters (getBankSortCode() and the others, one for each presented
  // field) are those of BranchFields, written from the library's descriptor.

  @Override
  String field(int index) { return field(live(), index); }

  // ---- Lists, reset and texts ------------------------------------------------------

  /**
   * One line for a result list: the six-digit sort code, four spaces and a
   * tab, then branch name (or short title), bank short name, minor and major
   * location, each present one followed by a comma, without a final comma.
   */
  public String getListItem() { return getListItem(live()); }

  /** Empties the search fields and the current branch's fields; the data set stays open. */
  public void clear() { clear(live()); }

  /** The message for a result code: "" for 0, 1 and -6; "Unexpected Error" for unknown codes. */
  public static native String errorText(int errorCode);

  /** The name of a card type from {@link #validateCard}; "Unrecognised Card" for unknown types. */
  public static native String cardText(int cardType);

  // ---- Validation --------------------------------------------------------------------

  /**
   * Validates a sort code and account number, with an optional roll number
   * and IBAN (pass "" for none), on the newest data set of the folder;
   * replaces any search in progress of this session. Returns 0 (valid), 1
   * (cannot be tested), -13, -14, -21, -22, -23, -24 or -4. The results below
   * then hold the normalised values.
   */
  public int validateAccount(int flags, String sortCode, String accountNo, String rollNumber, String iban) {
    return validateAccount(live(), flags, sortCode, accountNo, rollNumber, iban);
  }
  public String getValidateSortCode() { return getValidateSortCode(live()); }
  public String getValidateAccountNo() { return getValidateAccountNo(live()); }
  public String getValidateRollNumber() { return getValidateRollNumber(live()); }
  public int getValidateTypeOfAccountCode() { return getValidateTypeOfAccountCode(live()); }
  public int getValidateNeedRollNumber() { return getValidateNeedRollNumber(live()); }
  public String getValidateIBAN() { return getValidateIBAN(live()); }
  public String getValidateCountryName() { return getValidateCountryName(live()); }

  /**
   * Why the last validation failed, for a form to say (docs/results.md): a
   * name such as "sort_code_malformed", "account_no_check" or "missing"; ""
   * when it was valid (0 or 1).
   */
  public String getValidateReason() { return getValidateReason(live()); }
  /** The input the reason is about ("sort_code", "account_no", "roll_number", "iban"), or "". */
  public String getValidateReasonInput() { return getValidateReasonInput(live()); }
  /** The reason as a sentence for the person who typed the input; "" when valid. */
  public String getValidateReasonMessage() { return getValidateReasonMessage(live()); }
  /** {@link #getValidateNeedRollNumber} as a name: "none", "not_used", "required" or "given". */
  public String getValidateRollNumberStatus() { return getValidateRollNumberStatus(live()); }
  /** The kinds of branch record found: "uk", "irish", "uk_and_irish", or "" before any. */
  public String getValidateBranchRegion() { return getValidateBranchRegion(live()); }

  /**
   * Validates an IBAN alone (spaces allowed): as {@link #validateAccount}
   * with no sort code and account number, which the IBAN then gives. An
   * IBAN of no characters gives -22 (the reason "missing"), as in every
   * binding. The validation results hold the answer.
   */
  public int validateIban(String iban) { return validateIban(live(), iban); }

  /**
   * Validates a card number and its MM/YY expiry date. Returns the card type
   * (name it with {@link #cardText}) or -15, -16, -18, -20, -4.
   */
  public int validateCard(int revisionID, String cardNumber, String expiryDate) {
    return validateCard(live(), revisionID, cardNumber, expiryDate);
  }

  /** Why the last card validation failed ("card_expired", ...); "" when it was valid. */
  public String getCardReason() { return getCardReason(live()); }
  /** The card reason as a sentence for a form; "" when valid. */
  public String getCardReasonMessage() { return getCardReasonMessage(live()); }

  // ---- Names and messages of results ------------------------------------------------

  /** The calls a result comes from, for {@link #resultName} and {@link #resultMessage}. */
  public static final int CALL_ACCOUNT = 1;
  public static final int CALL_CARD = 2;
  public static final int CALL_SEARCH = 4;
  public static final int CALL_UPDATE = 8;

  /**
   * The name of a result code as the call gives it (docs/results.md): the
   * C constant's name without "QEV_", as {@link Result} lists them:
   * resultName(CALL_ACCOUNT, -13) is "ERR_SORT_CODE", resultName(CALL_CARD, 2)
   * "OK" (a card type); "UNEXPECTED" for a code the call does not give.
   */
  public static native String resultName(int call, int code);

  /**
   * The message of a result code as the call gives it: "Valid" for 0 and a
   * card type, "Valid; this sort code's accounts have no check" for an
   * account's 1, the text of {@link #errorText} for the errors.
   */
  public static native String resultMessage(int call, int code);

  // ---- Data updates --------------------------------------------------------------------

  /**
   * Installs the update package "update.tmp" of a folder, with the checks,
   * public keys ({@link Engine#setUpdatePublicKey}) and result codes of
   * {@link Engine#applyUpdate applyUpdate(0)}: 1 installed, -1 no package
   * (or no usable folder name), -3 damaged, -25 to -28 refused. Installs are
   * one at a time in the process; sessions keep running meanwhile, and those
   * open on the folder move to the new data set at their next search, jump or
   * validation. "update.tmp" is left in place for the app to remove.
   *
   * @param dataDir the data folder (the closing "/" may be left off)
   */
  public static native int applyUpdate(String dataDir);

  /**
   * {@link #applyUpdate} with the choice of going back: with {@code rollBack}
   * 1 a package signed by a set key may install a release older than the
   * recorded one (as {@link Engine#applyUpdate applyUpdate(1)}). The install
   * holds the folder's lock, so installs by other processes take turns with
   * it; every session on the folder, in this process or another, moves to
   * the new data set at its next search, jump or validation.
   *
   * @param dataDir the data folder (the closing "/" may be left off)
   * @param rollBack 1 to allow an older signed release, 0 not
   */
  public static native int applyUpdateRollBack(String dataDir, int rollBack);

  /**
   * Pins a public key that update packages must be signed with, as {@link
   * Engine#setUpdatePublicKey}: keys are the process's, add up, and apply to
   * every install of the process.
   *
   * @param key the text of a public-key file of {@code qevpack keygen}
   * @return 0, or -29 for a text that is not a public key
   */
  public static native int setUpdatePublicKey(String key);

  // ---- Native methods: each takes the session's handle ---------------------------------

  private static native long openSession(String dataDir, int[] result);
  private static native void closeSession(long session);
  private static native int bankGetFirst(long session, int flags);
  private static native int bankGetNext(long session);
  private static native int jumpToRecord(long session, int recordNumber);
  private static native int jumpToSortCode(long session, String sortCode);
  private static native int getRecordKey(long session);
  private static native int getFirstRedirect(long session, String sortCode);
  private static native int getNextRedirect(long session);
  private static native void setSearchLookup(long session, String value);
  private static native void setSearchSortcode(long session, String value);
  private static native void setSearchBankBIC(long session, String value);
  private static native void setSearchBranchBIC(long session, String value);
  private static native void setSearchPostcode(long session, String value);
  private static native void setSearchBranchName(long session, String value);
  private static native void setSearchBankName(long session, String value);
  private static native void setSearchTown(long session, String value);
  private static native void setSearchPhone(long session, String value);
  private static native void setSearchText(long session, String value);
  private static native String field(long session, int index);
  private static native String getListItem(long session);
  private static native void clear(long session);
  private static native int validateAccount(
      long session, int flags, String sortCode, String accountNo, String rollNumber, String iban);
  private static native String getValidateSortCode(long session);
  private static native String getValidateAccountNo(long session);
  private static native String getValidateRollNumber(long session);
  private static native int getValidateTypeOfAccountCode(long session);
  private static native int getValidateNeedRollNumber(long session);
  private static native String getValidateIBAN(long session);
  private static native String getValidateCountryName(long session);
  private static native int validateCard(long session, int revisionID, String cardNumber, String expiryDate);
  private static native int validateIban(long session, String iban);
  private static native String getValidateReason(long session);
  private static native String getValidateReasonInput(long session);
  private static native String getValidateReasonMessage(long session);
  private static native String getValidateRollNumberStatus(long session);
  private static native String getValidateBranchRegion(long session);
  private static native String getCardReason(long session);
  private static native String getCardReasonMessage(long session);
}
