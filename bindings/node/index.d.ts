// Type declarations of the qevbank package.  The branch fields, the answers
// and the names of results, reasons and card types are in generated.d.ts,
// written from the library's descriptor and vocabulary when the package is
// built (docs/results.md is their table).
import type {
  AccountResult, Branch, BranchSummary, CardResult, ReasonInput, ReasonName, ResultName,
} from './generated';

export * from './generated';

/** An engine result code as an error: `code` is the code (for example -4), `message` its text. */
export class QevError extends Error {
  constructor(message: string, code: number);
  readonly name: 'QevError';
  readonly code: number;
  /** The code's name (ERR_OPENING_FILES for -4, ERR_LOOKUP_STAR for -10, ...). */
  readonly resultName: ResultName;
}

export interface AccountOptions {
  /** A building society's roll number. */
  rollNumber?: string;
  /** An IBAN the account must agree with. */
  iban?: string;
  /** ACC_UK or ACC_IRISH to look at those branches only, plus ACC_NO_ROLL_NUMBERS. */
  flags?: number;
}

/** Separate search fields; a text may carry the wildcards *, ?, # and ^. */
export interface SearchFields {
  sortCode?: string;
  bankBic?: string;
  branchBic?: string;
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

/** [sortCode, accountNo, rollNumber?, iban?] or an object of the same. */
export type AccountRow =
  | [string, string]
  | [string, string, string]
  | [string, string, string, string]
  | { sortCode: string; accountNo: string; rollNumber?: string; iban?: string };

/** The calls a result code comes from: the meaning of a code depends on it. */
export type Call = 'account' | 'card' | 'search' | 'update';

/** A reason a validation can give. */
export interface Reason {
  readonly name: ReasonName;
  readonly input: ReasonInput;
  readonly message: string;
}

/**
 * One caller's engine over a data set: its own search and current branch on a
 * snapshot shared with every session of the folder.  Use it from the thread
 * (main or worker) that opened it; close it when done.  Every text is taken
 * without the spaces, tabs, carriage returns and newlines around it.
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
  /** The branch of a record key, or the first branch of a sort code ('089999', '08-99-99'); null when there is none. */
  branch(recordKeyOrSortCode: number | string): Branch | null;
  /** The sort codes a sort code is redirected to. */
  redirects(sortCode: string): string[];
  close(): void;
  readonly closed: boolean;
}

/** Opens a session on the folder holding bacs.qev and bacsi.qev; throws a QevError (-4) when none opens there. */
export function open(dataDir: string): Session;

/** What applyUpdate gives. */
export interface UpdateResult {
  /** The install's code: 1 installed, -1 no package, -3 damaged, -25 to -28 refused, -30 pending. */
  readonly result: number;
  /** Its name ('UPDATE_INSTALLED', 'UPDATE_UNSIGNED', ...). */
  readonly resultName: string;
  readonly installed: boolean;
  readonly message: string;
}

export interface UpdateOptions {
  /** Keys (the text of qevpack keygen's .pub files) packages must be signed with; process-wide, they add up. */
  publicKeys?: string[];
  /** true lets a signed package install a release older than the recorded one. */
  rollBack?: boolean;
}

/**
 * Installs the folder's "update.tmp" under the folder's lock; every session on the folder, in any
 * process, moves to the new data set at its next search, jump or validation.
 */
export function applyUpdate(folder: string, options?: UpdateOptions): UpdateResult;

/** A presented field of a branch, as the library's descriptor describes it. */
export interface FieldDescription {
  readonly group: 'branch' | 'bacs' | 'chaps' | 'chapsEuro' | 'cccc' | 'fps';
  /** Its property in the group's object (camelCase). */
  readonly name: string;
  /** The canonical flat name: 'sort_code', 'fps_status'. */
  readonly column: string;
  /** The C record and member it is presented from. */
  readonly record: string;
  readonly member: string;
  readonly width: number;
  readonly kind: 'text' | 'code' | 'date' | 'flag';
}
/** Every presented field, in the descriptor's order. */
export const fields: readonly FieldDescription[];

/** Every reason a validation can give ('missing' once for each input it is about). */
export const reasons: readonly Reason[];
/** The name of a result code as the call gives it ('account' by default). */
export function resultName(code: number, call?: Call): ResultName;
/** The message of a result code as the call gives it ('Valid' for 0). */
export function resultMessage(code: number, call?: Call): string;

/** The folder of the sample data set shipped with the package. */
export const sampleDataDir: string;
/** The version of libqevbank. */
export const version: string;
/** The engine's own text of a result code ("" for 0, 1 and -6), as the Java Engine's errorText. */
export function resultText(code: number): string;
/** The name of a card type as people write it ('Visa'). */
export function cardText(type: number): string;

export const ACC_UK: 1;
export const ACC_IRISH: 2;
export const ACC_UK_AND_IRISH: 3;
export const ACC_NO_ROLL_NUMBERS: 64;
export const SEARCH_FIRST_ONLY: 16;
export const SEARCH_NOT_STATUS_I: 1;
export const SEARCH_ONLY_STATUS_I: 2;
