#include "tuning.h"

namespace qev {

Tuning tuning;

}  // namespace qev
