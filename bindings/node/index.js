'use strict';
// qevbank: the UK bank-branch directory, account, IBAN and card validation
// of libqevbank.  One Session per caller: open(dataDir) gives one.  Names,
// messages and reasons are the library's vocabulary (docs/results.md), field
// names its descriptor's, in camelCase.
const path = require('path');

const nativeDir = path.join(__dirname, 'native', `${process.platform}-${process.arch}`);
let binding;
try {
  binding = require(path.join(nativeDir, 'qevbank.node'));
} catch (e) {
  throw new Error(`qevbank: no native addon for ${process.platform}-${process.arch} in ${nativeDir} ` +
    `(build it with npm run build): ${e.message}`);
}

const vocabulary = binding.vocabulary();

/** An engine result code as an error: `code` is the code, `resultName` its name, `message` its text. */
class QevError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'QevError';
    this.code = code;
    this.resultName = resultName(code, 'search');
  }
}

const CALLS = { account: 1, card: 2, search: 4, update: 8 };

function callBit(call) {
  const bit = CALLS[call === undefined ? 'account' : call];
  if (bit === undefined) throw new TypeError("call must be 'account', 'card', 'search' or 'update'");
  return bit;
}

// The vocabulary's record of a code as `call` gives it (docs/results.md).
const UNEXPECTED = Object.freeze({ code: 0, name: 'UNEXPECTED', message: 'Unexpected Error', success: false });
function resultInfo(code, bit) {
  if (bit === CALLS.card && code > 0) code = 0;
  for (const r of vocabulary.results) if (r.code === code && (r.calls & bit)) return r;
  return UNEXPECTED;
}

/** The name of a result code ('ERR_SORT_CODE' for -13) as the call gives it: 'account' (the default), 'card', 'search' or 'update'. */
function resultName(code, call) {
  if (typeof code !== 'number') throw new TypeError('the code must be a number');
  return resultInfo(code, callBit(call)).name;
}

/** The message of a result code as the call gives it ('Valid' for 0). */
function resultMessage(code, call) {
  if (typeof code !== 'number') throw new TypeError('the code must be a number');
  return resultInfo(code, callBit(call)).message;
}

// The records of account and card codes, looked up once each.
function cached(bit) {
  const seen = new Map();
  return (code) => {
    let r = seen.get(code);
    if (r === undefined) {
      r = resultInfo(code, bit);
      seen.set(code, r);
    }
    return r;
  };
}
const accountInfo = cached(CALLS.account);
const cardInfo = cached(CALLS.card);

const reasons = vocabulary.reasons.map((r) => Object.freeze({ name: r.name, input: r.input, message: r.message }));
// By need + 1 (-1 to 2) and by flags (0 to 3): arrays, as an object keyed
// "-1" would turn every number looked up into a string.
const rollNumberStatus = [-1, 0, 1, 2].map((need) => vocabulary.rollNumberStatus[need]);
const branchRegion = [null, vocabulary.branchRegion[1], vocabulary.branchRegion[2], vocabulary.branchRegion[3]];

// The country names most answers carry come as numbers.
const countries = ['', 'United Kingdom', 'Ireland'];

// The account answer: the fields of docs/results.md, camel-cased.
function accountResult(result, sortCode, accountNo, iban, country, needRollNumber, accountType, flags, reason) {
  const info = accountInfo(result);
  const why = reasons[reason];
  return {
    result,
    resultName: info.name,
    valid: info.success,
    checked: result === 0,
    message: info.message,
    reason: why.name || null,
    reasonInput: why.input || null,
    reasonMessage: why.message,
    normalisedSortCode: sortCode,
    normalisedAccountNo: accountNo,
    accountIban: iban,
    countryName: typeof country === 'number' ? countries[country] : country,
    accountType,
    rollNumberStatus: rollNumberStatus[needRollNumber + 1],
    branchRegion: branchRegion[flags] || null,
  };
}

const cardTypes = new Map(vocabulary.cardTypes.map((t) => [t.code, t]));

function cardResult(result, reason) {
  const info = cardInfo(result);
  const why = reasons[reason];
  const type = result > 0 ? cardTypes.get(result) : undefined;
  return {
    result,
    resultName: info.name,
    valid: info.success,
    message: info.message,
    reason: why.name || null,
    reasonInput: why.input || null,
    reasonMessage: why.message,
    cardType: result > 0 ? result : null,
    cardTypeName: type ? type.name : null,
    cardName: result > 0 ? binding.cardText(result) : '',
  };
}

