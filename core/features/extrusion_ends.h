// Extrusions not given by plain distances: up to a face or a body, and with tapered walls. Both
// name their faces like a plain extrusion (".start", ".end", ".side.<curve>").
#pragma once

#include <string>

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include "core/document/named_shape.h"
#include "core/document/result.h"
#include "core/features/profile_regions.h"

namespace cad::geometry {

/// The profile swept along `direction` until it meets `target`: a face (a flat face counts as its
/// whole plane) or a body, whose surface becomes the ".end" faces. When the target lies wholly
/// behind the profile the sweep runs the other way. Fails when the target does not stop every part
/// of the profile.
Result<NamedShape> extrudeUpTo(const ProfileRegions& profile, const gp_Dir& direction,
                               const TopoDS_Shape& target, const std::string& featureName);

/// A plain extrusion (see extrudeFaces) whose walls lean by `taperDegrees` about the start face:
/// a positive angle narrows the outline along the sweep (and widens its holes), a negative one
/// widens it. The angle must lie strictly between -90 and 90 degrees.
Result<NamedShape> extrudeTapered(const ProfileRegions& profile, const gp_Vec& vector, double taperDegrees,
                                  const std::string& featureName,
                                  const gp_Vec& offset = gp_Vec(0.0, 0.0, 0.0));

}  // namespace cad::geometry
