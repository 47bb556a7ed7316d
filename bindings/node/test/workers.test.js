'use strict';
// Four worker threads, a session each, asking at the same time: each gives
// the answers of one session alone on the main thread.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { execFileSync } = require('child_process');
const { Worker } = require('worker_threads');
const qev = require('..');
const { ask } = require('./questions');

function runWorker(rounds) {
  return new Promise((resolve, reject) => {
    const w = new Worker(path.join(__dirname, 'worker_answers.js'), { workerData: { rounds } });
    let message;
    w.on('message', (m) => { message = m; });
    w.on('error', reject);
    w.on('exit', (code) => (code === 0 ? resolve(message) : reject(new Error(`worker exited with ${code}`))));
  });
}

test('4 workers with a session each answer as one session alone', async () => {
  const s = qev.open(qev.sampleDataDir);
  const alone = ask(s);
  s.close();
  const results = await Promise.all([1, 2, 3, 4].map(() => runWorker(10)));
  for (const [i, r] of results.entries()) {
    assert.equal(r.same, true, `worker ${i}: a later round answered differently`);
    assert.deepEqual(r.answers, alone, `worker ${i}`);
  }
});

test('a worker that ends without closing its session leaves the process well', async () => {
  await new Promise((resolve, reject) => {
    const code = "const qev = require(process.argv[2]); const s = qev.open(qev.sampleDataDir);" +
      "s.validateAccounts([['089999', '66374958']]); s.search('Leeds');";
    const w = new Worker(code, { eval: true, argv: [path.join(__dirname, '..')] });
    w.on('error', reject);
    w.on('exit', (c) => (c === 0 ? resolve() : reject(new Error(`exit ${c}`))));
  });
  const s = qev.open(qev.sampleDataDir);
  assert.equal(s.validateAccount('089999', '66374958').result, 0);
  s.close();
});

test('terminating workers in the middle of any call never aborts the process', () => {
  // In a process of its own: an abort would end it, not this test runner.
  const out = execFileSync(process.execPath, [path.join(__dirname, 'terminations.js'), '200'],
    { encoding: 'utf8', timeout: 600000 });
  assert.match(out, /terminated 200/);
});
