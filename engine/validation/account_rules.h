// Fixed rules of UK account checking that the data set's tables do not
// carry: sort codes checked with another sort code's row or not at all, the
// sort codes of exceptions 8 and 9, the foreign-currency accounts of
// exception 6, and the banks whose account numbers carry extra digits.
#ifndef QEV_VALIDATION_ACCOUNT_RULES_H
#define QEV_VALIDATION_ACCOUNT_RULES_H

namespace qev {

// With testNumbers, the test branches' sort code 999999 is checked with the
// weight-table row of 820000.
constexpr char kTestSortCode[] = "999999";
constexpr char kTestSortCodeRowOf[] = "820000";

// Sort code 908932 is checked with the weight-table row of 990601.
constexpr char kBorrowingSortCode[] = "908932";
constexpr char kBorrowedRowOf[] = "990601";

// Sort code 908991 is never checked, even where the weight table has a row
// for it: its accounts cannot be tested.
constexpr char kUncheckableSortCode[] = "908991";

// Exception 6: a foreign-currency account, whose first digit is 4 to 8 and
// whose seventh and eighth digits are equal, is valid without a check.
constexpr long kForeignCurrencyException = 6;
constexpr char kForeignCurrencyFirstDigitFrom = '4';
constexpr char kForeignCurrencyFirstDigitTo = '8';

// Exceptions 8 and 9 weight the account with these sort codes instead.
constexpr char kException8SortCode[] = "090126";
constexpr char kException9SortCode[] = "309634";

// Bank code whose account numbers of 9 to 11 characters carry an account
// type digit before the eight account digits.
constexpr long kTypeDigitBank = 6;
// Bank code whose 10-character account numbers end in a two-digit account
// type suffix.
constexpr long kTypeSuffixBank = 21;
// Bank codes, and the branches 133990 to 133999, whose 9-digit account
// numbers begin with the sixth digit of the sort code.
constexpr long kSortCodeDigitBanks[] = {11, 61, 1, 84};
constexpr long kSortCodeDigitBranchFrom = 133990;
constexpr long kSortCodeDigitBranchTo = 133999;

}  // namespace qev

#endif
