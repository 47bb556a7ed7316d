'use strict';
// Wrong calls throw a TypeError or a QevError with a clear message and
// leave the process and the session working.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const os = require('os');
const path = require('path');
const fs = require('fs');
const qev = require('..');

const s = qev.open(qev.sampleDataDir);
after(() => s.close());

const long = (n) => '1'.repeat(n);

function throwsType(fn, pattern) {
  assert.throws(fn, (e) => e instanceof TypeError && pattern.test(e.message));
}

function throwsQev(fn, code) {
  assert.throws(fn, (e) => e instanceof qev.QevError && e.name === 'QevError' && e.code === code &&
    e.message.startsWith(`${qev.resultText(code)} (${code})`));
}

test('open: a folder without a data set, and wrong arguments', () => {
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'qevbank-'));
  try {
    throwsQev(() => qev.open(empty), -4);
    throwsQev(() => qev.open(path.join(empty, 'missing')), -4);
    throwsQev(() => qev.open('/'.repeat(300)), -4);
  } finally {
    fs.rmSync(empty, { recursive: true });
  }
  throwsType(() => qev.open(), /dataDir must be a string/);
  throwsType(() => qev.open(42), /dataDir must be a string/);
  throwsType(() => qev.open('a\0b'), /NUL/);
  assert.throws(() => qev.Session(qev.sampleDataDir), TypeError);  // without new
});

test('validateAccount, validateIban: wrong and missing arguments', () => {
  const table = [
    [() => s.validateAccount(), /sortCode must be a string/],
    [() => s.validateAccount('089999'), /accountNo must be a string/],
    [() => s.validateAccount(89999, '66374958'), /sortCode must be a string/],
    [() => s.validateAccount('089999', 66374958), /accountNo must be a string/],
    [() => s.validateAccount(long(256), '66374958'), /sortCode is longer than 255 bytes/],
    [() => s.validateAccount('089999', long(256)), /accountNo is longer than 255 bytes/],
    [() => s.validateAccount('089999', `\u00e9${long(254)}`), /accountNo is longer than 255 bytes/],
    [() => s.validateAccount('089999\0', '66374958'), /NUL/],
    [() => s.validateAccount('089999', '66374958', 'x'), /options must be an object/],
    [() => s.validateAccount('089999', '66374958', []), /options must be an object/],
    [() => s.validateAccount('089999', '66374958', { rollNumber: 5 }), /options.rollNumber must be a string/],
    [() => s.validateAccount('089999', '66374958', { iban: long(300) }), /options.iban is longer/],
    [() => s.validateAccount('089999', '66374958', { flags: 1.5 }), /options.flags must be an integer/],
    [() => s.validateAccount('089999', '66374958', { flags: -1 }), /options.flags must be an integer/],
    [() => s.validateAccount('089999', '66374958', { flags: '1' }), /options.flags must be an integer/],
    [() => s.validateIban(), /iban must be a string/],
    [() => s.validateIban(long(256)), /iban is longer/],
    [() => s.validateIban('DE89370400440532013000', 7), /options must be an object/],
  ];
  for (const [fn, pattern] of table) throwsType(fn, pattern);
  // A text of exactly 255 bytes is taken.
  assert.equal(s.validateAccount(long(255), '66374958').result, -13);
});

test('validateCard: wrong arguments', () => {
  throwsType(() => s.validateCard(), /number must be a string/);
  throwsType(() => s.validateCard(4111111111111111), /number must be a string/);
  throwsType(() => s.validateCard('4111111111111111', 1230), /expiry must be a string/);
  throwsType(() => s.validateCard(long(256)), /number is longer/);
  throwsType(() => s.validateCard('4111111111111111', '12/30', { noNumberTests: 1 }), /must be a boolean/);
});

test('validateAccounts: wrong rows name the row', () => {
  const table = [
    [() => s.validateAccounts(), /rows must be an array/],
    [() => s.validateAccounts('089999,66374958'), /rows must be an array/],
    [() => s.validateAccounts([['089999']]), /rows\[0\]: a row array must hold 2 to 4 texts/],
    [() => s.validateAccounts([['089999', '66374958'], 5]), /rows\[1\]: a row must be an array or an object/],
    [() => s.validateAccounts([null]), /rows\[0\]: a row must be an array or an object/],
    [() => s.validateAccounts([{ sortCode: '089999' }]), /rows\[0\]: accountNo must be a string/],
    [() => s.validateAccounts([['089999', '66374958', 7]]), /rows\[0\]: rollNumber must be a string/],
    [() => s.validateAccounts([['1', '2'], ['089999', long(256)]]), /rows\[1\]: accountNo is longer than 255/],
    [() => s.validateAccounts([['1', '2'], ['0\0', '2']]), /NUL/],
    [() => s.validateAccounts([['1', '2']], 3), /options must be an object/],
    [() => s.validateAccounts([['1', '2']], { flags: 'x' }), /options.flags must be an integer/],
  ];
  for (const [fn, pattern] of table) throwsType(fn, pattern);
});

