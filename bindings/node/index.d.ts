// Type declarations of the qevbank package.

/** An engine result code as an error: `code` is the code (for example -4), `message` its text. */
export class QevError extends Error {
  constructor(message: string, code: number);
  readonly name: 'QevError';
  readonly code: number;
}

export interface AccountOptions {
  /** A building society's roll number. */
  rollNumber?: string;
  /** An IBAN the account must agree with. */
  iban?: string;
  /** ACC_UK or ACC_IRISH to look at those branches only, plus ACC_NO_ROLL_NUMBERS. */
  flags?: number;
}

export interface AccountResult {
  /** 0 valid, 1 the sort code exists but its accounts cannot be tested, negative an engine error code. */
  result: number;
  /** result is 0. */
  valid: boolean;
  /** "Valid", or the text of the code. */
  message: string;
  /** The sort code and account number as the engine normalised them (6 and 8 digits once accepted). */
  sortCode: string;
  accountNo: string;
  /** The account's IBAN in groups of four, or the IBAN given; "" when none. */
  iban: string;
  /** "United Kingdom", "Ireland", or an IBAN's country. */
  country: string;
  /** The branch is a building society's that uses roll numbers. */
  needRollNumber: boolean;
  /** The engine's roll-number answer: 0 none involved, -1 given but not used, 1 required and missing, 2 used. */
  rollNumberStatus: number;
  /** The account type some account forms carry, else 0. */
  accountType: number;
  /** Which branch records were found: ACC_UK, ACC_IRISH or ACC_UK_AND_IRISH (0 before any). */
  flags: number;
}

export interface CardResult {
  /** The card type (positive) or an engine error code. */
  result: number;
  valid: boolean;
  type: number | null;
  /** "Visa", ...; "" when invalid. */
  typeName: string;
  message: string;
}

/** Separate search fields; a text may carry the wildcards *, ?, # and ^. */
export interface SearchFields {
  sortCode?: string;
  bankBIC?: string;
  branchBIC?: string;
  postcode?: string;
  branchName?: string;
  bankName?: string;
  town?: string;
  phone?: string;
  /** Free text tried against the texts of a branch. */
  text?: string;
}

export interface SearchOptions {
  /** The most branches returned, 1 to 1,000,000; 100 by default. */
  limit?: number;
  /** SEARCH_FIRST_ONLY plus SEARCH_NOT_STATUS_I or SEARCH_ONLY_STATUS_I. */
  flags?: number;
}

export interface BranchSummary {
  /** The key branch() takes. */
  recordKey: number;
  sortCode: string;
  subBranchSuffix: string;
  bankBIC: string;
  branchBIC: string;
  shortBranchTitle: string;
  branchName: string;
  ownerBankShortName: string;
  town: string;
  postcode: string;
  /** "U" a UK branch, "I" an Irish one. */
  countryIndicator: string;
}

export interface BacsFields {
  status: string; lastChange: string; closedClearing: string; redirectedFromFlag: string;
  redirectedToSortCode: string; settlementBankCode: string; settlementBankShortName: string;
  settlementBankFullName: string; settlementSection: string; settlementSubSection: string;
  handlingBankCode: string; handlingBankShortName: string; handlingBankFullName: string;
  handlingBankStream: string; accountNumberedFlag: string; ddiVoucherFlag: string;
  allowedDirectDebits: string; allowedBankGiroCredits: string; allowedBuildingSocietyCredits: string;
  allowedDividendInterestPayments: string; allowedDirectDebitInstructions: string;
  allowedUnpaidChequeClaims: string;
}

export interface ChapsEuroFields {
  status: string; lastChange: string; closedClearing: string; routingBICBank: string; routingBICBranch: string;
  settlementBankCode: string; settlementBankShortName: string; settlementBankFullName: string;
  returnIndicator: string;
}

/** CHAPS sterling, with the euro fields under `euro`. */
export interface ChapsFields {
  status: string; lastChange: string; closedClearing: string; settlementBankCode: string;
  settlementBankShortName: string; settlementBankFullName: string; euro: ChapsEuroFields;
}

