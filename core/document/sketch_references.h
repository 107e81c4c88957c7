// References into sketches (entities, entity points, named edges, closed regions) and profiles:
// the sketches, regions and flat faces that a feature sweeps, gathered into planar faces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/document/references.h"
#include "core/features/profile_regions.h"

namespace cad {

class SketchObject;

/// Resolves the element part of a sketch reference ("Line3", "Line3.start", "Point2",
/// "Rectangle1.top", "Region(Arc1+Line1+Line2)") against the sketch's current entities: a point
/// (kind Point), one or more curves (kind SketchCurve, carrying the sketch plane when the curve
/// has no frame of its own) or a region face (kind Face, carrying the sketch plane). `quoted` is
/// the whole reference text, quoted in messages.
Result<ResolvedReference> resolveSketchReference(const SketchObject& sketch, std::string_view element,
                                                 const std::string& quoted);

/// Gathers the faces of a profile list (already split): a whole sketch gives its material
/// regions, "Sketch/Region(...)" exactly that region, any other item must resolve to a flat
/// face. A region is skipped when its whole sketch is in the list too; repeated items count once.
Result<geometry::ProfileRegions> resolveProfile(const Document& document,
                                                const std::vector<std::string>& texts);

}  // namespace cad
