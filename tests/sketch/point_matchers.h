// Comparisons of kernel points for the sketch tests.
#pragma once

#include <gtest/gtest.h>

#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

namespace cad::sketch::testing {

inline ::testing::AssertionResult near2d(const gp_Pnt2d& actual, double x, double y, double tol = 1e-9)
{
    if (actual.Distance(gp_Pnt2d(x, y)) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.X() << ", " << actual.Y() << ") is not (" << x << ", " << y << ")";
}

inline ::testing::AssertionResult near3d(const gp_Pnt& actual, double x, double y, double z,
                                         double tol = 1e-9)
{
    if (actual.Distance(gp_Pnt(x, y, z)) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z()
                                         << ") is not (" << x << ", " << y << ", " << z << ")";
}

}  // namespace cad::sketch::testing