export interface CcccFields {
  status: string; lastChange: string; closedClearing: string; settlementBankCode: string;
  settlementBankShortName: string; settlementBankFullName: string; debitAgencySortCode: string;
  returnIndicator: string; gbniIndicator: string;
}

export interface FpsFields {
  status: string; lastChange: string; closedClearing: string; redirectedFromFlag: string;
  redirectedToSortCode: string; settlementBankConnection: string; settlementBankCode: string;
  settlementBankShortName: string; settlementBankFullName: string; handlingBankConnection: string;
  handlingBankCode: string; handlingBankShortName: string; handlingBankFullName: string;
  accountNumberedFlag: string; agencyType: string;
}

/** Every presented field of a branch, trimmed; texts in display capitals, dates DD/MM/YYYY. */
export interface Branch {
  recordKey: number;
  sortCode: string; bankBIC: string; branchBIC: string; subBranchSuffix: string; shortBranchTitle: string;
  centralBankCountryCode: string; supervisoryBody: string; deletedDate: string; branchTypeIndicator: string;
  mainBranchSortCode: string; majorLocationName: string; minorLocationName: string; branchName: string;
  branchName2: string; fullBranchTitle: string; ownerBankShortName: string; ownerBankFullName: string;
  ownerBankCode: string; property: string; street: string; locality: string; town: string; county: string;
  postcode: string; stdCode: string; phone: string; faxStdCode: string; fax: string; countryIndicator: string;
  stdCode2: string; phone2: string;
  bacs: BacsFields;
  chaps: ChapsFields;
  cccc: CcccFields;
  fps: FpsFields;
}

/** [sortCode, accountNo, rollNumber?, iban?] or an object of the same. */
export type AccountRow =
  | [string, string]
  | [string, string, string]
  | [string, string, string, string]
  | { sortCode: string; accountNo: string; rollNumber?: string; iban?: string };

/**
 * One caller's engine over a data set: its own search and current branch on a
 * snapshot shared with every session of the folder.  Use it from the thread
 * (main or worker) that opened it; close it when done.
 */
export class Session {
  constructor(dataDir: string);
  validateAccount(sortCode: string, accountNo: string, options?: AccountOptions): AccountResult;
  validateIban(iban: string, options?: Omit<AccountOptions, 'iban'>): AccountResult;
  validateCard(number: string, expiry?: string, options?: { noNumberTests?: boolean }): CardResult;
  /** Many accounts in one native call, on several engine sessions at once; answers in row order. */
  validateAccounts(rows: AccountRow[], options?: { flags?: number }): AccountResult[];
  /** A lookup string (sort code, postcode, bank, town, dialling code, branch, BIC, or S=, P=, ... directives) or fields. */
  search(query: string | SearchFields, options?: SearchOptions): BranchSummary[];
  /** The branch of a record key, or null when the key names no record. */
  branch(recordKey: number): Branch | null;
  /** The sort codes a sort code is redirected to. */
  redirects(sortCode: string): string[];
  close(): void;
  readonly closed: boolean;
}

/** Opens a session on the folder holding bacs.qev and bacsi.qev; throws a QevError (-4) when none opens there. */
export function open(dataDir: string): Session;

/** The folder of the sample data set shipped with the package. */
export const sampleDataDir: string;
/** The version of libqevbank. */
export const version: string;
/** The engine's message of a result code ("" for 0, 1 and -6). */
export function resultText(code: number): string;
/** The name of a card type. */
export function cardText(type: number): string;

export const ACC_UK: 1;
export const ACC_IRISH: 2;
export const ACC_UK_AND_IRISH: 3;
export const ACC_NO_ROLL_NUMBERS: 64;
export const SEARCH_FIRST_ONLY: 16;
export const SEARCH_NOT_STATUS_I: 1;
export const SEARCH_ONLY_STATUS_I: 2;
