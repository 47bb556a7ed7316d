/*
 * qevbank.h -- the public interface of libqevbank.
 *
 * libqevbank answers questions about the UK bank-branch directory and
 * validates UK/Irish accounts, IBANs and payment cards from a read-only data
 * set of two files, "bacs.qev" (branch records) and "bacsi.qev" (indexes and
 * reference tables), kept in a data directory the host chooses.
 *
 * Calling conventions
 *   - Texts are single-byte, NUL-terminated, "C"-locale strings.  Callers keep
 *     texts within 255 characters; longer texts are cut, never overrun.
 *   - Every engine operation returns a long result code: QEV_OK, QEV_ERR_*,
 *     QEV_UPDATE_* and the other codes below; ResultText gives each its
 *     message.
 *   - There is no initialisation call: the first engine operation opens the
 *     default data set from VQDir, and while none can be opened every engine
 *     operation returns QEV_ERR_OPENING_FILES (-4) and the next one retries.
 *
 * Threads
 *   Every exported function may be called from any thread.  Each follows one
 *   of three rules, and this is the whole list:
 *
 *   Locked: the functions of the process-wide engine state take one
 *     process-wide recursive lock (the engine lock) for their whole run:
 *     BankGetFirst, GetFirst, BankGetNext, GetNext, GetFirstRedirect,
 *     GetNextRedirect, JumpToRecord, GetBankRecord, GetBACSRecord,
 *     GetCHAPSRecord, GetCCCCRecord, GetFPSRecord, GetBuildingSocietyRecord,
 *     ValidateAcc3, ValidateAcc2, ValidateAcc, ValidateAccount,
 *     ValidAccount, ValidateCard, ValidCard, QevDataInfo, SetDataPath,
 *     closeData, NeedDataUpdate, ApplyUpdate and nativeApplyUpdate.
 *   Lock-free: pure functions of their arguments, which read no engine
 *     state and run on any number of threads at once: ResultText, CardText,
 *     qev_version, qev_check_header, LikeComp, luhnCheck, bitUncrush, STD,
 *     the string primitives (RTrim, LTrim, Trim, ToUpper, Capitalise,
 *     RemoveSpaces, RemovePunctuation, GetFirstWord, removeMatchingChar,
 *     Cleanup), the name keys and filters (MakeCompare, MakeWildCompare,
 *     MakeCompareTruc, replaceWord, qevCardinal, onlyDigit, noSpace,
 *     onlyTextNoDigit, onlyAlphaNumeric), the postcode, address and further
 *     text helpers, and the descriptor and vocabulary of qevbank_fields.h
 *     and qevbank_vocabulary.h.  SetUpdatePublicKey has a lock of its own
 *     for the keys, and qev_apply_update holds only the folder's install
 *     lock.
 *   Per session: every function of qevbank_session.h that takes a
 *     qev_session works on that session alone, takes no lock, and runs in
 *     parallel with the calls on every other session; one session is used by
 *     one thread at a time.
 *
 *   Under the engine lock each call is atomic, calls from several threads
 *   never corrupt the engine, and a call that is complete in itself answers
 *   exactly as it would alone: a BankGetFirst (its result and what it writes
 *   back into the request), a JumpToRecord's result, GetFirstRedirect, every
 *   validation (ValidateCard, ValidCard, ValidateAcc3 and its siblings, with
 *   what they write back), ApplyUpdate, nativeApplyUpdate and
 *   NeedDataUpdate.  What lives between calls is single: the current record,
 *   the search cursors and the redirect cursor belong to whoever made the
 *   last search step, jump or account validation.
 *   GetBankRecord and the other presentation functions present that record
 *   (always one whole record: its RecNo names it), and BankGetNext and
 *   GetNextRedirect continue that search.  A caller that shares the library
 *   between threads must therefore make each search step and the
 *   presentation calls that read its result one unit of work under a lock of
 *   its own, and must not interleave two searches.
 *
 *   A host with many callers at once (a server's worker threads, a batch
 *   job) uses sessions instead (qevbank_session.h): each caller has its own
 *   search and current record on a shared, immutable snapshot of the data
 *   set, and sessions run in parallel without this lock.
 *
 *   A search of these functions finishes on the data set it began on even
 *   when an update is installed meanwhile (by this process or another):
 *   BankGetNext, GetNextRedirect and the presentation functions read that
 *   data set, and the next BankGetFirst, JumpToRecord or validation moves to
 *   the new one.
 *
 * Several processes on one data folder
 *   A data folder may be shared by processes (an app's processes, database
 *   backends and their workers, the qevbank client beside a server, a
 *   publisher compiling into a live folder).  What a host may rely on:
 *   - Installs exclude each other across processes: each holds an exclusive
 *     lock on the folder's file "vqlock.qev" for its whole run, and the
 *     finishing of an interrupted install runs only under that lock, so it
 *     never touches the files of an install that is still running.  A
 *     process killed at any point holds no lock afterwards.
 *   - No process ever opens a mixture of two installs' files, whatever the
 *     timing of another process's install.
 *   - Every process notices an install by any process at its first search,
 *     jump or validation that starts after the install returned (sessions
 *     and these functions alike), never in the middle of a search; the check
 *     is one load of the folder's shared generation, a nanosecond or so.
 *   - A folder is one folder however it is named ("app/", "app//",
 *     "./app/", a link to it): what is known of it is keyed by its device
 *     and inode.
 *   "vqlock.qev" is created by the first process that installs into the
 *   folder or reads a data set there and may write in it; leave it in place.
 *   Where it cannot be had (a folder this process may only read, into which
 *   nothing has installed yet) or the file system has no locks, a process
 *   coordinates with itself only: its own installs exclude each other and
 *   its readers move after them, and it finishes nothing another process
 *   left, which that process (or the next that may write) does.  Such a
 *   process looks for the file again when it opens a session or pins one
 *   (qevbank_session.h), and from then on notices installs as every other.
 *
 *   The option variables (transaction, flipKey, prevDataset, testNumbers,
 *   returnValid, noRollValidation) and VQDir are plain variables, not
 *   calls: set them before the first engine call, or later only while no
 *   other thread calls the library.  The library reads them under its lock,
 *   so a value set that way is seen whole by every later call.
 *
 * Integer widths
 *   `long` is the C type long: 64 bits on arm64 and x86-64, 32 bits on armhf.
 *   Integers stored in the data files are always 4-byte or 2-byte
 *   little-endian; the engine decodes them the same way on every host.
 */
#ifndef QEVBANK_H
#define QEVBANK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define QEV_API
#else
#define QEV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Result codes shared by all engine operations
 * ------------------------------------------------------------------------ */
#define QEV_OK 0                      /* found / valid */
#define QEV_CANNOT_TEST 1             /* sort code exists, accounts untestable */
#define QEV_SEARCH_MORE 5             /* no match yet within the budget: ask again */
#define QEV_ERR_NO_MATCH (-2)         /* no matching records */
#define QEV_ERR_OPENING_FILES (-4)    /* no data set, or a needed table is missing */
#define QEV_ERR_NO_MORE (-6)          /* search or redirect: no further results */
#define QEV_ERR_LOOKUP_STAR (-10)     /* the lookup string is "*" */
#define QEV_ERR_LOOKUP_TYPE (-11)     /* "Invalid Lookup Type": has a text, no
                                         operation returns it */
#define QEV_ERR_SORT_CODE (-13)       /* invalid sort code */
#define QEV_ERR_ACCOUNT (-14)         /* invalid account number */
#define QEV_ERR_EXPIRY (-15)          /* card: invalid expiry date */
#define QEV_ERR_EXPIRED (-16)         /* card: expired */
#define QEV_ERR_CARD_NUMBER (-18)     /* card: invalid card number */
#define QEV_ERR_CARD_ATM_ONLY (-19)   /* "Visa Card Valid for ATM Use Only": has
                                         a text, no operation returns it */
