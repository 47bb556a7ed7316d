// Compiled by package.test.js with tsc --strict: the declarations describe
// the package as a TypeScript user writes against it.
import * as qev from '..';

const s: qev.Session = qev.open(qev.sampleDataDir);
const a: qev.AccountResult = s.validateAccount('08-99-99', '66374958', { rollNumber: '', iban: '' });
const name: qev.ResultName = a.resultName;
const reason: qev.ReasonName | null = a.reason;
const valid: boolean = a.valid && a.checked;
const sortCode: string = a.normalisedSortCode;
const status: qev.RollNumberStatus = a.rollNumberStatus;
const region: qev.BranchRegion | null = a.branchRegion;
const code: number = qev.Result.ERR_SORT_CODE;
const c: qev.CardResult = s.validateCard('4111111111111111', '12/30');
const type: number | null = c.cardType;
const typeName: qev.CardTypeName | null = c.cardTypeName;
const summary: qev.BranchSummary[] = s.search({ town: 'Leeds', bankBic: 'NXEBGB20' }, { limit: 5 });
const b: qev.Branch | null = s.branch('089999') ?? s.branch(summary[0].recordKey);
const euro: string | undefined = b?.chapsEuro.routingBicBank;
const fps: string | undefined = b?.fps.settlementBankCode;
const rows: qev.AccountResult[] = s.validateAccounts([['089999', '66374958'], { sortCode: '089999', accountNo: '1' }]);
const why: readonly qev.Reason[] = qev.reasons;
const field: qev.FieldDescription = qev.fields[0];

// The names of before are gone.
// @ts-expect-error the normalised sort code is normalisedSortCode
a.sortCode;
// @ts-expect-error the card's name is cardName
c.typeName;
// @ts-expect-error a search field is bankBic
s.search({ bankBIC: 'NXEBGB20' });

s.close();
export { name, reason, valid, sortCode, status, region, code, type, typeName, euro, fps, rows, why, field };
