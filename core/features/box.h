// The solid of a new box body.
#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"

namespace cad::geometry {

/// A box by its extents along X, Y and Z and the corner with the smallest coordinates (mm).
struct BoxSpec {
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
    gp_Pnt corner{0.0, 0.0, 0.0};
};

/// The box solid; every extent must be greater than 1e-7 mm, and the solid must pass the validity
/// check (a tiny extent far from the origin does not).
Result<TopoDS_Shape> makeBox(const BoxSpec& spec);

}  // namespace cad::geometry
