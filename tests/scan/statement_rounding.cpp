// The probe of statement rounding: compiled with optimisation (tests/scan/CMakeLists.txt), as the
// core is, since an unoptimised build never fuses.
#include "tests/scan/statement_rounding.h"

#include <cmath>

namespace cad::test {

bool fusesAcrossStatements()
{
    // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60 rounds to 1 + 2^-29 as a statement of its own; fused into
    // the later sum, its 2^-60 stays. The input is read at run time, so nothing is folded.
    volatile double input = 1.0 + std::ldexp(1.0, -30);
    const double a = input;
    const double product = a * a;
    const double sum = product - (1.0 + std::ldexp(1.0, -29));
    return sum != 0.0;
}

}  // namespace cad::test