#define QEV_ERR_CARD_TYPE (-20)       /* card: unrecognised card type */
#define QEV_ERR_ROLL_NUMBER (-21)     /* roll number required or invalid */
#define QEV_ERR_IBAN (-22)            /* IBAN invalid */
#define QEV_ERR_IBAN_COUNTRY (-23)    /* IBAN country not in the table */
#define QEV_ERR_IBAN_MISMATCH (-24)   /* IBAN and account disagree */
#define QEV_ERR_DATA_CHANGED (-31)    /* sessions: the data set a pinned session
                                         must answer from was replaced
                                         (qev_pin, qevbank_session.h) */
#define QEV_ERR_HEADER_MISMATCH (-32) /* the host was compiled against a header
                                         whose version or record sizes are
                                         not the library's (qev_open,
                                         qev_check_header) */

/* Size of a stored branch record in "bacs.qev". */
#define QEV_RECORD_SIZE 594
/* Bytes of an extension entry that the engine reads. */
#define QEV_RECORD2_SIZE 35

/* ------------------------------------------------------------------------
 * Buffer sizes
 * ------------------------------------------------------------------------ */

/* A caller's text is at most QEV_TEXT_MAX characters; a buffer of
 * QEV_TEXT_SIZE holds one and its NUL.  An output named "text" below, and
 * the iban and countryName of ValidateAcc3, hold QEV_TEXT_SIZE; a buffer of
 * QEV_TEXT_MAX holds a text of 254 characters. */
#define QEV_TEXT_MAX 255
#define QEV_TEXT_SIZE 256
/* VQDir: a path of at most 254 characters and its NUL. */
#define QEV_DATA_DIR_SIZE 255
/* The fields of a SearchRec. */
#define QEV_SEARCH_LOOKUP_SIZE 60
#define QEV_SEARCH_SORT_CODE_SIZE 8
#define QEV_SEARCH_BANK_BIC_SIZE 8
#define QEV_SEARCH_BRANCH_BIC_SIZE 3
#define QEV_SEARCH_POSTCODE_SIZE 8
#define QEV_SEARCH_BRANCH_NAME_SIZE 60
#define QEV_SEARCH_BANK_NAME_SIZE 60
#define QEV_SEARCH_TOWN_SIZE 30
#define QEV_SEARCH_PHONE_SIZE 20
#define QEV_SEARCH_TEXT_SIZE 256
/* Account validation: the sort code and account number buffers (8 and 12
 * characters and a NUL are written there at most), and the characters of a
 * roll number that are read. */
#define QEV_SORT_CODE_SIZE 9
#define QEV_ACCOUNT_NO_SIZE 13
#define QEV_ROLL_NUMBER_MAX 20
/* Card validation: the characters of a card number and of an expiry date
 * that are read. */
#define QEV_CARD_NUMBER_MAX 30
#define QEV_EXPIRY_MAX 5
/* bitUncrush of the longest field of a record, 79 bytes: (79 / 3 + 1) * 4 +
 * 1; QEV_UNCRUSH_MAX_SIZE holds the text of any length, 255 bytes at most. */
#define QEV_UNCRUSH_SIZE 109
#define QEV_UNCRUSH_MAX_SIZE 345
/* STD's destination. */
#define QEV_STD_TEXT_SIZE 24
/* CheckPostcode's outward code (up to 5 characters, padded to 4, and a NUL) and inward code. */
#define QEV_OUTCODE_SIZE 6
#define QEV_INCODE_SIZE 4
/* GetSectorCode's sector, GetSTDCode's dialling code. */
#define QEV_SECTOR_SIZE 7
#define QEV_STD_CODE_SIZE 6
/* GetNonPafCounty's county and countyAbbr. */
#define QEV_COUNTY_SIZE 32
/* decodeSignature's tranStr. */
#define QEV_SIGNATURE_TEXT_SIZE 31
/* The presented records, as sizeof gives them on every host (the branch
 * record has a long in front, so its size depends on the width of long). */
#define QEV_BANK_REC_SIZE (sizeof(long) + 712)
#define QEV_BACS_REC_SIZE 240
#define QEV_CHAPS_REC_SIZE 250
#define QEV_CCCC_REC_SIZE 131
#define QEV_FPS_REC_SIZE 262
#define QEV_BUILDING_SOCIETY_REC_SIZE 166

/* ------------------------------------------------------------------------
 * Version
 * ------------------------------------------------------------------------ */

/* The version of this header and of the library built with it (the
 * project's VERSION file; a test keeps the two equal). */
#define QEV_VERSION "0.1.0"
#define QEV_VERSION_MAJOR 0
#define QEV_VERSION_MINOR 1
#define QEV_VERSION_PATCH 0

/* ------------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------------ */

/* A search request: fixed character fields, NUL-terminated when shorter than
 * their width.  Any field may carry the wildcards *, ?, # and ^. */
typedef struct SearchRec {
  char lookup[QEV_SEARCH_LOOKUP_SIZE];
  char sortCode[QEV_SEARCH_SORT_CODE_SIZE];
  char bankBIC[QEV_SEARCH_BANK_BIC_SIZE];
  char branchBIC[QEV_SEARCH_BRANCH_BIC_SIZE];
  char postcode[QEV_SEARCH_POSTCODE_SIZE];
  char branchName[QEV_SEARCH_BRANCH_NAME_SIZE];
  char bankName[QEV_SEARCH_BANK_NAME_SIZE];
  char town[QEV_SEARCH_TOWN_SIZE];
  char phone[QEV_SEARCH_PHONE_SIZE];
  char searchText[QEV_SEARCH_TEXT_SIZE];
} SearchRec;

/* ------------------------------------------------------------------------
 * Data directory and data sets
 * ------------------------------------------------------------------------ */

/* The data directory, initially "/mnt/sdcard/vqdata/".  It must end with a
 * path separator: file names are appended to it directly.  Prefer
 * SetDataPath to writing it. */
QEV_API extern char VQDir[QEV_DATA_DIR_SIZE];

/* Copies `path` (at most 254 characters; a longer one is cut) into VQDir and
 * changes nothing else: a data set that is already open stays in use until
 * closeData or a failed load makes the engine load again. */
QEV_API void SetDataPath(const char *path);

/* Closes every open data set and empties the registry.  The next engine
 * operation opens the data set from VQDir again. */
QEV_API void closeData(void);

/* The version of the library, QEV_VERSION as it was built ("0.1.0"), for a
 * host to compare with the QEV_VERSION it was compiled with.  A constant
 * string; needs no data set; safe from any thread. */
QEV_API const char *qev_version(void);

/* The handshake between a host and the library it loads: whether the
 * header the host was compiled with (its QEV_VERSION and the sizes of the
 * records it hands the library) belongs to this library.  The version's
 * major number must be the library's and its minor number no newer; every
 * size must be the library's, which differs when the header of another
 * version, or one edited by hand, was used.  QEV_OK, or
 * QEV_ERR_HEADER_MISMATCH (-32): the host must not hand the library its
 * records.  qev_check_header() passes this header's values; qev_open
 * (qevbank_session.h) makes the same check.  Lock-free. */
QEV_API long qev_check_header_(const char *header_version, size_t search_size, size_t bank_size,
                               size_t building_society_size, size_t scheme_sizes);
#define QEV_SCHEME_RECORD_SIZES (sizeof(BACSRec) + sizeof(CHAPSRec) + sizeof(CCCCRec) + sizeof(FPSRec))
#define qev_check_header()                                                                   \
  qev_check_header_(QEV_VERSION, sizeof(SearchRec), sizeof(BankRec), sizeof(BuildingSocietyRec), \
                    QEV_SCHEME_RECORD_SIZES)

