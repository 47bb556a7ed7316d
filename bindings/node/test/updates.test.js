'use strict';
// Installs: by another process (the qevbank client) and by applyUpdate with
// its options.  A session opened before an install and one opened after it
// both answer from the new data set at their next call.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const qev = require('..');

const build = process.env.QEVBANK_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build');
const root = path.join(__dirname, '..', '..', '..');
const tool = (...p) => path.join(build, 'tools', ...p);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qevnode-'));
const data = path.join(work, 'data');

// The sample (a) and the sample with branch 089999 renamed (b), each as a
// package of its pair.
function packages() {
  const csv = fs.readFileSync(path.join(root, 'data/sample/branches.csv'), 'utf8')
    .replace(/^(089999,(?:[^,]*,){11})Exeter,/m, '$1Exeter Quay,');
  fs.writeFileSync(path.join(work, 'b.csv'), csv);
  execFileSync(tool('qevbuild', 'qevbuild'), ['compile', '--quiet', '--branches', path.join(work, 'b.csv'),
    '--cards', path.join(root, 'data/reference/cards/ranges.csv'),
    '--aliases', path.join(root, 'data/sample/postcode_aliases.csv'),
    '--redirects', path.join(root, 'data/sample/redirects.csv'),
    '--reference', path.join(root, 'data/reference'), path.join(work, 'b')]);
  for (const [name, dir, release] of [['a', qev.sampleDataDir, 2], ['b', path.join(work, 'b'), 3]])
    execFileSync(tool('qevpack', 'qevpack'), ['--release', String(release), '-o', path.join(work, `${name}.pkg`),
      path.join(dir, 'bacs.qev'), path.join(dir, 'bacsi.qev')]);
}

function freshFolder() {
  fs.rmSync(data, { recursive: true, force: true });
  fs.mkdirSync(data);
  for (const f of ['bacs.qev', 'bacsi.qev']) fs.copyFileSync(path.join(qev.sampleDataDir, f), path.join(data, f));
}

const nameOf = (s) => s.branch('089999').branchName;

test('a session opened before and one opened after another process installs both answer from the new data set', () => {
  packages();
  freshFolder();
  const before = qev.open(data);
  assert.equal(nameOf(before), 'Exeter');
  execFileSync(tool('cli', 'qevbank'), ['--data', data, 'update', 'apply', '--unsigned', path.join(work, 'b.pkg')]);
  const after = qev.open(data);
  assert.equal(nameOf(before), 'Exeter Quay', 'the session opened before, at its next call');
  assert.equal(nameOf(after), 'Exeter Quay');
  before.close();
  after.close();
});

test('applyUpdate installs for every session, and refuses what a key does not sign', () => {
  freshFolder();
  const s = qev.open(data);
  assert.equal(nameOf(s), 'Exeter');
  fs.copyFileSync(path.join(work, 'b.pkg'), path.join(data, 'update.tmp'));
  assert.deepEqual(qev.applyUpdate(data), { result: 1, resultName: 'UPDATE_INSTALLED', installed: true,
    message: qev.resultMessage(1, 'update') });
  assert.equal(nameOf(s), 'Exeter Quay');
  assert.equal(qev.applyUpdate(path.join(work, 'nowhere')).resultName, 'UPDATE_NO_PACKAGE');

  assert.throws(() => qev.applyUpdate(data, { publicKeys: ['not a key'] }), TypeError);
  assert.throws(() => qev.applyUpdate(data, { rollback: true }), TypeError);
  assert.throws(() => qev.applyUpdate(42), TypeError);

  // A key: unsigned packages are refused from now on (keys are the process's),
  // a signed one installs, an older signed one only when going back is asked for.
  execFileSync(tool('qevpack', 'qevpack'), ['keygen', '--secret', path.join(work, 'key.secret'), '--public',
    path.join(work, 'key.pub')]);
  const pub = fs.readFileSync(path.join(work, 'key.pub'), 'utf8');
  fs.copyFileSync(path.join(work, 'a.pkg'), path.join(data, 'update.tmp'));
  assert.equal(qev.applyUpdate(data, { publicKeys: [pub] }).resultName, 'UPDATE_UNSIGNED');
  for (const [name, release] of [['a', 4], ['old', 1]])
    execFileSync(tool('qevpack', 'qevpack'), ['--release', String(release), '--sign', path.join(work, 'key.secret'),
      '-o', path.join(work, `${name}.signed`), path.join(qev.sampleDataDir, 'bacs.qev'),
      path.join(qev.sampleDataDir, 'bacsi.qev')]);
  fs.copyFileSync(path.join(work, 'a.signed'), path.join(data, 'update.tmp'));
  assert.equal(qev.applyUpdate(data).installed, true);
  assert.equal(nameOf(s), 'Exeter');
  fs.copyFileSync(path.join(work, 'old.signed'), path.join(data, 'update.tmp'));
  assert.equal(qev.applyUpdate(data).resultName, 'UPDATE_OLDER_RELEASE');
  assert.equal(qev.applyUpdate(data, { rollBack: true }).installed, true);
  s.close();
  fs.rmSync(work, { recursive: true, force: true });
});
