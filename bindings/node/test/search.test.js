'use strict';
// Searches of every kind on the sample data set, the branches they find
// presented whole, and redirects; the answers are checked against the
// tables the sample is compiled from.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const qev = require('..');
const data = require('./sample_data');

const s = qev.open(qev.sampleDataDir);
after(() => s.close());
const rows = data.branches();
const key = (sortCode, suffix) => `${sortCode}/${suffix}`;

// The branches a search finds, as sort code/suffix, in the order found.
function found(query, options) {
  return s.search(query, { limit: 1000, ...options }).map((b) => key(b.sortCode, b.subBranchSuffix));
}

function expected(pred) {
  return rows.filter(pred).map((r) => key(r.SortCode, r.SubBranchSuffix)).sort();
}

const cases = [
  // [what, query, the sample rows it must find]
  ['sort code', '404736', (r) => r.SortCode === '404736'],
  ['sort code with dashes', '40-47-36', (r) => r.SortCode === '404736'],
  ['sort code directive', 'S=404736', (r) => r.SortCode === '404736'],
  ['sort code field', { sortCode: '404736' }, (r) => r.SortCode === '404736'],
  ['sort code with wildcards', 'S=4047##', (r) => r.SortCode.startsWith('4047')],
  ['sort code of several branches', { sortCode: '053016' }, (r) => r.SortCode === '053016'],
  ['postcode', 'LS1 8XB', (r) => r.Postcode === 'LS1 8XB'],
  ['postcode directive', 'P=LS1 8XB', (r) => r.Postcode === 'LS1 8XB'],
  ['postcode field', { postcode: 'LS1 8XB' }, (r) => r.Postcode === 'LS1 8XB'],
  ['postcode field with a wildcard', { postcode: 'LS1 *' }, (r) => r.Postcode.startsWith('LS1 ')],
  ['town', 'Leeds', (r) => r.Town === 'Leeds'],
  ['town directive', 'T=Leeds', (r) => r.Town === 'Leeds'],
  ['town field', { town: 'Leeds' }, (r) => r.Town === 'Leeds'],
  ['bank name', 'Northern Example', (r) => r.OwnerBankShortName === 'Northern Example'],
  ['bank name directive', 'B=Northern Example', (r) => r.OwnerBankShortName === 'Northern Example'],
  ['bank name field', { bankName: 'Northern Example' }, (r) => r.OwnerBankShortName === 'Northern Example'],
  ['bank BIC directive', 'C=NXEBGB20', (r) => r.BankBIC === 'NXEBGB20'],
  ['bank BIC field', { bankBic: 'NXEBGB20' }, (r) => r.BankBIC === 'NXEBGB20'],
  ['branch BIC directive', 'R=DUM', (r) => r.BranchBIC === 'DUM'],
  ['bank and branch BIC fields', { bankBic: 'MXSBGB20', branchBic: 'DUM' },
    (r) => r.BankBIC === 'MXSBGB20' && r.BranchBIC === 'DUM'],
  ['branch name directive', 'N=Leeds Park Road', (r) => r.BranchName === 'Leeds Park Road'],
  ['branch name field', { branchName: 'Leeds Park Road' }, (r) => r.BranchName === 'Leeds Park Road'],
  ['dialling code', '0113', (r) => r.STDCode === '0113'],
  ['telephone directive', '#=0113 4960014', (r) => r.STDCode === '0113' && r.Phone === '4960014'],
  ['telephone field', { phone: '01134960014' }, (r) => r.STDCode === '0113' && r.Phone === '4960014'],
  ['a replaced postcode finds its replacement', 'DG2 1HQ', (r) => r.Postcode === 'DG2 1HP'],
  ['nothing', 'ZZ99 9ZZ', () => false],
];

for (const [what, query, pred] of cases) {
  test(`search by ${what}`, () => {
    const got = found(query);
    assert.equal(new Set(got).size, got.length, 'a branch found twice');
    assert.deepEqual([...got].sort(), expected(pred));
  });
}

test('search by free text: every branch found holds the text', () => {
  const got = s.search({ text: 'Park Road' }, { limit: 1000 });
  assert.ok(got.length > 0);
  for (const b of got) assert.match(JSON.stringify(s.branch(b.recordKey)), /Park Road/i, b.sortCode);
});