/* What the engine answers from, for a host to log.  *release gets the
 * release recorded in the data directory ("vqrelease.qev", as
 * nativeApplyUpdate records it), 0 when none is recorded; *format the format
 * version of the default data set (the first stored long of "bacs.qev": 1000
 * the base format, 1001 and later with extension area and IBAN table, 2000
 * and later with the signed tail).  Either pointer may be null.  Opens the
 * default data set when none is open, as every engine operation does, and
 * changes nothing else: the current record, the searches and the data set a
 * search works on stay as they were.  Returns QEV_OK (0), or
 * QEV_ERR_OPENING_FILES (-4) while no data set can be opened (*format is
 * then 0; *release is written all the same). */
QEV_API long QevDataInfo(long *release, long *format);

/* ------------------------------------------------------------------------
 * Engine options: 0 at load; no native method writes them.  Set them before
 * the first engine call, or while no other thread calls the library (see
 * Threads above); the library reads them under its lock.
 * ------------------------------------------------------------------------ */
QEV_API extern long transaction;      /* 1: keep the state's data set, plain keys */
QEV_API extern long flipKey;          /* swaps which data set gets +100000 keys */
QEV_API extern long prevDataset;      /* slot a +100000 key switches to */
QEV_API extern long testNumbers;      /* synthetic test branches, IBANs, cards */
QEV_API extern long returnValid;      /* validation results (account flow) */
QEV_API extern long noRollValidation; /* roll numbers (account flow) */

/* ------------------------------------------------------------------------
 * Texts of codes
 * ------------------------------------------------------------------------ */

/* The message of an engine result code: "" for 0, 1 and -6, for example
 * "No Matching Records Found" for -2, "Unexpected Error" for a code without
 * one.  A constant string; needs no data set; takes no lock (safe from any
 * thread, beside sessions).  The names and messages every host shares are
 * in qevbank_vocabulary.h. */
QEV_API const char *ResultText(long code);

/* The name of a card type that ValidateCard reports, for example "Visa" for
 * 2; "Unrecognised Card" for any other (4 included).  A constant string;
 * takes no lock. */
QEV_API const char *CardText(long cardType);

/* ------------------------------------------------------------------------
 * Data updates
 * ------------------------------------------------------------------------ */

/* Results of ApplyUpdate: the package was installed; there is no package
 * (nothing happens); the package is damaged or could not be written
 * (nothing of it was installed and its release was not recorded). */
#define QEV_UPDATE_INSTALLED 1
#define QEV_UPDATE_NO_PACKAGE (-1)
#define QEV_UPDATE_DAMAGED (-3)
/* Refusals of an update package once a public key is set (SetUpdatePublicKey):
 * nothing of the package was installed and the data set keeps answering. */
#define QEV_UPDATE_UNSIGNED (-25)      /* the package carries no signature */
#define QEV_UPDATE_UNTRUSTED_KEY (-26) /* signed by a key that is not set */
#define QEV_UPDATE_BAD_SIGNATURE (-27) /* the signature does not match its bytes */
#define QEV_UPDATE_OLDER_RELEASE (-28) /* older than the recorded release */
/* SetUpdatePublicKey: the text is not a public key as qevpack keygen writes. */
#define QEV_UPDATE_BAD_KEY (-29)
/* ApplyUpdate: the install could neither finish nor put the old files back
 * (a rename or a folder sync kept failing); its journal is in the folder,
 * and the next open or install, in any process, completes it in the
 * direction the journal records.  Until then no process opens the folder's
 * files (they answer QEV_ERR_OPENING_FILES). */
#define QEV_UPDATE_PENDING (-30)

/* Pins a public key that update packages must be signed with.  `key` is the
 * text of a public-key file as "qevpack keygen" writes it: 64 hexadecimal
 * digits (either case), blanks and a newline around them allowed.  Returns 0
 * when the key is accepted (a key already set is accepted again and changes
 * nothing), or QEV_UPDATE_BAD_KEY (-29) for any other text or a NULL pointer;
 * a refused key leaves the keys already set as they were.
 *
 * Keys add up, so that keys can be rotated: an app that sets both the old and
 * the new key accepts packages signed by either.  Once any key is set, every
 * install must be signed by one of the keys set; any other package is
 * refused (QEV_UPDATE_UNSIGNED, QEV_UPDATE_UNTRUSTED_KEY,
 * QEV_UPDATE_BAD_SIGNATURE) and nothing of it is installed.  While no key is
 * set, packages install without a check.  Keys last until the process ends
 * and cannot be removed; set them before the first install.  Safe from any
 * thread; needs no data set. */
QEV_API long SetUpdatePublicKey(const char *key);

/* Whether the offered release should be installed: 1 when the release
 * recorded in VQDir ("vqrelease.qev") is older, or there is none (no record,
 * one shorter than 4 bytes, or one that is not a regular file); 1 when
 * rollBack is 1 and the recorded release differs; 0 otherwise.  Finishes an
 * interrupted install first, as opening the data set does, unless an
 * install (in any process) is running. */
QEV_API long NeedDataUpdate(long newVersion, long rollBack);

/* Installs the update package VQDir + "update.tmp".
 *
 * The whole install holds the folder's lock (see "Several processes on one
 * data folder" above): an install in another process waits for it.  First
 * an install that was interrupted (the process died) is finished, and
 * the staged files an install that died earlier left are removed: files of
 * the data folder whose names end in ".upd" or ".bak" are the engine's.
 * Then the whole package is read into memory and checked; a refused package
 * changes no file and leaves the data set open and answering.  The package is
 * damaged when it ends anywhere but where an entry would begin (or, for a
 * package that promises its end marker, as qevpack's and every signed one
 * do, anywhere before that marker: a package cut short), when an
 * entry's name is not a plain file name of 1 to 251 bytes (no '/', '\' or
 * NUL, not "." or "..", not the engine's own "update.tmp", "vqrelease.qev"
 * or "vqupdate.jnl", not ending in ".upd" or ".bak", not twice in the
 * package, not an existing folder, link or other non-regular file), when a
 * location is longer than 254 bytes, when it carries only one of "bacs.qev"
 * and "bacsi.qev", when a chunk does not inflate to exactly its size, or when
 * it breaks a size cap (1 MiB a chunk, 256 MiB a file, 512 MiB in all, a
 * package file of 256 MiB).  Once a public key is set (SetUpdatePublicKey)
 * the package must also be signed by a set key and its release must not be
 * older than the recorded one (or, in a folder that records none yet, than
 * the release the installed pair was compiled as: qevbuild compile
 * --release stamps it into the pair), unless rollBack is 1.
 *
 * Then every data set is closed, each file of the package is written beside
 * its target and synced, a journal is written, the old files are kept aside
 * and the new ones and the release record renamed into place, the folder
 * synced, and the old files removed.  A package that carries "bacs.qev"
 * and "bacsi.qev" without a search index removes the folder's old index
 * ("bacsx.qev") in the same step.  A failure on the way puts every old
 * file back; an install cut short by the death of the process is finished at
 * the next open or install, in any process, so the folder holds either every
 * old file or every new one.  The next engine operation opens the data set
 * afresh.  "update.tmp" is left in place.
 *
 * Returns:
 *   QEV_UPDATE_INSTALLED (1)  the new files and the release are in place
 *       and durable (also for a package without entries, which records its
 *       release);
 *   QEV_UPDATE_NO_PACKAGE (-1)  "update.tmp" (or the data folder) cannot be
 *       opened, or is not a regular file (a FIFO included): nothing happens;
 *   QEV_UPDATE_DAMAGED (-3)  the package is damaged or too large,
 *       "vqrelease.qev" is there but is not a regular file, or a file could
 *       not be written: the old files are in place;
 *   QEV_UPDATE_PENDING (-30)  the install could neither finish nor put the
 *       old files back (renames or folder syncs kept failing): its journal
 *       is in the folder, the next open or install in any process completes
 *       it in the direction the journal records, and until then the folder
 *       opens nowhere (QEV_ERR_OPENING_FILES);
 *   QEV_UPDATE_UNSIGNED (-25), QEV_UPDATE_UNTRUSTED_KEY (-26),
 *   QEV_UPDATE_BAD_SIGNATURE (-27)  with a key set, checked before anything
 *       else: refused, nothing changes;
 *   QEV_UPDATE_OLDER_RELEASE (-28)  with a key set, a well-formed package
 *       older than the recorded release and rollBack not 1: refused,
 *       nothing changes. */
