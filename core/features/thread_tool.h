// The tool solid of a modelled thread: a 60-degree groove profile swept along a helix around the
// thread's axis, for inside threads of tapped holes and thread features inside or outside.
#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>

#include "core/base/result.h"

namespace cad::geometry {

/// More turns than this are refused before anything is swept: the sweep and the boolean that
/// follows grow with every turn, and such a thread is better shown as a marking.
inline constexpr double kMaxThreadTurns = 1000.0;

/// The groove of a thread: its profile has the open side at `openRadius` (where the body's round
/// surface is) and the deep side at `deepRadius`, flanks at 30 degrees to the radial direction and
/// a bottom `flat` wide (0 or less: pointed); the profile is swept `length` along `axis`, one turn
/// per `pitch`. Lengths in millimetres. Refuses a missing pitch or length, more than 1000 turns
/// and a profile wider than the pitch; a kernel failure gives "The thread couldn't be built: ..."
/// or "The thread couldn't be swept.". The solid has a positive volume and no face names.
Result<TopoDS_Shape> threadTool(const gp_Ax1& axis, double length, double pitch, double openRadius,
                                double deepRadius, double flat);

/// The sweep threadTool makes after its checks: the trapezoid with open width `openWidth` at the
/// open radius and `deepWidth` at the deep radius (a triangle when that is not above 1e-9)
/// swept along the helix of the open radius, its faces divided about once per turn.
Result<TopoDS_Shape> sweepThread(const gp_Ax1& axis, double length, double pitch, double openRadius,
                                 double deepRadius, double openWidth, double deepWidth);

/// The shape, reversed when its volume is negative (an inside-out solid).
TopoDS_Shape withPositiveVolume(TopoDS_Shape shape);

}  // namespace cad::geometry