binding.setup({ QevError, accountResult, cardResult });
// The numbers of an account answer the addon gives as its IBAN: result,
// country, needRollNumber, accountType, flags and reason id.
const accountSlots = binding.accountSlots;

function rowError(i, what) {
  return new TypeError(`rows[${i}]: ${what}`);
}

// A row's optional text: undefined reads as "".
function optionalText(i, value, name) {
  if (value === undefined) return '';
  if (typeof value !== 'string') throw rowError(i, `${name} must be a string`);
  return value;
}

function closedError() {
  return new QevError(`${binding.resultText(-4)} (-4): the session is closed`, -4);
}

/**
 * One caller's engine over a data set: its own search and current branch on
 * a snapshot shared with every session of the folder.  Use it from the
 * thread (main or worker) that opened it; close it when done.
 */
class Session {
  #native;

  constructor(dataDir) {
    this.#native = new binding.NativeSession(dataDir);
  }

  // The native session; the same QevError for every call once closed.
  #live() {
    if (!this.#native) throw closedError();
    return this.#native;
  }

  validateAccount(sortCode, accountNo, options) {
    const answer = this.#live().validateAccount(sortCode, accountNo, options);
    if (typeof answer !== 'string') return answer;
    // The answer is its IBAN: its other texts are the strings given, its
    // numbers in the slots.
    const n = accountSlots;
    return accountResult(n[0], sortCode, accountNo, answer, n[1], n[2], n[3], n[4], n[5]);
  }

