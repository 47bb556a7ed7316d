'use strict';
// Account, IBAN and card validation on the sample data set: the published
// modulus cases, the IBAN registry's examples, and the shapes of answers.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const qev = require('..');
const data = require('./sample_data');

const s = qev.open(qev.sampleDataDir);
after(() => s.close());

test('the example of the package README', () => {
  assert.deepEqual(s.validateAccount('08-99-99', '66374958'), {
    result: 0, valid: true, message: 'Valid', sortCode: '089999', accountNo: '66374958',
    iban: 'GB63 VXDB 0899 9966 3749 58', country: 'United Kingdom', needRollNumber: false, rollNumberStatus: 0,
    accountType: 0, flags: qev.ACC_UK,
  });
});

test('every published modulus case gives its published answer', async (t) => {
  const cases = data.publishedCases();
  assert.equal(cases.length, 34);  // a misread table would test nothing
  for (const c of cases) {
    await t.test(`${c.sortcode} ${c.account}: ${c.expected} (${c['what it tests']})`, () => {
      const r = s.validateAccount(c.sortcode, c.account);
      if (c.expected === 'valid') {
        assert.equal(r.result, 0, r.message);
        assert.equal(r.valid, true);
        assert.equal(r.message, 'Valid');
        assert.equal(r.sortCode, c.sortcode);
        assert.equal(r.accountNo, c.account);
        const irish = r.flags === qev.ACC_IRISH;
        assert.equal(r.country, irish ? 'Ireland' : 'United Kingdom');
        assert.match(r.iban, irish ? /^IE\d\d [A-Z]{4} / : /^GB\d\d [A-Z]{4} /);
        // The IBAN it builds is itself valid and names the same account.
        const back = s.validateIban(r.iban);
        assert.equal(back.result, 0);
        assert.equal(back.sortCode, c.sortcode);
        assert.equal(back.accountNo, c.account);
      } else {
        assert.equal(r.result, -14);
        assert.equal(r.valid, false);
        assert.equal(r.message, 'Invalid Account Number');
        assert.equal(r.iban, '');
      }
    });
  }
});

test('validateAccounts answers as validateAccount does, row for row, in order', () => {
  const cases = data.publishedCases();
  // Enough rows for the batch to run on several threads, in both row forms.
  const rows = [];
  for (let i = 0; i < 3000; ++i) {
    const c = cases[i % cases.length];
    rows.push(i % 2 ? [c.sortcode, c.account] : { sortCode: c.sortcode, accountNo: c.account });
  }
  rows.push(['08-99-99', '66374958', '', ''], ['1', '2'], ['089999', '66374958', 'ROLL/1']);
  const many = s.validateAccounts(rows);
  assert.equal(many.length, rows.length);
  rows.forEach((row, i) => {
    const [sortCode, accountNo, rollNumber] = Array.isArray(row) ? row : [row.sortCode, row.accountNo];
    assert.deepEqual(many[i], s.validateAccount(sortCode, accountNo, { rollNumber }), `row ${i}`);
  });
  assert.deepEqual(s.validateAccounts([]), []);
});

test('flags choose UK or Irish branches', () => {
  const cases = data.publishedCases().filter((c) => c.expected === 'valid');
  for (const c of cases) {
    const r = s.validateAccount(c.sortcode, c.account);
    const other = r.flags === qev.ACC_IRISH ? qev.ACC_UK : qev.ACC_IRISH;
    assert.equal(s.validateAccount(c.sortcode, c.account, { flags: other }).result, -2, c.sortcode);
    assert.equal(s.validateAccounts([[c.sortcode, c.account]], { flags: other })[0].result, -2, c.sortcode);
  }
});

test('a malformed sort code or account number', () => {
  for (const [sortCode, accountNo, result] of [['08999', '66374958', -13], ['0899991', '66374958', -13],
    ['ab9999', '66374958', -13], ['089999', '6637', -14], ['089999', 'abcdefgh', -14], ['', '', -13]]) {
    const r = s.validateAccount(sortCode, accountNo);
    assert.equal(r.result, result, `${sortCode} ${accountNo}`);
    assert.equal(r.valid, false);
    assert.equal(r.message, qev.resultText(result));
  }
});

test('an account checked against the IBAN given with it', () => {
  const ok = s.validateAccount('089999', '66374958', { iban: 'GB63 VXDB 0899 9966 3749 58' });
  assert.equal(ok.result, 0);
  const other = s.validateAccount('107999', '88837491', { iban: 'GB63 VXDB 0899 9966 3749 58' });
  assert.equal(other.result, -24);
  assert.equal(other.message, 'IBAN/Account Number Mismatch');
});

