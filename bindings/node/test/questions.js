'use strict';
// One set of questions of every kind, asked of a session; the answers are
// plain data, the same on every thread.
const data = require('./sample_data');

function ask(s) {
  const cases = data.publishedCases();
  const answers = {};
  answers.accounts = cases.map((c) => s.validateAccount(c.sortcode, c.account));
  answers.batch = s.validateAccounts(cases.map((c) => [c.sortcode, c.account]));
  answers.ibans = data.ibanCountries().map((c) => s.validateIban(c.example_iban));
  answers.cards = ['4111111111111111', '5555555555554444', '378282246310005', '4111111111111112']
    .map((n) => s.validateCard(n));
  answers.searches = ['404736', 'LS1 8XB', 'Leeds', 'Northern Example', 'C=NXEBGB20', '0113', 'DG2 1HQ',
    { town: 'Leeds' }, { text: 'Park Road' }].map((q) => s.search(q, { limit: 200 }));
  answers.branches = answers.searches[3].map((b) => s.branch(b.recordKey));
  answers.redirects = data.redirects().map((r) => s.redirects(r.SortCode));
  return answers;
}

module.exports = { ask };
