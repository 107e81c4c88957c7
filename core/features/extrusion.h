// Extrusion of profile regions into solids whose faces are named after the feature and the sketch
// curves they were swept from, and the sweep vectors of the extrusion extents.
#pragma once

#include <string>

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/profile_regions.h"

namespace cad::geometry {

/// The regions of the profile moved by `offset` and swept along `vector` (millimetres), one solid
/// per region; solids that touch are fused into one. Faces are named feature + ".start" (the face
/// the sweep starts from), ".end" (the far cap) and ".side." + the curve name of the profile edge
/// a wall was swept from ("edge" when it has none), each with the region's smallest curve name as
/// origin and its region name ("Region(Arc1+Line1)") as identity. With a memory, the faces of a
/// region bounded by the same curves as in an earlier build keep their names (see NameMemory).
Result<NamedShape> extrudeFaces(const ProfileRegions& profile, const gp_Vec& vector,
                                const std::string& featureName, const gp_Vec& offset = gp_Vec(0.0, 0.0, 0.0),
                                NameMemory* memory = nullptr);

/// Where a profile is swept: the vector and the offset the regions are moved by first.
struct ExtrusionSweep {
    gp_Vec vector;
    gp_Vec offset;
};

/// The sweep of an extent along the profile's normal: "symmetric" spans |distance| centred on the
/// profile; "two_sides" spans |distance2| behind and |distance| ahead (the distance's sign picks
/// ahead); any other extent, or "two_sides" with a zero distance2, sweeps by `distance` (negative
/// against the normal). Distances in millimetres.
ExtrusionSweep extrusionSweep(const gp_Dir& normal, double distance, const std::string& extent,
                              double distance2);

}  // namespace cad::geometry
