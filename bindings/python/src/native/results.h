// The results handed to Python, as plain records.  Texts are kept as the
// engine's bytes, trimmed, and become str when a field is read, so a batch
// builds them without holding the interpreter.
#ifndef QEVBANK_PY_RESULTS_H
#define QEVBANK_PY_RESULTS_H

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "qevbank.h"

namespace qevpy {

namespace py = pybind11;

struct AccountResult {
  long result = 0;
  std::string sortCode, accountNo, iban, country;
  long needRollNumber = 0, accountType = 0;
};

struct IbanResult {
  long result = 0;
  std::string iban, country, sortCode, accountNo;
  long accountType = 0;
};

struct CardResult {
  long result = 0;
};

// The five records the engine presents for one branch.
struct PresentedBranch {
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
};

// A branch found by a search: its presented branch record.
struct BranchSummary {
  BankRec bank;
};

// Every presented field of a branch: one record per group of fields, each
// sharing the one PresentedBranch.
struct Branch {
  std::shared_ptr<const PresentedBranch> records;
};
struct BankFields { std::shared_ptr<const PresentedBranch> records; };
struct BacsFields { std::shared_ptr<const PresentedBranch> records; };
struct ChapsFields { std::shared_ptr<const PresentedBranch> records; };
struct ChapsEuroFields { std::shared_ptr<const PresentedBranch> records; };
struct CcccFields { std::shared_ptr<const PresentedBranch> records; };
struct FpsFields { std::shared_ptr<const PresentedBranch> records; };

// The engine's message for a result code ("" for 0, 1 and -6).
py::str resultMessage(long code);

// Registers the result classes in `m`.
void defineResults(py::module_ &m);
void defineBranchRecords(py::module_ &m);

}  // namespace qevpy

#endif