QEV_API long ApplyUpdate(long rollBack);

/* ApplyUpdate(0): a package older than the recorded release is refused when
 * a key is set. */
QEV_API long nativeApplyUpdate(void);

/* ------------------------------------------------------------------------
 * Record codec
 * ------------------------------------------------------------------------ */

/* Decodes the crushed text of `lngLen` stored bytes at `strSrc` into a
 * NUL-terminated text at `strDest`, without leading or trailing spaces.
 * `strDest` must hold (lngLen / 3 + 1) * 4 + 1 characters (109 for the
 * longest field of 79 bytes); a `lngLen` above 255 is treated as 255.
 * Trailing 0x20 bytes of the source are padding and decode to nothing. */
QEV_API void bitUncrush(const char *strSrc, char *strDest, long lngLen);

/* ------------------------------------------------------------------------
 * String primitives.  All work in place; none allocates.  A null pointer
 * is returned unchanged.
 * ------------------------------------------------------------------------ */

/* Removes trailing spaces (only 0x20); returns s. */
QEV_API char *RTrim(char *s);
/* Removes leading spaces by moving the text to the front; returns s. */
QEV_API char *LTrim(char *s);
/* LTrim then RTrim; returns s. */
QEV_API char *Trim(char *s);
/* Converts a-z to A-Z, every other byte unchanged; returns s. */
QEV_API char *ToUpper(char *s);
/* Display capitalisation of the first `size` characters of s (size at most
 * 255; a larger one is taken as 255, a negative one as 0): words start with a
 * capital, "of", "and" and "the" stay small inside a name, Mc, Roman
 * numerals, PO Box, DIY, TSB, UK, GB, PLC and TV are fixed.  Returns s. */
QEV_API char *Capitalise(char *s, long size);
/* Deletes every space, closing the gaps; returns s. */
QEV_API char *RemoveSpaces(char *s);
/* Replaces every character that is neither letter nor digit by a space;
 * the length does not change.  Returns r. */
QEV_API char *RemovePunctuation(char *r);
/* `first` receives the text of `str` before its first space (at most 255
 * characters), `rest` what follows that space and any further spaces.
 * `rest` may be the same buffer as `str`.  Returns first. */
QEV_API char *GetFirstWord(char *first, char *rest, char *str);
/* If *s opens a quotation (" or ') or a bracket "(", blanks its partner. */
QEV_API void removeMatchingChar(char *s);
/* Upper-cases an address line and strips the punctuation around it:
 * (HIGH ST) becomes HIGH ST.  Works on at most 254 characters. */
QEV_API void Cleanup(char *r);

/* ------------------------------------------------------------------------
 * Record positioning and presentation
 * ------------------------------------------------------------------------ */

/* Presented records: fixed-width, space-filled character fields without
 * terminators; a text shorter than its field is left-aligned.  Dates are
 * DD/MM/YYYY, codes zero-padded, texts in display capitals. */

/* The current branch. */
typedef struct BankRec {
  long RecNo; /* record key: hand it to JumpToRecord to come back */
  char SortCode[6];
  char BankBIC[8];
  char BranchBIC[3];
  char SubBranchSuffix[2];
  char ShortBranchTitle[27];
  char CentralBankCountryCode[2];
  char SupervisoryBody[1];
  char DeletedDate[10];
  char BranchTypeIndicator[1];
  char MainBranchSortCode[6];
  char MajorLocationName[30];
  char MinorLocationName[30];
  char BranchName[35];
  char BranchName2[35];
  char FullBranchTitle[105];
  char OwnerBankShortName[20];
  char OwnerBankFullName[70];
  char OwnerBankCode[4];
  char Property[65];
  char Street[60];
  char Locality[60];
  char Town[30];
  char County[30];
  char Postcode[8];
  char STDCode[5];
  char Phone[8];
  char FaxSTDCode[5];
  char Fax[8];
  char CountryIndicator[1]; /* "I" Irish, "U" UK */
  char StdCode2[5];
  char Phone2[8];
  char Reserved[23];
} BankRec;

/* The branch in the BACS scheme. */
typedef struct BACSRec {
  char Status[1];
  char LastChange[10];
  char ClosedClearing[10];
  char RedirectedFromFlag[1];
  char RedirectedToSortCode[6];
  char SettlementBankCode[4];
  char SettlementBankShortName[20];
  char SettlementBankFullName[70];
  char SettlementSection[2];
  char SettlementSubSection[2];
  char HandlingBankCode[4];
  char HandlingBankShortName[20];
  char HandlingBankFullName[70];
  char HandlingBankStream[2];
  char AccountNumberedFlag[1]; /* "1" or "0" */
  char DDIVoucherFlag[1];      /* "1" or "0" */
  char AllowedDirectDebits[1];
  char AllowedBankGiroCredits[1];
  char AllowedBuildingSocietyCredits[1];
  char AllowedDividendInterestPayments[1];
  char AllowedDirectDebitInstructions[1];
  char AllowedUnpaidChequeClaims[1];
  char Reserved[10];
} BACSRec;

/* The branch in CHAPS: P fields sterling, E fields euro. */
typedef struct CHAPSRec {
  char PStatus[1];
  char PLastChange[10];
  char PClosedClearing[10];
  char PSettlementBankCode[3];
  char PSettlementBankShortName[20];
  char PSettlementBankFullName[70];
  char EStatus[1];
  char ELastChange[10];
  char EClosedClearing[10];
  char EEuroRoutingBICBank[8];
  char EEuroRoutingBICBranch[3];
  char ESettlementBankCode[3];
  char ESettlementBankShortName[20];
  char ESettlementBankFullName[70];
  char EReturnIndicator;
  char Reserved[10];
} CHAPSRec;

/* The branch in the Cheque and Credit Clearing. */
typedef struct CCCCRec {
  char Status[1];
  char LastChange[10];
  char ClosedClearing[10];
  char SettlementBankCode[3];
  char SettlementBankShortName[20];
  char SettlementBankFullName[70];
  char DebitAgencySortCode[6];
  char ReturnIndicator;
  char GBNIIndicator;
  char Reserved[9];
} CCCCRec;

/* The branch in Faster Payments (spaces in a data set without an extension
 * area). */
typedef struct FPSRec {
  char Status[1];
  char LastChange[10];
  char ClosedClearing[10];
  char RedirectedFromFlag[1];
  char RedirectToSortCode[6];
  char SettlementBankConnection[2];
  char SettlementBank[4];
  char SettlementBankShortName[20];
  char SettlementBankFullName[70];
  char HandlingBankConnection[2];
  char HandlingBank[4];
  char HandlingBankShortName[20];
  char HandlingBankFullName[70];
  char AccountNumberedFlag[1]; /* "1", "0" or space */
  char AgencyType[1];
  char reserved[40];
} FPSRec;

