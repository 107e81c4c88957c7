// The shapes that show fitted primitives in the 3D view: a plane's rectangle, a cylinder's or
// cone's side with its axis line, a sphere with its centre.
#pragma once

#include <TopoDS_Shape.hxx>

#include "core/scan/fit.h"

namespace cad::ui {

/// The display shape of a fitted primitive, as a compound: a plane as a rectangle a little above
/// its points (or a square through its origin when it has no size), a cylinder's or cone's side
/// with its axis line, a sphere with a vertex at its centre. A null shape for freeform and other
/// kinds, and for numbers that make no such primitive (a radius that is not above 0, a cone
/// opening of 90 degrees or more, a zero axis, a number that is not finite) or that the kernel
/// refuses.
TopoDS_Shape fitPrimitiveShape(const scan::Fit& fit);

}  // namespace cad::ui
