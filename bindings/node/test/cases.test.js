'use strict';
// The shared cases (tests/cases), as every binding answers them, and the
// published modulus cases and registry IBANs beside them.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const qev = require('..');
const { table, input, expected, camel } = require('./shared_cases');
const data = require('./sample_data');

const s = qev.open(qev.sampleDataDir);
after(() => s.close());

const ANSWER = ['result', 'why'];

// Every expected column of a row against the answer's field of that name.
function expectAnswer(row, answer, skip = []) {
  for (const [column, cell] of Object.entries(row)) {
    if ([...ANSWER.slice(1), ...skip].includes(column) || !(camel(column) in answer)) continue;
    assert.deepEqual(answer[camel(column)], expected(cell, column), `${row.why}: ${column}`);
  }
}

test('accounts', () => {
  const rows = table('accounts.tsv');
  assert.ok(rows.length > 30);
  for (const r of rows) {
    const answer = s.validateAccount(input(r.sort_code), input(r.account_no),
      { rollNumber: input(r.roll_number), iban: input(r.iban) });
    expectAnswer(r, answer);
    // A batch answers each row as the single call does.
    assert.deepEqual(s.validateAccounts([[input(r.sort_code), input(r.account_no), input(r.roll_number),
      input(r.iban)]])[0], answer, r.why);
  }
});

test('IBANs alone', () => {
  for (const r of table('ibans.tsv')) expectAnswer(r, s.validateIban(input(r.iban)));
});

test('cards', () => {
  for (const r of table('cards.tsv')) {
    expectAnswer(r, s.validateCard(input(r.card_number), input(r.expiry), { noNumberTests: r.number_tests === 'no' }));
  }
});

// A search's fields by their canonical names, camel-cased.
function query(r) {
  if (!r.fields) return input(r.lookup);
  return Object.fromEntries(r.fields.split(';').map((part) => {
    const [name, value] = part.split('=');
    return [camel(name), input(value)];
  }));
}

test('searches', () => {
  for (const r of table('searches.tsv')) {
    const options = { limit: Number(r.limit), flags: r.flags ? Number(r.flags) : 0 };
    if (r.error) {
      assert.throws(() => s.search(query(r), options), (e) => e instanceof qev.QevError && e.resultName === r.error,
        r.why);
      continue;
    }
    const found = s.search(query(r), options);
    assert.equal(found.length, Number(r.count), r.why);
    assert.equal(found.map((b) => b.sortCode).join(' '), r.sort_codes, r.why);
  }
});

test('branches by sort code and by record key', () => {
  const byField = new Map(qev.fields.map((f) => [f.column, f]));
  for (const r of table('branches.tsv')) {
    const key = input(r.key);
    const b = s.branch(r.by === 'record_key' ? Number(key) : key);
    if (r.value === '<null>') {
      assert.equal(b, null, r.why);
      continue;
    }
    if (r.column === 'record_key') {
      assert.equal(b.recordKey, Number(r.value), r.why);
      continue;
    }
    const f = byField.get(r.column);
    const got = f.group === 'branch' ? b[f.name] : b[f.group][f.name];
    assert.equal(got, r.value, `${r.why}: ${r.column}`);
  }
});

test('redirects', () => {
  for (const r of table('redirects.tsv')) {
    if (r.error) {
      assert.throws(() => s.redirects(input(r.sort_code)), (e) => e.resultName === r.error, r.why);
      continue;
    }
    assert.equal(s.redirects(input(r.sort_code)).join(' '), r.targets, r.why);
  }
});

test('every published modulus case gives its published answer', () => {
  const cases = data.publishedCases();
  assert.equal(cases.length, 34);  // a misread table would test nothing
  for (const c of cases) {
    const r = s.validateAccount(c.sortcode, c.account);
    const what = `${c.sortcode} ${c.account}: ${c['what it tests']}`;
    assert.equal(r.result, c.expected === 'valid' ? 0 : -14, what);
    assert.equal(r.reason, c.expected === 'valid' ? null : 'account_no_check', what);
    if (c.expected === 'valid') {
      // The IBAN it builds is itself valid and names the same account.
      const back = s.validateIban(r.accountIban);
      assert.equal(back.result, 0, what);
      assert.equal(back.normalisedSortCode, c.sortcode, what);
      assert.equal(back.normalisedAccountNo, c.account, what);
    }
  }
});

test('every example IBAN of the registry passes its country\'s checks', () => {
  const countries = data.ibanCountries();
  assert.equal(countries.length, 89);
  for (const c of countries) {
    const r = s.validateIban(c.example_iban);
    assert.equal(r.accountIban, c.example_iban.replace(/(.{4})(?!$)/g, '$1 '), c.country_code);
    // The registry's UK and Irish sort codes are not among the sample's branches.
    if (c.country_code === 'GB' || c.country_code === 'IE') {
      assert.equal(r.reason, 'sort_code_unknown', c.country_code);
      continue;
    }
    assert.equal(r.result, 0, c.country_code);
    assert.equal(r.countryName, c.country_name);
    const digits = c.example_iban.slice(2, 4) === '02' ? '03' : '02';
    assert.equal(s.validateIban(c.example_iban.slice(0, 2) + digits + c.example_iban.slice(4)).reason,
      'iban_check_digits', c.country_code);
  }
});