/* Makes the record with key `recPos` the current record (a key is the record
 * number; 100000 is added for a data set other than the default).  Returns
 * 0, QEV_ERR_NO_MATCH (-2) for a key outside the file, or
 * QEV_ERR_OPENING_FILES (-4).  Search cursors are left as they were, so a
 * following GetNext continues the earlier search.  With testNumbers set, a
 * key of 200000 or more beyond the file gives 0 and a test branch. */
QEV_API long JumpToRecord(long recPos);

/* Fills *bankRecord from the current record (of the last search step or
 * jump); reads no file and always returns 0.  Before any record was found it
 * presents the zero record: spaces, OwnerBankCode "0000", CountryIndicator
 * "U". */
QEV_API long GetBankRecord(BankRec *bankRecord);

/* Fill the scheme records of the current record; each returns 1.  Settlement
 * and handling bank names come from the record (the owning bank) or from the
 * data set's bank-code index. */
QEV_API long GetBACSRecord(BACSRec *BACSRecord);
QEV_API long GetCHAPSRecord(CHAPSRec *CHAPSRecord);
QEV_API long GetCCCCRecord(CCCCRec *CCCCRecord);
QEV_API long GetFPSRecord(FPSRec *FPSRecord);

/* Writes the display form of a stored dialling code into strDest (at least
 * 24 bytes): 20 gives "020", -353 gives "353"; a text longer than six
 * characters is split after its fourth by a space. */
QEV_API void STD(long lSTD, char *strDest);

/* (end of Record positioning and presentation) */

/* ------------------------------------------------------------------------
 * Search
 * ------------------------------------------------------------------------ */

/* Search flags: first only (of consecutive records with one sort code only
 * the first can match); the rest of the value is the BACS-status filter. */
#define QEV_SEARCH_FIRST_ONLY 16
#define QEV_SEARCH_NOT_STATUS_I 1 /* leave out branches whose BACS status is I */
#define QEV_SEARCH_ONLY_STATUS_I 2 /* only branches whose BACS status is I */

/* Starts a search and discards the previous one.  details: the request.  When
 * its lookup string is present (first character neither a space nor the
 * end) the search is built from it alone: directives S=, P=, C= (bank BIC),
 * R= (branch BIC), N= (branch name), B= (bank name), T= (town) and #=
 * (telephone); an extra part before a comma (a directive, or free text);
 * otherwise the text is tried as sort code, postcode, bank name, town,
 * dialling code, branch name and bank BIC in turn.  Otherwise its separate
 * fields are searched.  A value longer than its field is cut to the field's
 * width.  flags (null reads as 0): QEV_SEARCH_FIRST_ONLY plus a status
 * filter.  Returns 0 (the branch found is the current record: present it
 * with GetBankRecord and the scheme getters), QEV_SEARCH_MORE (5: a request
 * given as fields examined 1,001 candidates without a match; call
 * BankGetNext to go on), QEV_ERR_NO_MATCH (-2; also for a null details),
 * QEV_ERR_OPENING_FILES (-4: details untouched) or QEV_ERR_LOOKUP_STAR
 * (-10: the lookup string is "*").  Writes back into *details the request as
 * the search ran it: fields set from the lookup string, postcode in written
 * form, names as their wildcard comparison keys, telephone without spaces,
 * sort code without separators (the first four characters of lookup are
 * upper-cased in every case but -4).  Any other result than 0 leaves the
 * current record of the previous search in place. */
QEV_API long BankGetFirst(SearchRec *details, long *flags);

/* BankGetFirst(details, flags 1): branches with BACS status I left out. */
QEV_API long GetFirst(SearchRec *details);

/* The next result of the search BankGetFirst started (call it only after a
 * result of 0 or 5).  Returns 0 (the next branch is the current record),
 * QEV_SEARCH_MORE (5: 1,001 failing candidates, or a bank-name search that
 * goes on as a town found nothing on its first attempt; call again),
 * QEV_ERR_NO_MATCH (-2: the replacing postcode of a postcode search found
 * nothing), QEV_ERR_NO_MORE (-6: no further results) or
 * QEV_ERR_OPENING_FILES (-4).  A postcode search goes on with the postcode's
 * replacement after its own branches; a bank name from the lookup cascade
 * goes on with the same text as a town. */
QEV_API long BankGetNext(void);

/* The same as BankGetNext. */
QEV_API long GetNext(void);

/* The first sort code that sortCode (6 digits, or 8 characters with "-" or
 * " " after the second and fourth digit) is redirected to.  Returns 0 and
 * writes the six target digits over the first six characters of sortCode
 * (a seventh and eighth character become spaces; no terminator is written),
 * QEV_ERR_NO_MORE (-6: no redirect; text untouched), QEV_ERR_NO_MATCH (-2:
 * not a sort code, or null; text untouched) or QEV_ERR_OPENING_FILES (-4).
 * Reads no branch record and leaves the current record and the search as
 * they are. */
QEV_API long GetFirstRedirect(char *sortCode);

/* The next redirect target of the sort code GetFirstRedirect looked up:
 * returns 0 and writes it as GetFirstRedirect does (nothing for a null
 * sortCode), QEV_ERR_NO_MORE (-6: no further target) or
 * QEV_ERR_OPENING_FILES (-4). */
QEV_API long GetNextRedirect(char *sortCode);

/* Wildcard comparison: 1 when the subject str2a matches the pattern str1a,
 * else 0.  Both are trimmed (at most 255 characters count; null reads as
 * empty).  An empty pattern matches everything.  A leading * leaves the
 * front open (tried on the subject shifted left up to its first space), a
 * trailing * the end; an interior * stands for one or more characters, ?
 * for one, # for one digit, and a trailing ^ for the end of the subject.
 * LON matches LONDON, *ND* and L*D match LONDON.  Needs no data set;
 * changes neither argument. */
QEV_API int LikeComp(const char *str1a, const char *str2a);

/* (end of Search) */

/* ------------------------------------------------------------------------
 * Account validation
 * ------------------------------------------------------------------------ */

/* The building-society details of a sort code, presented: space-filled
 * character fields without terminators. */
typedef struct BuildingSocietyRec {
  char buildingSociety[1];   /* "Y" a building society, "N" not */
  char requireRollNumber[1]; /* "Y" it uses roll numbers, "N" it does not */
  char buildingSocietyName[70];
  char accountNumber[5][8];  /* listed account numbers; 8 spaces for none */
  char debits[1];            /* "N", "Y", "D", "O" or a space */
  char fundsApplied[3];      /* "3  ", "3/4", "4  " or spaces */
  char reserved[50];         /* never written */
} BuildingSocietyRec;

/* The building-society details of the current branch record (of the last
 * search step or jump).  buildingSocietyRecord: out; the caller clears it
 * first, because only these fields are written.  Returns 1 when the branch's
 * sort code lies in a range of the data set's building-society table: every
 * field but `reserved` is filled (the name falls back to the owner bank's
 * full name when the row has none).  Returns 0 otherwise, and also before
 * any data set was opened: the first four characters become "N" and three
 * spaces and nothing else is written.  Runs no operation frame: it opens no
 * data set and works on the one the engine state is attached to.  A null
 * pointer writes nothing. */
QEV_API long GetBuildingSocietyRecord(BuildingSocietyRec *buildingSocietyRecord);

