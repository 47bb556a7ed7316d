package qev.vq;

/**
 * The UK bank-branch directory and account, IBAN and card validation, served
 * by the native library {@code libqevbank.so} from a data set of two files,
 * "bacs.qev" and "bacsi.qev", in a data directory of the app's choosing.
 *
 * <h2>Order of calls</h2>
 * <ol>
 *   <li>{@link #SetDataPath} once, with the folder that holds the data set
 *       (ending with "/"). Nothing is opened yet: the first search, jump or
 *       validation opens the data set; while none can be opened every such
 *       call returns -4 and the next one tries again.</li>
 *   <li>{@link #clear}, then the search-field setters
 *       ({@link #setSearchLookup} for one search box, or the separate fields).</li>
 *   <li>{@link #bankGetFirst}; on 0 read the branch with the getters and
 *       {@link #getListItem}; then {@link #bankGetNext} and the getters again
 *       until a negative result (-6: no more). A result of 5 means "nothing
 *       yet, ask again".</li>
 *   <li>{@link #getRecordKey} remembers a branch; {@link #jumpToRecord} comes
 *       back to it later.</li>
 * </ol>
 *
 * <h2>Results</h2>
 * Methods that do work return an engine result code: 0 success, 1 account
 * cannot be tested, 5 search again, negative codes are errors;
 * {@link #errorText} gives their messages.
 *
 * <h2>Fields</h2>
 * Every getter returns the field of the last branch found (by a search step
 * that returned 0 or a jump that returned 0 or more), trimmed of spaces; the
 * empty string before any branch was found and after {@link #clear}. A failed
 * search step or jump leaves the previous branch's fields in place.
 *
 * <h2>Text encoding</h2>
 * Strings passed in are used as their UTF-8 bytes and cut to the field's width
 * in bytes. Strings handed out are always valid: well-formed UTF-8 is returned
 * as it is, and every byte that does not belong to a well-formed UTF-8
 * character (for example a character cut in half by a field's width, or a
 * stray byte in a corrupt data set) comes back as U+FFFD, the replacement
 * character.
 *
 * <h2>Threads</h2>
 * Every native method may be called from any thread: each call takes one
 * process-wide lock for its whole run, so it is atomic and never corrupts the
 * engine, and a call that is complete in itself gives the same answer as it
 * would alone: {@link #bankGetFirst}'s result, {@link #jumpToRecord}'s
 * result, a card validation, a data update, a text method. What is not
 * per call is the state between calls: the search and its cursors, the
 * presented branch behind the getters, the search fields and the validation
 * results are single and shared by the whole process. Another thread's
 * search step, jump or account validation replaces them, so a getter may
 * then return a field of that thread's branch (always a whole branch's
 * field, never a mix of two). A program that searches from several threads
 * must make the setters, a search step and the getters that read its branch
 * one unit of work under a lock of its own, and must not interleave two
 * searches' {@link #bankGetNext} calls.
 */
public class Engine {
  static {
    System.loadLibrary("qevbank");
  }

  // ---- Data directory -------------------------------------------------------

  /**
   * Sets the data directory (at most 254 characters; must end with "/").
   * A data set already open stays in use until a data update closes it.
   */
  public native void SetDataPath(String path);

  // ---- Search fields: each keeps its value until set again or cleared. ------

  /** One free-form search text (60 bytes): sort code, postcode, bank, town, dialling code, branch, BIC. */
  public native void setSearchLookup(String value);
  /** Sort code (8 bytes), with or without "-" or " " between the pairs. */
  public native void setSearchSortcode(String value);
  /** Bank part of a BIC (8 bytes). */
  public native void setSearchBankBIC(String value);
  /** Branch part of a BIC (3 bytes). */
  public native void setSearchBranchBIC(String value);
  /** Postcode (8 bytes). */
  public native void setSearchPostcode(String value);
  /** Branch name (60 bytes). */
  public native void setSearchBranchName(String value);
  /** Bank name (60 bytes). */
  public native void setSearchBankName(String value);
  /** Town or location (30 bytes). */
  public native void setSearchTown(String value);
  /** Telephone number or dialling code (20 bytes). */
  public native void setSearchPhone(String value);
  /** Free text tried against every field of a branch (256 bytes). */
  public native void setSearchText(String value);

  // ---- Search and positioning ------------------------------------------------

  /**
   * Finds the first branch matching the search fields. {@code flags}: 16 for
   * the first branch of each sort code only, plus 1 to leave out Irish
   * branches or 2 for Irish branches only. Returns 0 (found; read the
   * getters), 5 (ask {@link #bankGetNext}), -2 (none), -4 (no data set), -10.
   */
  public native int bankGetFirst(int flags);

  /** The next matching branch: 0, 5 (ask again), -6 (no more), -4. */
  public native int bankGetNext();

