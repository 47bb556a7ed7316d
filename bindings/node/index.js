'use strict';
// qevbank: the UK bank-branch directory, account, IBAN and card validation
// of libqevbank.  One Session per caller: open(dataDir) gives one.
const path = require('path');

const nativeDir = path.join(__dirname, 'native', `${process.platform}-${process.arch}`);
let binding;
try {
  binding = require(path.join(nativeDir, 'qevbank.node'));
} catch (e) {
  throw new Error(`qevbank: no native addon for ${process.platform}-${process.arch} in ${nativeDir} ` +
    `(build it with npm run build): ${e.message}`);
}

/** An engine result code as an error: `code` is the code, `message` its text. */
class QevError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'QevError';
    this.code = code;
  }
}

// The messages of result codes, asked of the engine once each.
const messages = new Map();
function resultMessage(code) {
  let m = messages.get(code);
  if (m === undefined) {
    m = binding.resultText(code);
    messages.set(code, m);
  }
  return m;
}

// An account validation's message: "Valid" for 0, a sentence for 1 (the sort
// code exists, its accounts cannot be tested), the engine's text otherwise.
function accountMessage(result) {
  if (result === 0) return 'Valid';
  if (result === 1) return 'Sort code exists; its accounts cannot be tested';
  return resultMessage(result);
}

// The country names most answers carry come as numbers.
const countries = ['', 'United Kingdom', 'Ireland'];

function shapeAccount(result, sortCode, accountNo, iban, country, rollNumberStatus, accountType, flags) {
  return {
    result,
    valid: result === 0,
    message: accountMessage(result),
    sortCode,
    accountNo,
    iban,
    country: typeof country === 'number' ? countries[country] : country,
    // The branch is a building society's that uses roll numbers.
    needRollNumber: rollNumberStatus === 1 || rollNumberStatus === 2,
    rollNumberStatus,
    accountType,
    flags,
  };
}

// The native side hands each answer's parts to these, in this order.
binding.setup({
  QevError,
  accountResult: shapeAccount,
  cardResult: (result, typeName) => ({
    result,
    valid: result > 0,
    type: result > 0 ? result : null,
    typeName,
    message: result > 0 ? 'Valid' : resultMessage(result),
  }),
  branchSummary: (recordKey, sortCode, subBranchSuffix, bankBIC, branchBIC, shortBranchTitle, branchName,
    ownerBankShortName, town, postcode, countryIndicator) => ({
    recordKey,
    sortCode,
    subBranchSuffix,
    bankBIC,
    branchBIC,
    shortBranchTitle,
    branchName,
    ownerBankShortName,
    town,
    postcode,
    countryIndicator,
  }),
});

const { Session } = binding;

function rowError(i, what) {
  return new TypeError(`rows[${i}]: ${what}`);
}

// A row's optional text: undefined reads as "".
function optionalText(i, value, name) {
  if (value === undefined) return '';
  if (typeof value !== 'string') throw rowError(i, `${name} must be a string`);
  return value;
}

/**
 * Validates many accounts in one native call, on several engine sessions at
 * once: rows of [sortCode, accountNo, rollNumber?, iban?] or
 * { sortCode, accountNo, rollNumber?, iban? }; gives the answers of
 * validateAccount in the same order.
 */
Session.prototype.validateAccounts = function validateAccounts(rows, options) {
  if (!Array.isArray(rows)) throw new TypeError('rows must be an array');
  if (options !== undefined && (options === null || typeof options !== 'object' || Array.isArray(options))) {
    throw new TypeError('options must be an object');
  }
  const flags = options === undefined ? undefined : options.flags;
  // Every row's four texts, each ended by a NUL (the native side refuses a
  // text that holds one).
  let packed = '';
  for (let i = 0; i < rows.length; ++i) {
    const row = rows[i];
    let sortCode, accountNo, rollNumber, iban;
    if (Array.isArray(row)) {
      if (row.length < 2 || row.length > 4) throw rowError(i, 'a row array must hold 2 to 4 texts');
      [sortCode, accountNo, rollNumber, iban] = row;
    } else if (row !== null && typeof row === 'object') {
      ({ sortCode, accountNo, rollNumber, iban } = row);
    } else {
      throw rowError(i, 'a row must be an array or an object');
    }
    if (typeof sortCode !== 'string') throw rowError(i, 'sortCode must be a string');
    if (typeof accountNo !== 'string') throw rowError(i, 'accountNo must be a string');
    packed += sortCode + '\0' + accountNo + '\0' + optionalText(i, rollNumber, 'rollNumber') + '\0' +
      optionalText(i, iban, 'iban') + '\0';
  }
  const out = new Array(rows.length);
  if (rows.length === 0) return out;
  const { codes, texts } = binding.validateBatch(this, packed, rows.length, flags);
  let at = 0;
  for (let i = 0, c = 0; i < rows.length; ++i, c += 8) {
    const sortCode = texts.substring(at, codes[c + 4]);
    const accountNo = texts.substring(codes[c + 4], codes[c + 5]);
    const iban = texts.substring(codes[c + 5], codes[c + 6]);
    const country = texts.substring(codes[c + 6], codes[c + 7]);
    at = codes[c + 7];
    out[i] = shapeAccount(codes[c], sortCode, accountNo, iban, country, codes[c + 1], codes[c + 2], codes[c + 3]);
  }
  return out;
};

/** Opens a session on the data set of a folder; throws a QevError (-4) when none opens there. */
function open(dataDir) {
  return new Session(dataDir);
}

module.exports = {
  open,
  Session,
  QevError,
  sampleDataDir: path.join(__dirname, 'sample'),
  version: binding.version(),
  resultText: binding.resultText,
  cardText: binding.cardText,
  // Account validation flags: in, 1 UK and 2 Irish branches only, 64 roll
  // numbers off; out, 1 only UK, 2 only Irish, 3 both kinds of record.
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
