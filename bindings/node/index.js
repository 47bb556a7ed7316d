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

// The native side hands each answer's parts to these, in this order.
binding.setup({
  QevError,
  accountResult: (result, sortCode, accountNo, iban, country, rollNumberStatus, accountType, flags) => ({
    result,
    valid: result === 0,
    message: accountMessage(result),
    sortCode,
    accountNo,
    iban,
    country,
    // The branch is a building society's that uses roll numbers.
    needRollNumber: rollNumberStatus === 1 || rollNumberStatus === 2,
    rollNumberStatus,
    accountType,
    flags,
  }),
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
