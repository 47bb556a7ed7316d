'use strict';
// The shared cases of tests/cases (their README says how to read them).
const fs = require('fs');
const path = require('path');

const dir = path.resolve(__dirname, '..', '..', '..', 'tests', 'cases');

function table(name) {
  const [header, ...lines] = fs.readFileSync(path.join(dir, name), 'utf8').split('\n').filter((l) => l);
  const names = header.split('\t');
  return lines.map((l) => {
    const cells = l.split('\t');
    return Object.fromEntries(names.map((n, i) => [n, cells[i] ?? '']));
  });
}

// An input cell: the escapes and the expiry marker.
function input(cell) {
  const next = String((new Date().getFullYear() + 1) % 100).padStart(2, '0');
  return cell.replace('<in a year>', `12/${next}`)
    .replace(/\\(.)/g, (_, c) => ({ t: '\t', r: '\r', n: '\n' })[c] ?? c);
}

// An expected cell as a JavaScript value of the answer.
function expected(cell, column) {
  if (cell === '<null>') return null;
  if (cell === 'true' || cell === 'false') return cell === 'true';
  if (['result', 'account_type', 'card_type', 'count'].includes(column)) return Number(cell);
  return cell;
}

const camel = (snake) => snake.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());

module.exports = { table, input, expected, camel };
