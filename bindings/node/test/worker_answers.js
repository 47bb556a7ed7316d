'use strict';
// A worker: its own session, the questions asked `rounds` times; posts the
// answers of the first round and whether every round gave the same.
const { parentPort, workerData } = require('worker_threads');
const assert = require('assert');
const qev = require('..');
const { ask } = require('./questions');

const s = qev.open(qev.sampleDataDir);
const first = ask(s);
let same = true;
for (let r = 1; r < workerData.rounds; ++r) {
  try {
    assert.deepStrictEqual(ask(s), first);
  } catch {
    same = false;
  }
}
s.close();
parentPort.postMessage({ answers: first, same });