/* Account validation.  Buffers: the callers' texts are at most 255
 * characters; sortCode needs room for 9 bytes and accountNo for 13 (the
 * validation writes 8 and 12 characters and a terminator there at most),
 * iban and countryName for 256.  flags, typeOfAccountCode and
 * needRollNumber may be null (read as 0, results dropped).
 *
 * Results: QEV_OK (0) valid; QEV_CANNOT_TEST (1) the sort code has branches
 * but its accounts cannot be tested (0 when returnValid is set);
 * QEV_ERR_NO_MATCH (-2) no branch record of the sort code, or none of the
 * kind flags asks for; QEV_ERR_OPENING_FILES (-4); QEV_ERR_SORT_CODE (-13)
 * not six digits (12-34-56 and 12 34 56 are accepted); QEV_ERR_ACCOUNT (-14)
 * malformed, failing its modulus check, or not one of a building society's
 * listed accounts; QEV_ERR_ROLL_NUMBER (-21) a roll number required and
 * missing, or invalid.  The first failing step decides: -4, -13, -2, -14
 * from the form, then the checks, then -21.
 *
 * The validation runs a sort-code search: afterwards the current record is
 * the validated sort code's branch (the first one, or with only Irish
 * records asked for the last), replacing any search under way. */

/* Validates sortCode and accountNo, and rollNumber (its first 20
 * characters, trimmed; may be empty; not changed) for building societies.
 * flags: in QEV_ACC_UK (1) UK branches only, QEV_ACC_IRISH (2) Irish
 * branches only, anything else either, plus QEV_ACC_NO_ROLL_NUMBERS (64) to
 * switch roll-number handling off (as noRollValidation does); out (once the
 * branches were found) QEV_ACC_UK only UK branch records, QEV_ACC_IRISH only
 * Irish, QEV_ACC_UK_AND_IRISH (3) both.  *typeOfAccountCode: the account type some account forms carry (bank
 * code 6 prefixes, bank code 21 suffixes), else 0.  *needRollNumber: 0 no
 * roll number involved, -1 one was given but is not used (not a society
 * with roll numbers, or handling off), 1 required and missing (-21), 2 given
 * to a society that uses them.  Once the account form is accepted the
 * normalised sort code is written over the first 6 characters of sortCode
 * (a 7th and 8th become spaces) and the 8 normalised account digits over
 * the first 8 of accountNo (its 9th to 12th become spaces; a shorter text
 * is ended after the 8 digits).  A 9-digit account of some banks moves its
 * first digit into the sixth sort-code digit. */
/* The flags of ValidateAcc2 and ValidateAcc3 (and ValidateAcc). */
#define QEV_ACC_UK 1             /* in: UK branches only; out: only UK records */
#define QEV_ACC_IRISH 2          /* in: Irish branches only; out: only Irish */
#define QEV_ACC_UK_AND_IRISH 3   /* out: both */
#define QEV_ACC_NO_ROLL_NUMBERS 64 /* in, added: roll-number handling off */

QEV_API long ValidateAcc2(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode,
                          const char *rollNumber, long *needRollNumber);

/* ValidateAcc2 without a roll number; a result of -21 is returned as 0. */
QEV_API long ValidateAcc(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode);

/* ValidateAcc with flags 1: Irish-only sort codes give -2. */
QEV_API long ValidateAccount(char *sortCode, char *accountNo, long *typeOfAccountCode);

/* ValidateAccount without the account type. */
QEV_API long ValidAccount(char *sortCode, char *accountNo);

/* ValidateAcc2 with IBANs.  iban: in/out, empty or null for none.  A
 * supplied IBAN (spaces allowed after its first character; a leading one is
 * not trimmed) must have correct check digits, 02 to 98
 * (QEV_ERR_IBAN, -22), a country in the data set's table
 * (QEV_ERR_IBAN_COUNTRY, -23), the country's length and character pattern
 * (-22), and embed the sort code and account number given (each, when
 * given, must occur in the IBAN's part: QEV_ERR_IBAN_MISMATCH, -24); a
 * sortCode or accountNo that is empty or starts with a space is filled from
 * the IBAN (8 and 12 characters, space-filled).  The IBAN is then rewritten
 * in groups of four, *typeOfAccountCode gets its account-type part and
 * countryName (256 bytes) the country's name.  An IBAN of a country other
 * than GB and IE ends there: result 0, *needRollNumber 0, rollNumber emptied
 * (it must then be writable).  Otherwise the result is ValidateAcc2's; on 0
 * or 1 countryName becomes "Ireland" (flags 2) or "United Kingdom" and iban
 * the account's IBAN "CC00 BBBB SSSS SSAA AAAA AA" with its check number,
 * the bank code from the branch's BIC or its owner bank's name; a branch
 * with neither leaves iban as it was. */
QEV_API long ValidateAcc3(long *flags, char *sortCode, char *accountNo, long *typeOfAccountCode, char *rollNumber,
                          long *needRollNumber, char *iban, char *countryName);

/* (end of Account validation) */

/* ------------------------------------------------------------------------
 * Card validation
 * ------------------------------------------------------------------------ */

/* Validates a payment-card number and its expiry date against the card
 * number ranges of the data set.  revisionID: the caller's interface
 * revision; QEV_CARD_REVISION_NO_NUMBER_TESTS (130) turns off the
 * check-digit and length tests.  cNumber: the
 * card number, of which the first 30 characters are read, trimmed and
 * stripped of spaces (null reads as empty).  eDate: the expiry as MM/YY, of
 * which the first 5 characters are read; empty or null for none.  Returns the
 * card-type code of the group whose range first holds the number's first six
 * digits (QEV_CARD_*: 1 Mastercard, 2 Visa, 3 American Express, 5 Visa
 * Debit, 6 UK Electron, 7 Visa Purchasing, 8 UK Maestro, 9 International
 * Maestro, 10 Solo and Maestro, 11 JCB, 12 Charities Aid Foundation, 13
 * MasterCard Debit), or QEV_ERR_OPENING_FILES (-4: no data set, or it has no card table),
 * QEV_ERR_EXPIRY (-15), QEV_ERR_EXPIRED (-16), QEV_ERR_CARD_NUMBER (-18:
 * check digit, or a length the group does not permit) or QEV_ERR_CARD_TYPE
 * (-20: no range holds the number).  Expiry rules use the local date; a card
 * that expires this month is accepted.  Writes nothing back. */
/* Card-type codes of ValidateCard (the data set's table gives them; 4 has no
 * name of its own), and the revision that turns off the number tests. */
#define QEV_CARD_MASTERCARD 1
#define QEV_CARD_VISA 2
#define QEV_CARD_AMERICAN_EXPRESS 3
#define QEV_CARD_TYPE_4 4
#define QEV_CARD_VISA_DEBIT 5
#define QEV_CARD_UK_ELECTRON 6
#define QEV_CARD_VISA_PURCHASING 7
#define QEV_CARD_UK_MAESTRO 8
#define QEV_CARD_INTERNATIONAL_MAESTRO 9
#define QEV_CARD_SOLO_AND_MAESTRO 10
#define QEV_CARD_JCB 11
#define QEV_CARD_CHARITIES_AID_FOUNDATION 12
#define QEV_CARD_MASTERCARD_DEBIT 13
#define QEV_CARD_REVISION_NO_NUMBER_TESTS 130

QEV_API long ValidateCard(long revisionID, const char *cNumber, const char *eDate);

/* ValidateCard with revision 2, its card type folded into a class: 1
 * (Mastercard), 2 (Visa, Visa Debit, UK Electron, Visa Purchasing), 3
 * (American Express), 4 (type 4, UK Maestro).  Other card types give
 * QEV_ERR_CARD_NUMBER (-18); error codes pass through (-4, -15, -16, -18,
 * -20).  issueNo is not used.  Writes nothing back. */
QEV_API long ValidCard(const char *cNumber, const char *eDate, long issueNo);

/* 1 when every character of cardNumber is a digit and its Luhn check-digit
 * sum is a multiple of 10 (the empty text passes); 0 otherwise and for null.
 * Needs no data set.  Writes nothing. */