  validateIban(iban, options) { return this.#live().validateIban(iban, options); }

  validateCard(number, expiry, options) { return this.#live().validateCard(number, expiry, options); }

  search(query, options) { return this.#live().search(query, options); }

  /** The branch of a record key (a number) or of a sort code (a string: its first branch); null when none. */
  branch(recordKeyOrSortCode) { return this.#live().branch(recordKeyOrSortCode); }

  redirects(sortCode) { return this.#live().redirects(sortCode); }

  /**
   * Validates many accounts in one native call, on several engine sessions
   * at once: rows of [sortCode, accountNo, rollNumber?, iban?] or
   * { sortCode, accountNo, rollNumber?, iban? }; gives the answers of
   * validateAccount in the same order.
   */
  validateAccounts(rows, options) {
    const native = this.#live();
    if (!Array.isArray(rows)) throw new TypeError('rows must be an array');
    if (options !== undefined && (options === null || typeof options !== 'object' || Array.isArray(options))) {
      throw new TypeError('options must be an object');
    }
    const flags = options === undefined ? undefined : options.flags;
    // Every row's four texts, each ended by a NUL (the native side refuses a
    // text that holds one), in one string built by concatenation (the
    // fastest way V8 has to build it).
    let packed = '';
    for (let i = 0; i < rows.length; ++i) {
      const row = rows[i];
      let sortCode, accountNo, rollNumber, iban;
      if (Array.isArray(row)) {
        if (row.length < 2 || row.length > 4) throw rowError(i, 'a row array must hold 2 to 4 texts');
        // By index: destructuring would walk the array's iterator.
        sortCode = row[0];
        accountNo = row[1];
        rollNumber = row[2];
        iban = row[3];
      } else if (row !== null && typeof row === 'object') {
        ({ sortCode, accountNo, rollNumber, iban } = row);
      } else {
        throw rowError(i, 'a row must be an array or an object');
      }
      if (typeof sortCode !== 'string') throw rowError(i, 'sortCode must be a string');
      if (typeof accountNo !== 'string') throw rowError(i, 'accountNo must be a string');
      // Fewest pieces for the common row of two texts: each piece joined on
      // costs V8 a node of the string it builds.
      if (rollNumber === undefined && iban === undefined) packed += sortCode + '\0' + accountNo + '\0\0\0';
      else packed += sortCode + '\0' + accountNo + '\0' + optionalText(i, rollNumber, 'rollNumber') + '\0' +
        optionalText(i, iban, 'iban') + '\0';
    }
    const out = new Array(rows.length);
    if (rows.length === 0) return out;
    const { codes, texts } = binding.validateBatch(native, packed, rows.length, flags);
    // A text of the answer, from the texts where it ends; -1 and below are
    // codes (see batch.h of the addon).
    let at = 0;
    for (let i = 0, c = 0; i < rows.length; ++i, c += 9) {
      const row = rows[i];
      const array = Array.isArray(row);
      let sortCode, accountNo, country;
      if (codes[c + 5] < 0) {
        sortCode = array ? row[0] : row.sortCode;
      } else {
        sortCode = texts.substring(at, codes[c + 5]);
        at = codes[c + 5];
      }
      if (codes[c + 6] < 0) {
        accountNo = array ? row[1] : row.accountNo;
      } else {
        accountNo = texts.substring(at, codes[c + 6]);
        at = codes[c + 6];
      }
      const iban = texts.substring(at, codes[c + 7]);
      at = codes[c + 7];
      if (codes[c + 8] < 0) {
        country = countries[-1 - codes[c + 8]];
      } else {
        country = texts.substring(at, codes[c + 8]);
        at = codes[c + 8];
      }
      out[i] = accountResult(codes[c], sortCode, accountNo, iban, country, codes[c + 1], codes[c + 2], codes[c + 3],
        codes[c + 4]);
    }
    return out;
  }

  /** Closes the session and lets go of its data set; closing again does nothing. */
  close() {
    const native = this.#native;
    this.#native = null;
    if (native) native.close();
  }

  get closed() { return !this.#native; }
}

/** Opens a session on the data set of a folder; throws a QevError (-4) when none opens there. */
function open(dataDir) {
  return new Session(dataDir);
}

/**
 * Installs the update package "update.tmp" of a folder, as the C API's
 * qev_apply_update2 does: the folder's lock, the checks and the keys; every
 * session on the folder, in this process or another, moves to the new data
 * set at its next search, jump or validation.  Options: publicKeys, keys
 * (the text of qevpack keygen's .pub files) that packages must be signed
 * with, added to those set before (keys are process-wide and add up; once
 * one is set, unsigned packages are refused); rollBack, true to let a signed
 * package install a release older than the recorded one.  Returns
 * { result, resultName, installed, message }; throws a TypeError for a
 * malformed key.
 */
function applyUpdate(folder, options = {}) {
  if (typeof folder !== 'string') throw new TypeError('folder must be a string');
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  const { publicKeys = [], rollBack = false, ...rest } = options;
  const unknown = Object.keys(rest);
  if (unknown.length) throw new TypeError(`applyUpdate: unknown option ${unknown[0]}`);
  if (!Array.isArray(publicKeys)) throw new TypeError('publicKeys must be an array of key texts');
  if (typeof rollBack !== 'boolean') throw new TypeError('rollBack must be a boolean');
  for (const key of publicKeys) {
    if (typeof key !== 'string') throw new TypeError('a public key must be a string');
    if (binding.setUpdatePublicKey(key) !== 0) throw new TypeError('not a public key as qevpack keygen writes one');
  }
  const code = binding.applyUpdate(folder, rollBack);
  const info = resultInfo(code, CALLS.update);
  return { result: code, resultName: info.name, installed: code === 1, message: info.message };
}

// The result codes and card types by name.
const Result = Object.freeze(Object.fromEntries(vocabulary.results.map((r) => [r.name, r.code])));
const CardType = Object.freeze(Object.fromEntries(vocabulary.cardTypes.map((t) => [t.name, t.code])));

module.exports = {
  open,
  applyUpdate,
  Session,
  QevError,
  Result,
  CardType,
  /**
   * The presented fields of a branch, from the library's descriptor: group
   * ('branch', 'bacs', 'chaps', 'chapsEuro', 'cccc', 'fps'), name (the
   * property in its group), column (the canonical flat name, 'fps_status'),
   * record and member (of the C record), width and kind.
   */
  fields: Object.freeze(vocabulary.fields.map((f) => Object.freeze(f))),
  /** Every reason a validation can give, by name ('missing' once per input). */
  reasons: Object.freeze(reasons.slice(1)),
  resultName,
  resultMessage,
  sampleDataDir: path.join(__dirname, 'sample'),
  version: binding.version(),
  /** The engine's own text of a code ("" for 0, 1 and -6), as the Java Engine's errorText. */
  resultText: binding.resultText,
  cardText: binding.cardText,
  // Account validation flags: in, 1 UK and 2 Irish branches only, 64 roll
  // numbers off.
  ACC_UK: 1,
  ACC_IRISH: 2,
  ACC_UK_AND_IRISH: 3,
  ACC_NO_ROLL_NUMBERS: 64,
  // Search flags: the first branch of each sort code only, and a BACS-status
  // filter (leave out, or keep only, branches of status I).
  SEARCH_FIRST_ONLY: 16,
  SEARCH_NOT_STATUS_I: 1,
  SEARCH_ONLY_STATUS_I: 2,
};
