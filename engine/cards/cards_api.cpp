// The Luhn check, exported: a pure function, without the engine lock.  (The
// card validations of the process-wide state are in
// ../dataset/process_wide.cpp.)
#include "cards.h"
#include "qevbank.h"

extern "C" {

QEV_API long luhnCheck(const char *cardNumber) { return qev::luhnCheck(cardNumber); }

}  // extern "C"
