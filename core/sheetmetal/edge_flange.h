// Edge flanges and hems: the flange a straight edge of a sheet gets (a bend and a flat wall past
// it, pulled in from the edge's ends with reliefs beside it), its relief sizes and the place of
// its length handle.
#pragma once

#include <string>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/named_shape.h"

namespace cad {

class Document;

/// The relief an edge flange or hem gets at an end pulled in, mm.
struct ReliefSizes {
    double width = 0.0;
    double depth = 0.0;
};

/// Where an edge flange's length handle sits and which way it pulls.
struct LengthHandle {
    gp_Pnt point;
    gp_Dir direction;
};

/// The relief sizes of an edge flange or hem when neither is given: width = the material's relief
/// factor (1 without one) x the thickness, depth = thickness + the bend's inside radius + half
/// the width (for a hem the radius is half the gap, a gap under 0.02 mm counting as 0.02).
Result<ReliefSizes> sheetReliefDefaults(const Document& document, const Json& params,
                                        const geometry::NamedShape& body, bool isHem);

/// The middle of the new wall's far edge and the wall's direction.
Result<LengthHandle> edgeFlangeLengthHandle(const Document& document, const Json& params,
                                            const geometry::NamedShape& body);

namespace sheet {

/// Everything an edge flange or hem is built from, in millimetres and degrees.
struct FlangeSetup {
    /// The corner of the bend's inside face at the edge's start.
    gp_Pnt origin;
    /// Along the edge, as it runs.
    gp_Dir along;
    /// Out of the sheet's edge face.
    gp_Dir out;
    /// Toward the side the flange bends to.
    gp_Dir up;
    double edgeLength = 0.0;
    double thickness = 0.0;
    double radius = 0.0;
    double angle = 90.0;
    double length = 20.0;
    double offsetStart = 0.0;
    double offsetEnd = 0.0;
    /// "rectangular", "round" or "none".
    std::string relief;
    ReliefSizes reliefSizes;
};

/// Reads an edge flange's or hem's parameters against the body's shape; `featureName` (may be
/// empty) limits the rules to those in force before it.
Result<FlangeSetup> flangeSetup(const Document& document, const Json& params,
                                const geometry::NamedShape& body, bool isHem, const std::string& featureName);

/// The body with the flange joined and its reliefs cut.
Result<geometry::NamedShape> buildFlange(const FlangeSetup& setup, const geometry::NamedShape& before,
                                         const std::string& featureName,
                                         const geometry::NameMemorySource& memories);

}  // namespace sheet
}  // namespace cad