test('search options: limit, first branch of a sort code, status filter', () => {
  assert.deepEqual(found('Northern Example', { limit: 5 }), found('Northern Example').slice(0, 5));
  assert.equal(s.search('Northern Example').length, 84);
  assert.deepEqual(found({ sortCode: '053016' }, { flags: qev.SEARCH_FIRST_ONLY }), ['053016/00']);
  // The Irish bank's branches all have BACS status I.
  const irish = (r) => r.OwnerBankShortName === 'Emerald Example';
  assert.deepEqual(found('B=Emerald Example', { flags: qev.SEARCH_ONLY_STATUS_I }).sort(), expected(irish));
  assert.deepEqual(found('B=Emerald Example', { flags: qev.SEARCH_NOT_STATUS_I }), []);
  assert.deepEqual(found('B=Northern Example', { flags: qev.SEARCH_ONLY_STATUS_I }), []);
});

test('a search summary is the record key and the branch record\'s fields', () => {
  const [summary] = s.search('LS1 8XB');
  const branchFields = qev.fields.filter((f) => f.group === 'branch').map((f) => f.name);
  assert.deepEqual(Object.keys(summary), ['recordKey', ...branchFields]);
  assert.equal(summary.sortCode, '404736');
  assert.equal(summary.ownerBankShortName, 'Northern Example');
  assert.equal(summary.ownerBankFullName, 'Northern Example Bank PLC');
  const branch = s.branch(summary.recordKey);
  for (const [k, v] of Object.entries(summary)) assert.equal(branch[k], v, k);
});

// The source table's columns are the C records' members, after their
// scheme's prefix: the descriptor says where each is presented.
const prefixes = { BankRec: '', BACSRec: 'BACS', CHAPSRec: 'CHAPS', CCCCRec: 'CCCC', FPSRec: 'FPS' };
const byColumn = new Map(qev.fields.map((f) => [prefixes[f.record] + f.member, f]));
function fieldOf(branch, column) {
  const f = byColumn.get(column);
  assert.ok(f, `no presented field for the column ${column}`);
  return f.group === 'branch' ? branch[f.name] : branch[f.group][f.name];
}

test('a branch object has every field of the descriptor, grouped', () => {
  const b = s.branch('089999');
  assert.deepEqual(Object.keys(b), ['recordKey', ...qev.fields.filter((f) => f.group === 'branch').map((f) => f.name),
    'bacs', 'chaps', 'chapsEuro', 'cccc', 'fps']);
  for (const group of ['bacs', 'chaps', 'chapsEuro', 'cccc', 'fps']) {
    assert.deepEqual(Object.keys(b[group]), qev.fields.filter((f) => f.group === group).map((f) => f.name), group);
  }
});

test('every branch of the sample, presented: each field of its source row', () => {
  for (const row of rows) {
    const summary = s.search({ sortCode: row.SortCode }, { limit: 100 })
      .find((b) => b.subBranchSuffix === row.SubBranchSuffix);
    assert.ok(summary, key(row.SortCode, row.SubBranchSuffix));
    const branch = s.branch(summary.recordKey);
    assert.equal(branch.recordKey, summary.recordKey);
    for (const [column, value] of Object.entries(row)) {
      const got = fieldOf(branch, column);
      assert.equal(typeof got, 'string', column);
      // Texts come in display capitals ("Newcastle Upon Tyne").
      assert.equal(got.toLowerCase(), value.toLowerCase(), `${key(row.SortCode, row.SubBranchSuffix)} ${column}`);
    }
  }
});

test('branch of a key or sort code that names no record is null', () => {
  assert.equal(s.branch(0x7fffffff), null);
  assert.equal(s.branch(-1), null);
  assert.equal(s.branch('999998'), null);
  assert.equal(s.branch('not a sort code'), null);
});

test('branch by sort code is the first branch of the sort code', () => {
  const [first] = s.search({ sortCode: '053016' });
  assert.deepEqual(s.branch('05-30-16'), s.branch(first.recordKey));
  assert.deepEqual(s.branch(' 053016\r\n'), s.branch(first.recordKey));
});

test('redirects: every redirected sort code of the sample, and none', () => {
  const targets = new Map();
  for (const r of data.redirects()) targets.set(r.SortCode, [...(targets.get(r.SortCode) || []), r.RedirectTo]);
  assert.ok(targets.size > 0);
  for (const [sortCode, to] of targets) {
    assert.deepEqual([...s.redirects(sortCode)].sort(), [...to].sort(), sortCode);
    assert.deepEqual(s.redirects(`${sortCode.slice(0, 2)}-${sortCode.slice(2, 4)}-${sortCode.slice(4)}`),
      s.redirects(sortCode));
  }
  assert.deepEqual(s.redirects('404736'), []);
});