test('every example IBAN of the registry passes its country\'s checks', async (t) => {
  const countries = data.ibanCountries();
  assert.equal(countries.length, 89);
  for (const c of countries) {
    await t.test(c.country_code, () => {
      const r = s.validateIban(c.example_iban);
      // Grouped in fours on the way out.
      assert.equal(r.iban, c.example_iban.replace(/(.{4})(?!$)/g, '$1 '));
      if (c.country_code === 'GB' || c.country_code === 'IE') {
        // Then the account inside is validated: the registry's sort codes
        // are not among the sample's branches.
        assert.equal(r.result, -2, r.message);
      } else {
        assert.equal(r.result, 0, r.message);
        assert.equal(r.valid, true);
        assert.equal(r.country, c.country_name);
      }
      // Spaces and lower case are the same IBAN.
      assert.equal(s.validateIban(r.iban).result, r.result);
      // Wrong check digits are caught.
      const digits = c.example_iban.slice(2, 4) === '02' ? '03' : '02';
      assert.equal(s.validateIban(c.example_iban.slice(0, 2) + digits + c.example_iban.slice(4)).result, -22);
    });
  }
});

test('IBANs refused', () => {
  for (const [iban, result] of [['XX46 3704 0044 0532 0130 00', -23], ['DE89 3704 0044 0532 0130 0', -22],
    ['DE89 3704 0044 0532 0130 01', -22], ['not an iban', -22]]) {
    const r = s.validateIban(iban);
    assert.equal(r.result, result, iban);
    assert.equal(r.valid, false);
    assert.equal(r.message, qev.resultText(result));
  }
});

test('check digits 00, 01 and 99 are refused: the modulus alone takes them, no IBAN carries them', () => {
  for (const [alias, real] of [['DE00370400440532013050', 'DE97370400440532013050'],
    ['DE01370400440532013032', 'DE98370400440532013032'], ['DE99370400440532013014', 'DE02370400440532013014']]) {
    assert.equal(s.validateIban(real).result, 0, real);
    assert.equal(s.validateIban(alias).result, -22, alias);
  }
  assert.equal(s.validateIban('GB00HLFX11016111455365').result, -22);
});

test('white space around an IBAN is no part of it; a space in its first four characters is grouping', () => {
  for (const pasted of ['  DE89370400440532013000\t', '\nDE89 3704 0044 0532 0130 00\r\n', 'DE 89370400440532013000',
    'D E89370400440532013000']) {
    const r = s.validateIban(pasted);
    assert.equal(r.result, 0, JSON.stringify(pasted));
    assert.equal(r.iban, 'DE89 3704 0044 0532 0130 00');
  }
  const pasted = ' GB63VXDB08999966374958\n';
  assert.equal(s.validateAccount('089999', '66374958', { iban: pasted }).result, 0);
  const [r] = s.validateAccounts([['089999', '66374958', '', pasted]]);
  assert.equal(r.result, 0);
  assert.equal(r.iban, 'GB63 VXDB 0899 9966 3749 58');
  // White space alone is not taken for no IBAN: the engine refuses it.
  assert.equal(s.validateIban(' \t ').result, -22);
  assert.equal(s.validateAccount('089999', '66374958', { iban: '\t ' }).result, -22);
});

test('cards: type, name, and the refusals', () => {
  // Expiry rules follow the date: one in three years' time is good.
  const good = `12/${String((new Date().getFullYear() + 3) % 100).padStart(2, '0')}`;
  for (const [number, expiry, result, typeName] of [
    ['4111111111111111', good, 2, 'Visa'],
    ['4111 1111 1111 1111', good, 2, 'Visa'],
    ['5555555555554444', good, 1, 'Mastercard'],
    ['378282246310005', good, 3, 'American Express'],
    ['4111111111111112', good, -18, ''],
    ['4111111111111111', '13/30', -15, ''],
    ['4111111111111111', '01/20', -16, ''],
    ['9111111111111110', good, -20, ''],
  ]) {
    const r = s.validateCard(number, expiry);
    assert.deepEqual(r, {
      result, valid: result > 0, type: result > 0 ? result : null, typeName,
      message: result > 0 ? 'Valid' : qev.resultText(result),
    }, `${number} ${expiry}`);
    if (result > 0) assert.equal(qev.cardText(result), typeName);
  }
  // Without an expiry date, and with the number tests off.
  assert.equal(s.validateCard('4111111111111111').result, 2);
  assert.equal(s.validateCard('4111111111111112', good, { noNumberTests: true }).result, 2);
});

test('the engine texts', () => {
  assert.equal(qev.resultText(-2), 'No Matching Records Found');
  assert.equal(qev.resultText(12345), 'Unexpected Error');
  assert.equal(qev.resultText(1e12), 'Unexpected Error');
  assert.equal(qev.cardText(2), 'Visa');
  assert.equal(qev.cardText(4), 'Unrecognised Card');
  assert.equal(qev.version, '0.1.0');
});
