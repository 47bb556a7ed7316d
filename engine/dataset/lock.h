// Moved to ../lock.h; kept only until the install sources include that.
#include "../lock.h"