QEV_API long luhnCheck(const char *cardNumber);

/* (end of Card validation) */

/* ------------------------------------------------------------------------
 * Name normalisation
 * ------------------------------------------------------------------------ */

/* Comparison keys.  The text (at most its first 254 characters) is trimmed
 * and upper-cased; a compass letter at the front is spelled out (N WALES:
 * NORTHWALES); a leading THE and the word THE go; LIMITED becomes LTD, SAINT
 * ST, and & and + AND as words; one trailing PLC or LTD is cut; spaces,
 * punctuation and doubled letters go.  strDest receives the key: at most 255
 * characters and a NUL, never longer than the text plus 4 and 2 for each &
 * or +.  It may be the same buffer as strSrc.  A null strSrc gives "". */
/* The plain key, A-Z and 0-9 only: "The Royal Bank of Scotland plc" gives
 * ROYALBANKOFSCOTLAND. */
QEV_API void MakeCompare(const char *strSrc, char *strDest);
/* The wildcard key: as MakeCompare, but *, ?, # and ^ are kept. */
QEV_API void MakeWildCompare(const char *strSrc, char *strDest);
/* The wildcard key, as MakeWildCompare; returns its length (0 for an empty or
 * blank text). */
QEV_API long MakeCompareTruc(const char *strSrc, char *strDest);
/* Replaces the whole word searchStr1 by replaceStr1 (may be empty) in
 * passPhrase: at the front before a space, inside between spaces or before a
 * comma (which goes with the word), and at the end after a space.  The phrase
 * comes back upper-cased; a phrase that is the word alone is not changed.
 * When the replacement is longer than the word passPhrase needs room for the
 * grown phrase, at most 255 characters and a NUL (longer is cut). */
QEV_API void replaceWord(char *passPhrase, const char *searchStr1, const char *replaceStr1);
/* Trims str and spells out a compass letter N, E, W or S (either case) that
 * starts it before a space: "n wales" becomes "NORTH wales"; a leading "$"
 * stays in front.  str needs room for 4 more characters, at most 255 and a
 * NUL.  A text of fewer than 2 characters is not touched. */
QEV_API void qevCardinal(char *str);
/* Field filters.  Each trims strSrc in place and writes to strDest (room for
 * the trimmed text and a NUL, at most 255 characters are written); strDest
 * may be strSrc.  A null strSrc gives "". */
/* strSrc also upper-cased; strDest gets its digits: "1a 2-3" gives 123. */
QEV_API void onlyDigit(char *strSrc, char *strDest);
/* strDest gets strSrc without its spaces, case kept: "ab c d" gives abcd. */
QEV_API void noSpace(char *strSrc, char *strDest);
/* strSrc also upper-cased; strDest gets its letters A-Z and spaces, trimmed. */
QEV_API void onlyTextNoDigit(char *strSrc, char *strDest);
/* strSrc also upper-cased; strDest gets its A-Z, 0-9 and spaces, trimmed. */
QEV_API void onlyAlphaNumeric(char *strSrc, char *strDest);

/* (end of Name normalisation) */

/* ------------------------------------------------------------------------
 * Postcode utilities
 * ------------------------------------------------------------------------ */

/* A postcode in expanded fixed-width form: "SW1A 1AA" is "SW01A1AA", "N1 2AB"
 * is "N 01 2AB".  Its first 5 characters are the expanded outward code. */
typedef struct expandedPostcode {
  char Area[2];         /* area letters; one letter is followed by a space */
  char District[3];     /* two digits (0 before a single one), then the
                           district letter or a space */
  char Sector[1];       /* first character of the inward code */
  char UnitPostcode[2]; /* last two characters of the inward code */
  char null;            /* NUL: the record reads as an 8-character string */
} expandedPostcode;

/* Validates the postcode in `in` (its first 8 characters, any case) by the
 * shapes of UK outward codes and the inward-code letters.  Returns 1 when
 * valid and rewrites `in` in its written form: "sw1a 1aa" becomes "SW1A 1AA"
 * (8 bytes written, NUL-padded; no terminator at exactly 8 characters), an
 * outward code alone is padded with spaces to 4 ("N1  ").  Returns 0 for an
 * invalid postcode, and for GIR 0AA, leaving `in` as it was.  Unless the
 * text has fewer than 2 characters, `oc` (room for 5 characters and a NUL:
 * the first 8 characters split as "N1 2AB XYZ" gives "N1 2A") gets the
 * outward code padded to 4 and `ic` (room for 3 and a NUL) the inward code
 * or ""; either may be null. */
QEV_API int CheckPostcode(char *in, char *oc, char *ic);
/* Copies the upper-case postcode strSrc to strDest (room for the text and a
 * NUL, at most 255 characters written; may be strSrc) with digit-for-letter
 * slips at the front repaired: 0X1 1AA gives OX1 1AA, CRO 2AB gives CR0 2AB. */
QEV_API void cleanPostcode(const char *strSrc, char *strDest);
/* Rewrites the outward code s in place as its 5-character expanded form
 * (room for 5 characters and a NUL): N1 gives "N 01 ", SW1A gives "SW01A".
 * s is trimmed; a text of fewer than 2 characters is returned as it is then.
 * Returns s. */
QEV_API char *ExpandOutcode(char *s);
/* Fills *p with the expanded form of the postcode s (its first 8
 * characters).  Fields not found are spaces. */
QEV_API void ExpandPostcode(const char *s, expandedPostcode *p);
/* Writes the written form of the expanded postcode `source` to `dest`
 * (8 bytes, NUL-padded; no terminator at exactly 8 characters): SW01A1AA
 * gives "SW1A 1AA".  A text of fewer than 7 characters gives "". */
QEV_API void ContractPostcode(char *dest, const char *source);
/* Sector (room for 6 characters and a NUL) gets the expanded Outcode and the
 * first character of Incode: N1 and 2AB give "N 01 2". */
QEV_API void GetSectorCode(char *Sector, const char *Outcode, const char *Incode);
/* The unit number 0 to 399 of the two unit letters of an inward code
 * (incode[1] and incode[2]) in the order ABDEFGHJLNPQRSTUWXYZ; -1 when either
 * is missing or not one of those letters. */
QEV_API int GetUnitInt(const char *incode);
/* Writes the unit letters of unit number uInt (0 to 399) into incode[1] and
 * incode[2]; any other number writes nothing. */
QEV_API void GetUnitFromInt(char *incode, int uInt);
/* The number of a two-character mail code: 20 times (m[0] - '1') plus the
 * position of m[1] in ABDEFGHJLNPQRSTUWXYZ, or plus 21 when m[1] is not one
 * of them.  1A gives 0, 2A 20, 9Z 179.  A null m gives -1. */
QEV_API int mailcodeToInt(const char *m);
/* Writes the mail code of number i into m[0] and m[1] (no terminator):
 * 179 gives 9Z.  A negative i, or one whose first character would pass
 * byte 255, writes nothing. */
QEV_API void mailcodeFromInt(char *m, int i);

/* (end of Postcode utilities) */

/* ------------------------------------------------------------------------
 * Address clean-up and counties
 * ------------------------------------------------------------------------ */

/* Cleans the street text in the first `sz` characters of s (sz at most 254;
 * a larger one is taken as 254) and writes out its abbreviations: the line is
 * upper-cased and stripped of punctuation at both ends, "ST." and "SAINT"
 * at the start become ST, street types become full words (RD -> ROAD; ST,
 * LA and AVE not as the first word) and a compass letter N, S, E or W as the
 * last word becomes NORTH, SOUTH, EAST or WEST.  The result is written back
 * over the first sz characters, NUL-padded and without a terminator when it
 * fills them; the text after them is untouched.  "1 HIGH ST" becomes
 * "1 HIGH STREET".  Returns s. */