  /**
   * Makes the branch with this record key (from {@link #getRecordKey}) the
   * current one and refreshes the getters. Returns 0, -2 (no such record) or
   * -4 (no data set); on a negative result the getters keep the previous branch.
   */
  public native int jumpToRecord(int recordNumber);

  /** The record key of the current branch, for {@link #jumpToRecord}; 0 before any. */
  public native int getRecordKey();

  /** Whether a sort code is redirected: 0 yes, -6 no, -2 not a sort code, -4. */
  public native int getFirstRedirect(String sortCode);

  /** Whether there is a further redirect of the same sort code: 0 or -6. */
  public native int getNextRedirect();

  // ---- The current branch ----------------------------------------------------

  /** Sort code, six digits. */
  public native String getBankSortCode();
  public native String getBankBIC();
  public native String getBankBranchBIC();
  /** Sub-branch suffix, two digits. */
  public native String getBankSubBranchSuffix();
  public native String getBankShortBranchTitle();
  public native String getBankCentralBankCountryCode();
  public native String getBankSupervisoryBody();
  /** DD/MM/YYYY, or empty. */
  public native String getBankDeletedDate();
  public native String getBankBranchTypeIndicator();
  public native String getBankMainBranchSortCode();
  public native String getBankMajorLocationName();
  public native String getBankMinorLocationName();
  public native String getBankBranchName();
  public native String getBankBranchName2();
  public native String getBankFullBranchTitle();
  public native String getBankOwnerBankShortName();
  public native String getBankOwnerBankFullName();
  /** Owning bank code, four digits. */
  public native String getBankOwnerBankCode();
  public native String getBankProperty();
  public native String getBankStreet();
  public native String getBankLocality();
  public native String getBankTown();
  public native String getBankCounty();
  public native String getBankPostcode();
  /** Dialling code with its leading 0 (UK). */
  public native String getBankSTDCode();
  public native String getBankPhone();
  /** Fax dialling code (Irish branches). */
  public native String getBankFaxSTDCode();
  /** Fax number (Irish branches). */
  public native String getBankFax();
  /** "I" for an Irish branch, "U" for a UK one. */
  public native String getBankCountryIndicator();
  public native String getBankSTDCode2();
  public native String getBankPhone2();

  // ---- BACS ------------------------------------------------------------------

  public native String getBACSStatus();
  public native String getBACSLastChange();
  public native String getBACSClosedClearing();
  public native String getBACSRedirectedFromFlag();
  public native String getBACSRedirectedToSortCode();
  public native String getBACSSettlementBankCode();
  public native String getBACSSettlementBankShortName();
  public native String getBACSSettlementBankFullName();
  public native String getBACSSettlementSection();
  public native String getBACSSettlementSubSection();
  public native String getBACSHandlingBankCode();
  public native String getBACSHandlingBankShortName();
  public native String getBACSHandlingBankFullName();
  public native String getBACSHandlingBankStream();
  /** "1" or "0". */
  public native String getBACSAccountNumberedFlag();
  /** "1" or "0". */
  public native String getBACSDDIVoucherFlag();
  public native String getBACSAllowedDirectDebits();
  public native String getBACSAllowedBankGiroCredits();
  public native String getBACSAllowedBuildingSocietyCredits();
  public native String getBACSAllowedDividendInterestPayments();
  public native String getBACSAllowedDirectDebitInstructions();
  public native String getBACSAllowedUnpaidChequeClaims();

  // ---- CHAPS sterling ----------------------------------------------------------

  public native String getCHAPSPStatus();
  public native String getCHAPSPLastChange();
  public native String getCHAPSPClosedClearing();
  public native String getCHAPSPSettlementBankCode();
  public native String getCHAPSPSettlementBankShortName();
  public native String getCHAPSPSettlementBankFullName();

  // ---- Cheque and Credit Clearing ---------------------------------------------

  public native String getCCCCStatus();
  public native String getCCCCLastChange();
  public native String getCCCCClosedClearing();
  public native String getCCCCSettlementBankCode();
  public native String getCCCCSettlementBankShortName();
  public native String getCCCCSettlementBankFullName();
  public native String getCCCCDebitAgencySortCode();
  /** One character, or empty. */
  public native String getCCCCReturnIndicator();
  /** One character, or empty. */
  public native String getCCCCGBNIIndicator();

  // ---- Faster Payments -----------------------------------------------------------

  public native String getFPSStatus();
  public native String getFPSLastChange();
  public native String getFPSClosedClearing();
  public native String getFPSRedirectedFromFlag();
  public native String getFPSRedirectedToSortCode();
  public native String getFPSSettlementBankConnection();
  public native String getFPSSettlementBankCode();
  public native String getFPSSettlementBankShortName();
  public native String getFPSSettlementBankFullName();
  public native String getFPSHandlingBankConnection();
  public native String getFPSHandlingBankCode();
  public native String getFPSHandlingBankShortName();
  public native String getFPSHandlingBankFullName();
  /** "1", "0" or empty. */
  public native String getFPSAccountNumberedFlag();
  public native String getFPSAgencyType();