test('search, branch, redirects: wrong arguments', () => {
  const table = [
    [() => s.search(), /lookup string or an object/],
    [() => s.search(7), /lookup string or an object/],
    [() => s.search(['LS1 8XB']), /lookup string or an object/],
    [() => s.search(long(61)), /lookup string is longer than 60 bytes/],
    [() => s.search({ town: long(31) }), /search field town is longer than 30 bytes/],
    [() => s.search({ postcode: 5 }), /search field postcode must be a string/],
    [() => s.search({ towm: 'Leeds' }), /unknown search field "towm"/],
    [() => s.search('Leeds', { limit: 0 }), /options.limit must be an integer/],
    [() => s.search('Leeds', { limit: 'all' }), /options.limit must be an integer/],
    [() => s.search('Leeds', { flags: NaN }), /options.flags must be an integer/],
    [() => s.branch(), /a record key \(a number\) or a sort code \(a string\)/],
    [() => s.branch({}), /a record key \(a number\) or a sort code \(a string\)/],
    [() => s.branch(null), /a record key \(a number\) or a sort code \(a string\)/],
    [() => s.branch(1.5), /recordKey must be an integer/],
    [() => s.branch(2 ** 40), /recordKey must be an integer/],
    [() => s.redirects(), /sortCode must be a string/],
    [() => s.redirects(long(300)), /sortCode is longer/],
  ];
  for (const [fn, pattern] of table) throwsType(fn, pattern);
  // A lookup of exactly its field's width is taken; "*" alone is refused.
  assert.deepEqual(s.search(long(60)), []);
  throwsQev(() => s.search('*'), -10);
  throwsQev(() => s.redirects('not a sort code'), -2);
});

test('methods called on something that is not a session throw a TypeError', () => {
  for (const name of ['validateAccount', 'validateIban', 'validateCard', 'search', 'branch', 'redirects', 'close',
    'validateAccounts']) {
    const method = qev.Session.prototype[name];
    assert.throws(() => method.call({}, '089999', '66374958'), TypeError, name);
    assert.throws(() => method.call(Object.create(qev.Session.prototype), '089999'), TypeError, name);
    assert.throws(() => method.call(undefined, '089999'), TypeError, name);
  }
  const closed = Object.getOwnPropertyDescriptor(qev.Session.prototype, 'closed').get;
  assert.throws(() => closed.call({}), TypeError);
  assert.throws(() => qev.Session(qev.sampleDataDir), TypeError);  // without new
});

test('a closed session throws the same QevError for every call, and closing twice is harmless', () => {
  const t = qev.open(qev.sampleDataDir);
  assert.equal(t.closed, false);
  t.close();
  t.close();
  assert.equal(t.closed, true);
  const messages = new Set();
  // Wrong arguments too: a closed session says so first.
  for (const call of [() => t.validateAccount('089999', '66374958'), () => t.validateIban('DE89370400440532013000'),
    () => t.validateCard('4111111111111111'), () => t.search('Leeds'), () => t.branch(1), () => t.branch('089999'),
    () => t.redirects('040071'), () => t.validateAccounts([['089999', '66374958']]), () => t.validateAccount(),
    () => t.validateAccounts('not rows'), () => t.search(7)]) {
    throwsQev(call, -4);
    try { call(); } catch (e) { messages.add(`${e.name} ${e.message} ${e.resultName}`); }
  }
  assert.deepEqual([...messages], ['QevError Error Opening Files (-4): the session is closed ERR_OPENING_FILES']);
  // Others are untouched.
  assert.equal(s.validateAccount('089999', '66374958').result, 0);
});

test('texts that are not ASCII go in as UTF-8 and come back well formed', () => {
  // A string with a lone surrogate does not survive a trip through UTF-8.
  const wellFormed = (v) => typeof v !== 'string' || Buffer.from(v, 'utf8').toString('utf8') === v;
  for (const text of ['Z\u00fcrich', '\u{1F600}', '\ud800', '\u00e9'.repeat(30)]) {
    for (const b of s.search(text, { limit: 5 })) assert.ok(Object.values(b).every(wellFormed), text);
    const r = s.validateAccount(text, text);
    assert.equal(r.valid, false);
    assert.ok(Object.values(r).every(wellFormed), text);
    assert.ok(Object.values(s.validateIban(text)).every(wellFormed), text);
    assert.equal(s.validateCard(text, text).valid, false);
  }
  // A lone surrogate goes in as U+FFFD: three bytes.
  assert.equal(s.validateAccount('1', '\ud800'.repeat(85)).result, -13);
  throwsType(() => s.validateAccount('1', '\ud800'.repeat(86)), /longer than 255 bytes/);
  throwsType(() => s.validateAccount('\u00e9'.repeat(128), '1'), /longer than 255 bytes/);
});

test('the session still answers after every refusal above', () => {
  assert.equal(s.validateAccount('089999', '66374958').result, 0);
  assert.equal(s.search('LS1 8XB').length, 1);
});