QEV_API char *CleanupStreet(char *s, int sz);
/* Capitalise(str, len), then the brand capitals IOM, TSB, HSBC, RBSI and AIB
 * (the first occurrence of each as a word of its own within the window:
 * "Iomega" keeps its letters) and a final "Cpu" as CPU. */
QEV_API void localCapitalise(char *str, long len);
/* Writes the full county name for the abbreviation `abbrev` into `full`
 * (CODOWN -> COUNTY DOWN), or `abbrev` itself (at most 255 characters) when
 * it is not a known abbreviation.  Exact and case-sensitive.  `full` holds
 * 256 characters and may be `abbrev`.  Returns full. */
QEV_API char *GetCountyFull(char *full, const char *abbrev);
/* Writes the preferred abbreviation of the full county name `full` into
 * `abbrev` (COUNTY ANTRIM -> CO ANTRIM), or `full` itself (at most 255
 * characters) when it is not a known county.  Exact and case-sensitive.
 * `abbrev` holds 256 characters and may be `full`.  Returns abbrev. */
QEV_API char *GetCountyAbbrev(char *abbrev, const char *full);
/* For one of the few large towns that have a fixed county (BIRMINGHAM,
 * EDINBURGH, GLASGOW, MANCHESTER, LIVERPOOL, NESTON, ELLESMERE PORT; exact
 * and case-sensitive), writes its county and that county's
 * abbreviation (empty when it has none) into `county` and `countyAbbr`, 32
 * characters each.  Any other town leaves both untouched.  Returns county. */
QEV_API char *GetNonPafCounty(char *county, char *countyAbbr, const char *town);

/* (end of Address clean-up and counties) */

/* ------------------------------------------------------------------------
 * Further text helpers
 * ------------------------------------------------------------------------ */


/* Texts read into a working copy are cut at 255 characters; an output named
 * "text" below holds 256.  A null pointer is returned unchanged (a null input
 * text counts as empty). */

/* Fills s with spaces from its first NUL up to position sz - 1 (characters
 * after that NUL too); writes no terminator.  A text of sz characters or more
 * is left as it is.  Returns s. */
QEV_API char *Pad(char *s, size_t sz);
/* Converts A-Z to a-z, every other byte unchanged; returns s. */
QEV_API char *ToLower(char *s);
/* `last` receives the text after the last space of `str`, `rest` the text
 * before it without the spaces before the last word; a text without a space
 * is all `last` and an empty `rest`.  Outputs may be `str`.  Returns last. */
QEV_API char *GetLastWord(char *last, char *rest, const char *str);
/* Splits a trailing number off `str`: `num` receives the text after its last
 * letter, leading spaces skipped, and `rest` the text up to that letter
 * (FLAT 12 -> 12 and FLAT; A1B2 -> 2 and A1B).  A text that ends in a letter
 * gives an empty `num` and all of it in `rest`.  Returns num. */
QEV_API char *GetTrailingNumber(char *num, char *rest, const char *str);
/* Makes every run of spaces one space (leading and trailing runs too);
 * returns s. */
QEV_API char *RemoveExtraSpaces(char *s);
/* Replaces every byte below 32 and every byte of 128 and above by a space
 * (DEL stays); returns r. */
QEV_API char *RemoveNonPrintable(char *r);
/* Turns the leading digits into spaces, then trims; returns r. */
QEV_API char *RemoveLeadingNumber(char *r);
/* Replaces every character that is neither letter, digit nor one of the
 * wildcards and markers * ? ^ ~ $ ! by a space. */
QEV_API void RemoveNonWildcardPunctuation(char *r);
/* Compares a and b as strcmp does (negative, 0, positive) after removing
 * punctuation and then spaces from copies; case counts. */
QEV_API int compareCharacters(const char *a, const char *b);
/* 0 when a and b, punctuation counting as a space, are equal or one edit
 * apart (one character extra, missing or changed, or two neighbours
 * swapped: SMITH matches SMYTH, SMIITH, SMTIH, SIMTH); -1 otherwise. */
QEV_API int compareApprox(const char *a, const char *b);
/* Adds inc to every byte of s, modulo 256, up to the terminator s had on
 * entry (a shifted byte may become NUL).  Returns s. */
QEV_API char *recode(char *s, char inc);
/* Front-coding of sorted upper-case lines, one call per line in order with
 * one `lastLine` buffer (256 characters, initially empty) on each side.
 * Both buffers hold 256 characters; lines are cut at 255.
 * compressLine: a line sharing l >= 2 leading characters with the last line
 * becomes the letter 'a' + l (l at most 25) and its text after them; other
 * lines are unchanged.  uncompressLine undoes it: a line starting with a
 * small letter is expanded from `lastLine`.  Lines starting with a small
 * letter cannot be coded.  lastLine becomes the plain line.  Both return
 * thisLine. */
QEV_API char *compressLine(char *thisLine, char *lastLine);
QEV_API char *uncompressLine(char *thisLine, char *lastLine);
/* The same as compressLine and uncompressLine. */
QEV_API char *replaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine);
QEV_API char *undoReplaceSameLeadingCharsWithAlphabetic(char *thisLine, char *lastLine);
/* A byte-coded variant that codes every line: the byte 20 + l (l the shared
 * length, at most 235) and the text after it; the coded line is cut at 255
 * characters.  Decoding takes a first byte below 20 (or an empty line) as a
 * plain line. */
QEV_API char *replaceSameLeadingCharsWithChar(char *thisLine, char *lastLine);
QEV_API char *undoReplaceSameLeadingCharsWithChar(char *thisLine, char *lastLine);
/* The character-class signature of s: a bit per letter present (A bit 0 to
 * Z bit 25, either case), bit 26 a space, bit 27 a digit, bit 29 other
 * printable ASCII, bit 30 any other byte.  0 for null. */
QEV_API long getSignature(const char *s);
/* Writes one character per set bit of sig into tranStr (31 characters): the
 * letters, then a space, 0, | and ! for bits 26, 27, 29 and 30; bits 28 and
 * 31 write nothing.  Bit 30's bytes have no printable member, so its mark
 * "!" is itself a bit-29 character.  "Hello, World 42" decodes to
 * "DEHLORW 0|".  Returns tranStr. */
QEV_API char *decodeSignature(long sig, char *tranStr);
/* Removes the spaces from `number` in place and writes its UK dialling code
 * into `std` (6 characters, cleared first): 3 characters for 02, 4 for 011x
 * and 01x1, otherwise 5.  Returns the code's length: 0 when the number does
 * not start with 0, and fewer than the rule says when the number is shorter
 * than its code. */
QEV_API int GetSTDCode(char *number, char *std);
/* `first` receives the text of `str` before its first comma (all of it when
 * there is none), `rest` the text after that comma with leading spaces
 * skipped.  Outputs may be `str`.  Returns first. */
QEV_API char *SplitFields(char *first, char *rest, const char *str);
/* Codes every run of five or more spaces in rec as a tab and the run's
 * length in decimal, with one more tab when a digit or a tab follows the
 * run.  For texts without tabs.  The text only shrinks.  Returns rec. */
QEV_API char *compressSpaces(char *rec);
/* Decodes compressSpaces: writes `source` into `dest` (256 characters; the
 * result is cut at 255) with each tab, its digits (at most five) and one tab
 * after them replaced by that many spaces.  Returns dest. */
QEV_API char *uncompressSpaces(char *dest, const char *source);

/* (end of Further text helpers) */

#ifdef __cplusplus
}
#endif

#endif /* QEVBANK_H */
