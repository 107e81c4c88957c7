// Always-on invariant failure reporting.
#include "core/base/result.h"

#include <cstdio>

namespace cad {

void invariantFailed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "Internal error: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace cad
