// The sheet flange: a flat plate from closed regions, or a bent part from an open profile of lines
// with a bend at each corner.
#pragma once

#include <string>
#include <vector>

#include <gp_Ax3.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/profile_regions.h"

namespace cad {

class Document;

namespace sheet {

/// How a bent part is made from its profile, mm.
struct BentProfileSettings {
    double thickness = 1.5;
    /// Inside bend radius.
    double radius = 1.5;
    double width = 50.0;
    /// The thickness to the left of the lines, walking them (else to the right).
    bool left = true;
    bool symmetric = false;
    /// The width against the sketch's normal.
    bool flip = false;
};

/// The bent part of an open chain of lines on the plane: the lines one face of the sheet, each
/// corner a bend, swept `width` along the plane's normal. Faces are named feature + ".side." +
/// line (the lines' face), ".back." + line (across it), ".bend" / ".bend.back" + the corner's
/// number, ".tip.start" / ".tip.end" (the chain's ends) and ".start" / ".end" (the caps).
Result<geometry::NamedShape> bentProfile(const gp_Ax3& plane, const std::vector<geometry::NamedEdge>& chain,
                                         const BentProfileSettings& settings, const std::string& featureName,
                                         geometry::NameMemory* memory);

}  // namespace sheet

/// The SheetFlange kind's build.
Result<geometry::NamedShape> buildSheetFlange(const Document& document, const Json& params,
                                              const geometry::NamedShape& before,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories);

}  // namespace cad
