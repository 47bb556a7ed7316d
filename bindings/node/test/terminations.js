'use strict';
// Starts workers that call every kind of method in a loop and terminates
// each at a random moment: the process must outlive them all.  Run by
// workers.test.js in a process of its own (an abort would end it):
//   node test/terminations.js COUNT
const path = require('path');
const { Worker } = require('worker_threads');

const code = `
const qev = require(${JSON.stringify(path.join(__dirname, '..'))});
const s = qev.open(qev.sampleDataDir);
const rows = [];
for (let i = 0; i < 20000; ++i) rows.push(['089999', i % 2 ? '66374958' : '66374959\\r\\n']);
for (;;) {
  s.validateAccounts(rows);
  s.search('Leeds');
  s.branch(2);
  s.branch('086060');
  s.validateIban('GB63VXDB08999966374958');
  s.validateCard('4111111111111111');
  try { s.search('*'); } catch (e) { if (e.code !== -10) throw e; }
}
`;

(async () => {
  const count = Number(process.argv[2] || 200);
  for (let i = 0; i < count; ++i) {
    const w = new Worker(code, { eval: true });
    let failed = null;
    w.on('error', (e) => { failed = e; });
    await new Promise((resolve) => setTimeout(resolve, Math.random() * 40));
    await w.terminate();
    if (failed) throw failed;
  }
  console.log(`terminated ${count}`);
})();
