'use strict';
// Account, IBAN and card answers: their shape (the vocabulary's fields),
// batches against single calls, the flags, and the names of results.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const qev = require('..');
const data = require('./sample_data');

const s = qev.open(qev.sampleDataDir);
after(() => s.close());

test('the example of the package README', () => {
  assert.deepEqual(s.validateAccount('08-99-99', '66374958'), {
    result: 0, resultName: 'OK', valid: true, checked: true, message: 'Valid', reason: null, reasonInput: null,
    reasonMessage: '', normalisedSortCode: '089999', normalisedAccountNo: '66374958',
    accountIban: 'GB63 VXDB 0899 9966 3749 58', countryName: 'United Kingdom', accountType: 0,
    rollNumberStatus: 'none', branchRegion: 'uk',
  });
});

test('answers carry exactly the vocabulary\'s fields, in its order', () => {
  const native = require(`../native/${process.platform}-${process.arch}/qevbank.node`);
  const names = (answer) => native.vocabulary().answerFields.filter((f) => f.answer === answer).map((f) => f.name);
  assert.deepEqual(Object.keys(s.validateAccount('089999', '66374958')), names('account'));
  assert.deepEqual(Object.keys(s.validateIban('DE89370400440532013000')), names('account'));
  assert.deepEqual(Object.keys(s.validateAccounts([['1', '2']])[0]), names('account'));
  assert.deepEqual(Object.keys(s.validateCard('4111111111111111')), names('card'));
});

test('result 1 is valid and not checked', () => {
  const r = s.validateAccount('040063', '12345678');
  assert.equal(r.result, qev.Result.CANNOT_TEST);
  assert.equal(r.valid, true);
  assert.equal(r.checked, false);
  assert.equal(r.reason, null);
  assert.equal(r.message, qev.resultMessage(1));
});

test('validateAccounts answers as validateAccount does, row for row, in order', () => {
  const cases = data.publishedCases();
  // Enough rows for the batch to run on several threads, in both row forms,
  // some pasted with line endings.
  const rows = [];
  for (let i = 0; i < 3000; ++i) {
    const c = cases[i % cases.length];
    const account = i % 3 ? c.account : `${c.account}\r\n`;
    rows.push(i % 2 ? [c.sortcode, account] : { sortCode: c.sortcode, accountNo: account });
  }
  rows.push(['08-99-99', '66374958', '', ''], ['1', '2'], ['089999', '66374958', 'ROLL/1'], ['', '']);
  const many = s.validateAccounts(rows);
  assert.equal(many.length, rows.length);
  rows.forEach((row, i) => {
    const [sortCode, accountNo, rollNumber] = Array.isArray(row) ? row : [row.sortCode, row.accountNo];
    assert.deepEqual(many[i], s.validateAccount(sortCode, accountNo, { rollNumber }), `row ${i}`);
  });
  assert.deepEqual(s.validateAccounts([]), []);
});

test('an answer handed back as numbers beside the strings given equals the whole answer', () => {
  // Texts given with white space around them come back as new strings, in
  // the answer the addon shapes whole; the texts given as they are come back
  // as those strings, the numbers beside them.
  const cases = [...data.publishedCases(), { sortcode: '089999', account: '66374958' },
    { sortcode: '08-99-99', account: '66374958' }, { sortcode: '1', account: '2' }, { sortcode: '', account: '' }];
  for (const c of cases) {
    for (const options of [undefined, { flags: 1 }, { flags: 2 }, { rollNumber: 'ROLL/1' }, { iban: 'DE89370400440532013000' }]) {
      const plain = s.validateAccount(c.sortcode, c.account, options);
      const padded = s.validateAccount(` ${c.sortcode}\t`, `\n${c.account} `, options);
      assert.deepEqual(plain, padded, `${c.sortcode} ${c.account} ${JSON.stringify(options)}`);
    }
  }
});

test('a call made while reading the options leaves the outer answer its own', () => {
  const other = qev.open(qev.sampleDataDir);
  try {
    const alone = s.validateAccount('089999', '66374958');
    const inner = [];
    const options = {
      get rollNumber() {
        inner.push(s.validateAccount('040063', '12345678'), other.validateAccount('1', '2'));
        return undefined;
      },
    };
    assert.deepEqual(s.validateAccount('089999', '66374958', options), alone);
    assert.deepEqual(inner, [s.validateAccount('040063', '12345678'), other.validateAccount('1', '2')]);
    assert.equal(inner[0].result, qev.Result.CANNOT_TEST);
  } finally {
    other.close();
  }
});

test('flags choose UK or Irish branches', () => {
  const cases = data.publishedCases().filter((c) => c.expected === 'valid');
  for (const c of cases) {
    const r = s.validateAccount(c.sortcode, c.account);
    const other = r.branchRegion === 'irish' ? qev.ACC_UK : qev.ACC_IRISH;
    assert.equal(s.validateAccount(c.sortcode, c.account, { flags: other }).reason, 'sort_code_unknown', c.sortcode);
    assert.equal(s.validateAccounts([[c.sortcode, c.account]], { flags: other })[0].result, -2, c.sortcode);
  }
});

test('results by name, and their messages by call', () => {
  assert.ok(Object.isFrozen(qev.Result));
  assert.equal(qev.Result.ERR_SORT_CODE, -13);
  assert.equal(qev.Result.ERR_NO_MATCH, -2);
  assert.equal(qev.Result.UPDATE_INSTALLED, 1);
  assert.equal(qev.resultName(-13), 'ERR_SORT_CODE');
  assert.equal(qev.resultName(1), 'CANNOT_TEST');
  assert.equal(qev.resultName(1, 'update'), 'UPDATE_INSTALLED');
  assert.equal(qev.resultName(2, 'card'), 'OK');
  assert.equal(qev.resultName(-18), 'UNEXPECTED');
  assert.equal(qev.resultMessage(0), 'Valid');
  assert.equal(qev.resultMessage(-6, 'search'), 'No more results');
  assert.throws(() => qev.resultName(0, 'nothing'), TypeError);
  assert.throws(() => qev.resultName('0'), TypeError);
  assert.equal(qev.CardType.VISA_DEBIT, 5);
  const names = new Set(qev.reasons.map((r) => r.name));
  for (const n of ['missing', 'sort_code_malformed', 'sort_code_unknown', 'account_no_length', 'account_no_characters',
    'account_no_check', 'roll_number_required', 'roll_number_malformed', 'iban_country_unknown', 'iban_length',
    'iban_format', 'iban_check_digits', 'card_number_invalid', 'card_expiry_invalid', 'card_expired',
    'card_type_unknown']) {
    assert.ok(names.has(n), n);
  }
});

test('the engine texts', () => {
  assert.equal(qev.resultText(-2), 'No Matching Records Found');
  assert.equal(qev.resultText(0), '');
  assert.equal(qev.resultText(12345), 'Unexpected Error');
  assert.equal(qev.resultText(1e12), 'Unexpected Error');
  assert.equal(qev.cardText(2), 'Visa');
  assert.equal(qev.cardText(4), 'Unrecognised Card');
  assert.equal(qev.version, '0.1.0');
});
