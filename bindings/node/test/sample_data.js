'use strict';
// The sample data set's source tables (data/sample) and the published test
// inputs (data/reference) of the repository, read for the tests.
const fs = require('fs');
const path = require('path');

const repo = path.resolve(__dirname, '..', '..', '..');

// RFC 4180 lines: fields separated by commas, quoted when they hold one.
function parseCsv(text) {
  const rows = [];
  for (const line of text.split('\n')) {
    if (!line) continue;
    const cells = [];
    let cell = '', quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const ch = line[i];
      if (quoted) {
        if (ch === '"' && line[i + 1] === '"') { cell += '"'; ++i; }
        else if (ch === '"') quoted = false;
        else cell += ch;
      } else if (ch === '"') quoted = true;
      else if (ch === ',') { cells.push(cell); cell = ''; }
      else cell += ch;
    }
    cells.push(cell);
    rows.push(cells);
  }
  const [header, ...body] = rows;
  return body.map((cells) => Object.fromEntries(header.map((h, i) => [h, cells[i] ?? ''])));
}

function parseTsv(text) {
  const [header, ...body] = text.split('\n').filter((l) => l).map((l) => l.split('\t'));
  return body.map((cells) => Object.fromEntries(header.map((h, i) => [h, cells[i] ?? ''])));
}

const read = (...parts) => fs.readFileSync(path.join(repo, 'data', ...parts), 'utf8');

module.exports = {
  branches: () => parseCsv(read('sample', 'branches.csv')),
  redirects: () => parseCsv(read('sample', 'redirects.csv')),
  postcodeAliases: () => parseCsv(read('sample', 'postcode_aliases.csv')),
  publishedCases: () => parseTsv(read('reference', 'modulus', 'published_cases.tsv')),
  ibanCountries: () => parseTsv(read('reference', 'iban', 'countries.tsv')),
};
