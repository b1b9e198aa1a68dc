#include "qxapi/Backend/Common/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Quarrix {

void assertionFailed(const char* condition, const char* file, int line, const char* function) noexcept {
    std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, function, condition);
    std::abort();
}

}  // namespace Quarrix