  // ---- Lists, reset and texts ------------------------------------------------------

  /**
   * One line for a result list: the six-digit sort code, four spaces and a
   * tab, then branch name (or short title), bank short name, minor and major
   * location, each present one followed by a comma, without a final comma.
   */
  public native String getListItem();

  /** Empties the search fields and the current branch's fields; the data set stays open. */
  public native void clear();

  /** The message for a result code: "" for 0, 1 and -6; "Unexpected Error" for unknown codes. */
  public native String errorText(int errorCode);

  /** The name of a card type from {@link #validateCard}; "Unrecognised Card" for unknown types. */
  public native String cardText(int cardType);

  // ---- Validation --------------------------------------------------------------------

  /**
   * Validates a sort code and account number, with an optional roll number
   * and IBAN (pass "" for none); replaces any search in progress. Returns 0
   * (valid), 1 (cannot be tested), -13, -14, -21, -22, -23, -24 or -4. The
   * results below then hold the normalised values.
   */
  public native int validateAccount(int flags, String sortCode, String accountNo, String rollNumber, String iban);
  public native String getValidateSortCode();
  public native String getValidateAccountNo();
  public native String getValidateRollNumber();
  public native int getValidateTypeOfAccountCode();
  public native int getValidateNeedRollNumber();
  public native String getValidateIBAN();
  public native String getValidateCountryName();

  /**
   * Validates a card number and its MM/YY expiry date. Returns the card type
   * (name it with {@link #cardText}) or -15, -16, -18, -20, -4.
   */
  public native int validateCard(int revisionID, String cardNumber, String expiryDate);

  // ---- What the engine answers from ----------------------------------------------------

  /** The version of the native library, for example "0.1.0". */
  public native String version();

  /**
   * The release recorded in the data directory by the last data update
   * ("vqrelease.qev"), or 0 when none is recorded.
   */
  public native int dataRelease();

  /**
   * The format version of the data set the engine answers from (1000 the
   * base format, 1001 and later with extension fields and IBAN table, 2000
   * and later with the signed tail), or -4 while no data set can be opened.
   * Opens the data set when none is open and changes nothing else.
   */
  public native int dataFormat();

  // ---- Data updates --------------------------------------------------------------------

  /**
   * Whether the offered release should be installed: 1 when it is newer than
   * the installed one (or nothing is installed), or when {@code rollBack} is 1
   * and it differs; 0 otherwise.
   */
  public native int NeedDataUpdate(int newVersion, int rollBack);

  /**
   * Installs the update package "update.tmp" of the data directory: every
   * file of the package is unpacked beside its target and moved into place
   * only when the whole package unpacked correctly, so a damaged package or
   * an interrupted install never leaves a mix of old and new files (an
   * install cut short after it committed is finished by the next search or
   * validation). Returns 1 when installed; -1 when there is no package
   * (nothing happens); -3 when the package is damaged or could not be written
   * (nothing is installed, the release is not recorded and the previous data
   * set stays in use); with a key set (see {@link #setUpdatePublicKey}), -25,
   * -26 or -27 for a package that is not signed by one of the keys, and -28
   * for one older than the installed release (nothing changes). The next
   * search or validation opens the new data set; no other call is needed.
   * "update.tmp" is left in place for the app to remove. The same as
   * {@code applyUpdate(0)}.
   */
  public native int nativeApplyUpdate();

  /**
   * Installs the update package as {@link #nativeApplyUpdate} does; with
   * {@code rollBack} 1 a signed package older than the installed release is
   * installed too (going back to an earlier release, as {@link
   * #NeedDataUpdate}'s {@code rollBack} allows), instead of being refused
   * with -28.
   */
  public native int applyUpdate(int rollBack);

  /**
   * Pins a public key that update packages must be signed with. Call it
   * before the first {@link #nativeApplyUpdate}, with the text of the
   * public-key file that {@code qevpack keygen} wrote (64 hexadecimal
   * digits; blanks and a newline around them are allowed), typically shipped
   * in the app's resources.
   *
   * <p>Once any key is set, every install must be signed by one of the keys
   * set: {@link #nativeApplyUpdate} refuses a package that is not signed
   * (-25), is signed by another key (-26) or was altered after signing
   * (-27), and installs nothing of it; {@link #errorText} names each
   * refusal. While no key is set, packages install without a check.
   *
   * <p>Keys add up and last as long as the process: to move to a new key,
   * ship an app release that sets both the old and the new key, and only
   * then sign packages with the new one. Safe from any thread; needs no data
   * set.
   *
   * @param key the public key's text
   * @return 0 when the key is accepted (setting a key again changes nothing);
   *     -29 when the text is not a public key (null included), and the keys
   *     already set stay as they were
   */
  public native int setUpdatePublicKey(String key);
}
